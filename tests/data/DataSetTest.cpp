// Client data sets: cursor, editing, events, indexes, filter, change log,
// size refusal, and packets and apply-updates against a real server.

#include "DataFixture.h"

#include "ProtocolApply.h"
#include "TextOrder.h"
#include "data/DataSetHelpers.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSetEventScope.h"
#include "dataset/DataSource.h"
#include "dataset/JsonValues.h"
#include "dataset/NumberFormat.h"
#include "dataset/RowWalk.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerError.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

using namespace platform;

namespace {

// A local data set: ID, BH (text 6, required, label "编号"), SL (float).
std::unique_ptr<ClientDataSet> localSet() {
    // Builds the set used by every local test: field definitions first, then createDataSet opens
    // it empty. The order of addFieldDef calls is the column order that fieldNames and
    // displayTextAt see, so ID is column 0, BH column 1 and SL column 2.
    auto ds = std::make_unique<ClientDataSet>();
    ds->setObjectName(QStringLiteral("Local"));
    FieldDef id{QStringLiteral("ID"), FieldType::Integer};
    FieldDef bh{QStringLiteral("BH"), FieldType::String, 6};
    bh.displayLabel = QStringLiteral("编号");
    bh.required = true;
    FieldDef sl{QStringLiteral("SL"), FieldType::Float};
    // With this format a whole float shows without decimals and thousands are grouped, so 1234.5
    // reads "1,234.5" and 3.0 reads "3". The sort and cursor tests compare against those texts.
    sl.displayFormat = QStringLiteral("#,0.###");
    ds->addFieldDef(id);
    ds->addFieldDef(bh);
    ds->addFieldDef(sl);
    ds->createDataSet();
    return ds;
}

// Appends, fills all three fields and posts, which leaves the new row current in Browse state. BH
// is required, so callers must pass a non-empty code or post throws DataSetError.
void add(ClientDataSet& ds, int id, const QString& bh, double sl) {
    ds.append();
    ds.setValue(QStringLiteral("ID"), id);
    ds.setValue(QStringLiteral("BH"), bh);
    ds.setValue(QStringLiteral("SL"), sl);
    ds.post();
}

// Walks from first to eof through the active index and filter, so the list shows the visible
// order. It leaves the cursor at eof, and callers that check eof or recNo afterwards rely on that.
QStringList column(ClientDataSet& ds, const QString& name) {
    QStringList out;
    ds.first();
    while (!ds.eof()) {
        out << ds.fieldByName(name)->asString();
        ds.next();
    }
    return out;
}

}  // namespace

TEST(NumberFormat, Patterns) {
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"#,0.###", 1234.5, "1,234.5"},
        {"#,0.###", 0, "0"},
        {"#,0.###", -1234567.1234, "-1,234,567.123"},
        {"#,0.00", 1234.5, "1,234.50"},
        {"#,0.00", -0.001, "0.00"},
        {"0.###", 1234.5678, "1234.568"},
        {"0", 2.5, "3"},
        {"0.00", 2.5, "2.50"},
        {"#,0.00;(#,0.00)", -5, "(5.00)"},
        {"", 0.1 + 0.2, "0.3"},
        {"#,0.00", 999.999, "1,000.00"},
    };
    // Each case is a pattern, a value and the expected text. After ';' comes the negative section,
    // so -5 gives "(5.00)". -0.001 rounds to zero and loses its sign. 2.5 with "0" rounds up to
    // "3". 999.999 carries into a new group as "1,000.00". An empty pattern hides the binary noise
    // of 0.1 + 0.2.
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(QString::fromLatin1(c.pattern), c.value), QString::fromLatin1(c.text))
            << c.pattern << " " << c.value;
}

// A whole number beyond 32 bits in an integer column (an ID over bill keys,
// computed) stays whole; small ones stay plain ints.
TEST(JsonValues, IntegersBeyondThirtyTwoBitsDoNotWrap) {
    using platform::FieldType;
    // The narrow flag is true when the result comes back as a 32-bit int. 2026120001 fits under
    // 2147483647, while 20261210000 and -3000000000 do not and must keep their full 64-bit value.
    const struct {
        QJsonValue json;
        qint64 value;
        bool narrow;
    } cases[] = {
        {QJsonValue(20261210000.0), 20261210000LL, false},
        {QJsonValue(u"20261210001"_s), 20261210001LL, false},
        {QJsonValue(-3000000000.0), -3000000000LL, false},
        {QJsonValue(2026120001.0), 2026120001LL, true},
        {QJsonValue(-5.0), -5, true},
    };
    for (const auto& c : cases) {
        // The source is either a JSON double or a digit string; both go through the same Integer
        // conversion.
        const QVariant v = platform::valueFromJson(c.json, FieldType::Integer);
        EXPECT_EQ(v.toLongLong(), c.value) << c.value;
        EXPECT_EQ(v.typeId() == QMetaType::Int, c.narrow) << c.value;
    }
}

TEST(LocalDataSet, CursorEditAndCancel) {
    auto ds = localSet();
    // A freshly created set is both at bof and at eof because it has no rows.
    EXPECT_TRUE(ds->bof() && ds->eof() && ds->isEmpty());
    add(*ds, 1, u"A"_s, 1);
    add(*ds, 2, u"B"_s, 2);
    add(*ds, 3, u"C"_s, 3);
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_TRUE(ds->eof());
    // After column() walked past the end, recNo stays on the last row, counting from 1.
    EXPECT_EQ(ds->recNo(), 3);

    ds->first();
    ds->edit();
    ds->setValue(u"BH"_s, u"Z"_s);
    // Row 0, column 1 is BH. The grid text reads the uncommitted edit buffer, not the stored
    // value.
    EXPECT_EQ(ds->displayTextAt(0, 1), u"Z"_s);  // a view shows the edit buffer
    ds->cancel();
    EXPECT_EQ(ds->fieldByName(u"BH"_s)->asString(), u"A"_s);

    // After cancel the cursor is still on "A", so next lands on "B" and that row is the one
    // deleted.
    ds->next();
    ds->deleteRecord();
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"A"_s, u"C"_s}));

    // a move posts a pending edit
    ds->first();
    ds->edit();
    ds->setValue(u"SL"_s, 1234.5);
    // Moving while in Edit posts the pending change first, which is why the state is back to
    // Browse and the formatted value shows on return.
    ds->next();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ds->first();
    EXPECT_EQ(ds->fieldByName(u"SL"_s)->displayText(), u"1,234.5"_s);
    // setValue outside Edit or Insert is refused with DataSetError rather than starting an edit
    // implicitly.
    EXPECT_THROW(ds->setValue(u"SL"_s, 1), DataSetError);  // not in edit state
}

// Windows stacked on one data set hook it in turn; whichever order they close
// in, the handlers from before the first window are what remain.
TEST(LocalDataSet, EventScopesGiveBackHandlersInAnyClosingOrder) {
    auto ds = localSet();
    QStringList calls;
    // Each handler captures the log by reference and its own name by value, so a call records
    // which window's hook ran.
    auto tag = [&](const QString& who) { return [&calls, who](ClientDataSet&) { calls << who; }; };
    ds->events().afterScroll = tag(u"module"_s);
    // Calls afterScroll directly, if one is set, and returns the names it logged. The test sees
    // only the handler currently installed.
    auto fire = [&] {
        calls.clear();
        if (ds->events().afterScroll) ds->events().afterScroll(*ds);
        return calls.join(u',');
    };
    struct Case {
        const char* name;
        QList<int> closingOrder;  // 0 register, 1 editor, 2 picker
    };
    for (const Case& c : {Case{"newest first", {2, 1, 0}}, Case{"oldest first", {0, 1, 2}},
                          Case{"middle first", {1, 0, 2}}, Case{"middle then newest", {1, 2, 0}}}) {
        // Each scope is constructed before its window's handler is assigned, so it remembers the
        // handler of the window below. The register scope remembers "module".
        std::vector<std::unique_ptr<DataSetEventScope>> scopes;
        for (const char* who : {"register", "editor", "picker"}) {
            scopes.push_back(std::make_unique<DataSetEventScope>(*ds));
            ds->events().afterScroll = tag(QString::fromLatin1(who));
        }
        EXPECT_EQ(fire(), u"picker"_s) << c.name;
        for (int i : c.closingOrder) {
            // Release order varies per case. For {1, 0, 2}, releasing the editor and then the
            // register leaves the picker's hook installed both times. Only releasing the picker
            // brings back "module".
            scopes[size_t(i)]->release();
            // the newest window still open has its hook in place
            int top = -1;
            // The expected hook belongs to the highest-numbered scope not yet released; with none
            // left it is the original "module".
            for (int k = 0; k < 3; ++k)
                if (!scopes[size_t(k)]->isReleased()) top = k;
            const QString expected = top < 0 ? u"module"_s : QStringList{u"register"_s, u"editor"_s, u"picker"_s}[top];
            EXPECT_EQ(fire(), expected) << c.name << " after " << i;
        }
        EXPECT_EQ(fire(), u"module"_s) << c.name;
    }
}

TEST(LocalDataSet, RequiredSizeAndConversionRefusals) {
    auto ds = localSet();
    ds->append();
    ds->setValue(u"ID"_s, 1);
    try {
        ds->post();
        FAIL() << "post without BH";
    } catch (const DataSetError& e) {
        // The message names the field by its display label, not by "BH".
        EXPECT_EQ(e.message(), QStringLiteral("'编号'未录入, 请继续录入!"));
    }
    // A refused post leaves the record in Insert, so the user can keep typing without losing the
    // other values.
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    // Seven characters exceed BH's size of 6. The value is refused and the field stays null
    // instead of being truncated.
    EXPECT_THROW(ds->setValue(u"BH"_s, u"1234567"_s), DataSetError);
    EXPECT_TRUE(ds->fieldByName(u"BH"_s)->isNull());
    ds->setValue(u"BH"_s, u"123456"_s);
    // setText parses through the display format: "abc" is refused, while "1,234.5" with its group
    // separator is read as 1234.5.
    EXPECT_THROW(ds->fieldByName(u"SL"_s)->setText(u"abc"_s), DataSetError);
    ds->fieldByName(u"SL"_s)->setText(u"1,234.5"_s);
    ds->post();
    EXPECT_DOUBLE_EQ(ds->fieldByName(u"SL"_s)->asFloat(), 1234.5);
}

TEST(LocalDataSet, SortByFieldAlternatesAndKeepsBookmarks) {
    auto ds = localSet();
    add(*ds, 1, u"B"_s, 3);
    add(*ds, 2, u"C"_s, 1);
    add(*ds, 3, u"A"_s, 2);
    ds->first();
    ds->next();
    // The second appended row, "C", is current here. Its bookmark must outlive the reorderings
    // below.
    const ClientDataSet::Bookmark mark = ds->bookmark();  // row "C"

    // SortDataSetByField returns true when it sorts ascending. A second call on the same field
    // flips to descending and returns false. The index it builds is named "i" plus the field.
    EXPECT_TRUE(SortDataSetByField(*ds, u"BH"_s));
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_FALSE(SortDataSetByField(*ds, u"BH"_s));
    EXPECT_EQ(ds->indexName(), u"iBH"_s);
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"C"_s, u"B"_s, u"A"_s}));
    EXPECT_TRUE(SortDataSetByField(*ds, u"BH"_s));
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"A"_s, u"B"_s, u"C"_s}));

    // The bookmark still finds row "C" after two re-sorts, so bookmarks follow rows, not
    // positions.
    ASSERT_TRUE(ds->bookmarkValid(mark));
    ds->gotoBookmark(mark);
    EXPECT_EQ(ds->fieldByName(u"BH"_s)->asString(), u"C"_s);

    // a posted change takes its place in the index
    ds->edit();
    // Renaming "C" to "0" moves it to the front of the active BH index once posted, giving 0, A,
    // B.
    ds->setValue(u"BH"_s, u"0"_s);
    ds->post();
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"0"_s, u"A"_s, u"B"_s}));

    // several fields, one of them descending
    ds->addIndex({u"bySlDesc"_s, u"SL;BH"_s, u"SL"_s, false});
    ds->setIndexName(u"bySlDesc"_s);
    EXPECT_EQ(column(*ds, u"SL"_s), QStringList({u"3"_s, u"2"_s, u"1"_s}));
}

TEST(LocalDataSet, TextSortsAsTheServerSorts) {
    // Digits and letters first, then Chinese by pinyin: a title click orders a
    // list as the server's ORDER BY did.
    auto ds = localSet();
    int id = 0;
    // IDs run 1 to 7 and double as SL. Only BH's order is checked: digits, then letters regardless
    // of case, then Chinese.
    for (const char* bh : {"张三", "b", "阿明", "李四", "A", "王五", "9"}) {
        ++id;
        add(*ds, id, QString::fromUtf8(bh), id);
    }
    EXPECT_TRUE(SortDataSetByField(*ds, u"BH"_s));
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"9"_s, u"A"_s, u"b"_s, u"阿明"_s, u"李四"_s, u"王五"_s, u"张三"_s}));
}

TEST(LocalDataSet, FilterLocateAndLookup) {
    auto ds = localSet();
    // BH runs "a" to "f" with SL 1 to 6, so the filter below, SL greater than 3, leaves d, e and
    // f.
    for (int i = 1; i <= 6; ++i) add(*ds, i, QString(QChar('a' + i - 1)), i);
    ds->events().onFilterRecord = [](ClientDataSet& s) { return s.fieldByName(u"SL"_s)->asFloat() > 3; };
    ds->setFiltered(true);
    // recordCount counts only rows that pass onFilterRecord, not the three hidden ones.
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"d"_s, u"e"_s, u"f"_s}));
    // locate searches visible rows only, so the hidden "a" is not found.
    EXPECT_FALSE(ds->locate(u"BH"_s, {u"a"_s}));
    ds->setFiltered(false);
    EXPECT_TRUE(ds->locate(u"BH"_s, {u"C"_s}, LocateCaseInsensitive));
    EXPECT_EQ(ds->fieldByName(u"ID"_s)->asInteger(), 3);
    // Several fields are joined with ';' and take one value each. The string "5" matches integer
    // ID 5, and the cursor moves there.
    EXPECT_TRUE(ds->locate(u"ID;SL"_s, {u"5"_s, 5.0}));
    EXPECT_EQ(ds->lookup(u"ID"_s, {2}, u"BH"_s).toString(), u"b"_s);
    // lookup returns BH of ID 2 but leaves the cursor on ID 5, where locate put it.
    EXPECT_EQ(ds->fieldByName(u"ID"_s)->asInteger(), 5);  // lookup does not move
}

TEST(LocalDataSet, EventRecordSaveClearRestore) {
    auto ds = localSet();
    QStringList log;
    ds->events().beforePost = [&](ClientDataSet&) { log << u"beforePost"_s; };
    ds->events().onNewRecord = [&](ClientDataSet& s) {
        log << u"new"_s;
        s.setValue(u"SL"_s, 9);
    };
    ds->events().afterScroll = [&](ClientDataSet&) { log << u"scroll"_s; };

    // The saved copy keeps the three handlers. Clearing them makes the following add run silently,
    // with nothing logged.
    const DataSetEvents saved = SaveDataSetEvents(*ds);
    ClearDataSetEvents(*ds);
    add(*ds, 1, u"A"_s, 1);
    EXPECT_TRUE(log.isEmpty());

    RestoreDataSetEvents(*ds, saved);
    // append fires onNewRecord, which may set defaults; here SL becomes 9 before the user types.
    ds->append();
    EXPECT_DOUBLE_EQ(ds->fieldByName(u"SL"_s)->asFloat(), 9);
    ds->setValue(u"BH"_s, u"B"_s);
    ds->post();
    // Order is new record, then scroll for the move to the appended row, then beforePost at post.
    EXPECT_EQ(log, QStringList({u"new"_s, u"scroll"_s, u"beforePost"_s}));

    // a handler that aborts the post keeps the record in edit
    ds->events().beforePost = [](ClientDataSet&) { throw AbortOperation(); };
    ds->edit();
    ds->setValue(u"BH"_s, u"C"_s);
    EXPECT_THROW(ds->post(), AbortOperation);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
}

TEST(LocalDataSet, AddedFieldsSurviveReopening) {
    auto ds = localSet();
    // Adding a field closes the set, so createDataSet must run again. A name that already exists
    // is skipped, so BH is not duplicated.
    AddDataSetField(u"cTotal"_s, *ds, FieldKind::Calculated, FieldType::Float);
    AddDataSetField(u"BH"_s, *ds, FieldKind::Data, FieldType::String, 6);  // already there: nothing happens
    EXPECT_FALSE(ds->isActive());
    ds->events().onCalcFields = [](ClientDataSet& s) {
        s.fieldByName(u"cTotal"_s)->setValue(s.fieldByName(u"SL"_s)->asFloat() * 2);
    };
    ds->createDataSet();
    EXPECT_EQ(ds->fieldNames(), QStringList({u"ID"_s, u"BH"_s, u"SL"_s, u"cTotal"_s}));
    // A field added without a label shows its own name.
    EXPECT_EQ(ds->fieldByName(u"cTotal"_s)->displayLabel(), u"cTotal"_s);
    add(*ds, 1, u"A"_s, 4);
    // onCalcFields runs on post: SL 4 gives cTotal 8.
    EXPECT_DOUBLE_EQ(ds->fieldByName(u"cTotal"_s)->asFloat(), 8);
    ds->edit();
    // Calculated fields refuse direct writes, even in Edit.
    EXPECT_THROW(ds->setValue(u"cTotal"_s, 1), DataSetError);  // computed, not typed
    ds->setValue(u"SL"_s, 5);
    // Changing SL during Edit recomputes at once (5 × 2 = 10). cancel brings back the stored row
    // and its total of 8.
    EXPECT_DOUBLE_EQ(ds->fieldByName(u"cTotal"_s)->asFloat(), 10);
    ds->cancel();
    EXPECT_DOUBLE_EQ(ds->fieldByName(u"cTotal"_s)->asFloat(), 8);
}

TEST(LocalDataSet, ChangeLogAndCancelUpdates) {
    auto ds = localSet();
    add(*ds, 1, u"A"_s, 1);
    add(*ds, 2, u"B"_s, 2);
    // Merging turns the current rows into the baseline, so only later changes are logged.
    ds->mergeChangeLog();
    EXPECT_EQ(ds->changeCount(), 0);
    ds->first();
    ds->edit();
    ds->setValue(u"BH"_s, u"X"_s);
    ds->post();
    EXPECT_EQ(ds->updateStatus(), UpdateStatus::Modified);
    // oldValue still holds the value from before the edit while the log is pending.
    EXPECT_EQ(ds->fieldByName(u"BH"_s)->oldValue().toString(), u"A"_s);
    ds->next();
    ds->deleteRecord();
    add(*ds, 3, u"C"_s, 3);
    // One entry each for the edit, the delete and the insert.
    EXPECT_EQ(ds->changeCount(), 3);

    using Op = shopdesk::protocol::Change::Op;
    // applyRequest builds the request without sending it. The update lists only the changed BH,
    // not the whole row.
    const auto changes = ds->applyRequest(0).changes;
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].op, Op::Update);
    EXPECT_EQ(changes[0].values.keys(), QStringList({u"BH"_s}));
    EXPECT_EQ(changes[1].op, Op::Delete);
    EXPECT_EQ(changes[2].op, Op::Insert);

    // Undoes all three: the edit reverts, the deleted "B" returns and the inserted "C" disappears.
    ds->cancelUpdates();
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_EQ(column(*ds, u"BH"_s), QStringList({u"A"_s, u"B"_s}));
}

TEST(LocalDataSet, DataSourceSignalsAndDisabledControls) {
    auto ds = localSet();
    DataSource source(ds.get());
    int changed = 0, states = 0, records = 0;
    QObject::connect(&source, &DataSource::dataSetChanged, [&] { ++changed; });
    QObject::connect(&source, &DataSource::stateChanged, [&] { ++states; });
    QObject::connect(&source, &DataSource::recordChanged, [&](Field*) { ++records; });
    add(*ds, 1, u"A"_s, 1);
    EXPECT_GT(changed, 0);
    // At least the move to Insert and back to Browse.
    EXPECT_GE(states, 2);  // insert, browse
    // At least one per setValue of the three fields.
    EXPECT_GE(records, 3);

    // While disabled, no signal reaches the source. enableControls then emits a single
    // dataSetChanged for everything that happened.
    ds->disableControls();
    changed = states = records = 0;
    for (int i = 2; i < 20; ++i) add(*ds, i, u"x"_s, i);
    EXPECT_EQ(changed + states + records, 0);
    ds->enableControls();
    EXPECT_EQ(changed, 1);

    // Destroying the set clears the source's pointer rather than leaving it dangling.
    ds.reset();
    EXPECT_EQ(source.dataSet(), nullptr);
}

// ---------------------------------------------------------------- against the server

class ServerDataSet : public DataFixture {};

TEST_F(ServerDataSet, PacketsAreFetchedOnDemandToTheEnd) {
    ClientDataSet* dq = data->Dq;
    dq->setCommandText(u"select * from DQ"_s);
    dq->open();
    // IDs 2 to 1000 join the row with ID 1 that the table already holds, making 1000 rows.
    // Controls stay off so 999 appends emit nothing.
    dq->disableControls();
    for (int id = 2; id <= 1000; ++id) {
        dq->append();
        dq->setValue(u"ID"_s, id);
        dq->setValue(u"MC"_s, QStringLiteral("地区%1").arg(id));
        dq->post();
    }
    dq->enableControls();
    // applyUpdates returns the number of refused changes; 0 means all were stored.
    ASSERT_EQ(dq->applyUpdates(0), 0);
    dq->close();

    dq->setCommandText(u"select * from DQ order by ID"_s);
    dq->open();
    // Opening fetches one packet of 50 rows. hasMoreRows says the server still has more.
    EXPECT_EQ(dq->recordCount(), 50);
    EXPECT_TRUE(dq->hasMoreRows());
    int rows = 0, lastId = 0;
    bool ordered = true;
    // Stepping past the loaded rows fetches further packets until the server is drained, keeping
    // ORDER BY order.
    for (dq->first(); !dq->eof(); dq->next()) {
        ++rows;
        ordered = ordered && dq->fieldByName(u"ID"_s)->asInteger() > lastId;
        lastId = dq->fieldByName(u"ID"_s)->asInteger();
    }
    EXPECT_EQ(rows, 1000);
    EXPECT_TRUE(ordered);
    EXPECT_FALSE(dq->hasMoreRows());
    dq->close();

    dq->open();
    // last fetches every remaining packet, so recordCount is the full 1000.
    dq->last();
    EXPECT_EQ(dq->recordCount(), 1000);
    EXPECT_EQ(dq->fieldByName(u"ID"_s)->asInteger(), 1000);
    dq->close();

    // the server forgets the cursor half-way (as after minutes without a fetch)
    dq->open();
    // Row 120 lies beyond the first packets. The disconnect drops the server cursor mid-read, yet
    // the walk must still gather all 1000 distinct IDs with no duplicates.
    dq->setRecNo(120);
    data->cn->call(u"/v1/disconnect"_s, {});
    QSet<int> ids;
    for (dq->first(); !dq->eof(); dq->next()) ids.insert(dq->fieldByName(u"ID"_s)->asInteger());
    EXPECT_EQ(ids.size(), 1000);
    EXPECT_EQ(dq->recordCount(), 1000);
}

// Sorting on the client keeps the order the server's ORDER BY gave: text the
// server finds equal (letters in another case or width, an accent composed or
// written apart) stays in the order it came in, the rest sorts alike (equal
// pinyin, digits, empty text, other scripts); a title click, which tells
// case apart, only orders text that was equal.
TEST_F(ServerDataSet, ClientSortKeepsTheServersTextOrder) {
    const QStringList texts = {
        u"\uFF21\uFF22\uFF23"_s,
        u"abc"_s,
        u"ABC"_s,
        u"Abc"_s,
        u"\u00E9t\u00E9"_s,
        u"e\u0301te\u0301"_s,
        u"ete"_s,
        u"章三"_s,
        u"张三"_s,
        u"里"_s,
        u"李"_s,
        u"10"_s,
        u"9"_s,
        u"\uFF19"_s,
        u""_s,
        u"阿"_s,
        u"\u03C9"_s,
        u"Zebra"_s,
    };
    ClientDataSet* dq = data->Dq;
    dq->setCommandText(u"select * from DQ"_s);
    dq->open();
    // IDs start at 100 so the query below selects exactly these rows.
    for (int i = 0; i < texts.size(); ++i) {
        dq->append();
        dq->setValue(u"ID"_s, 100 + i);
        dq->setValue(u"MC"_s, texts[i]);
        dq->post();
    }
    ASSERT_EQ(dq->applyUpdates(0), 0);
    dq->close();

    dq->setCommandText(u"select ID, MC from DQ where ID >= 100 order by MC"_s);
    dq->open();
    const QStringList server = column(*dq, u"MC"_s);
    ASSERT_EQ(server.size(), texts.size());

    // This index must reproduce the server's order exactly, including texts the server treats as
    // equal, which keep their arrival order.
    dq->addIndex({u"byMc"_s, u"MC"_s, QString(), true});
    dq->setIndexName(u"byMc"_s);
    EXPECT_EQ(column(*dq, u"MC"_s), server);

    // Clearing the index name returns to the default order before the title-click sort.
    dq->setIndexName(QString());
    ASSERT_TRUE(SortDataSetByField(*dq, u"MC"_s));
    const QStringList titleSorted = column(*dq, u"MC"_s);
    // The title sort holds the same texts, and each neighbouring pair must be non-decreasing under
    // compareText with its true flag.
    EXPECT_EQ(QSet<QString>(titleSorted.begin(), titleSorted.end()), QSet<QString>(server.begin(), server.end()));
    for (int i = 1; i < titleSorted.size(); ++i)
        EXPECT_LE(shopdesk::compareText(titleSorted[i - 1], titleSorted[i], true), 0)
            << titleSorted[i - 1].toStdString() << " before " << titleSorted[i].toStdString();
}

TEST_F(ServerDataSet, ApplyUpdatesRoundTrip) {
    ClientDataSet* kh = data->Kh;
    kh->setCommandText(u"select * from KH order by ID"_s);
    kh->open();
    // Taken after open, this count is later compared once last has fetched everything.
    const int before = kh->recordCount();
    kh->append();
    kh->setValue(u"ID"_s, 901);
    kh->setValue(u"BH"_s, u"K901"_s);
    // The apostrophe must survive the round trip intact.
    kh->setValue(u"MC"_s, QStringLiteral("O'Brien 商行"));
    kh->setValue(u"XYED"_s, 5000.5);
    kh->setValue(u"ZT"_s, false);
    kh->post();
    kh->append();
    kh->setValue(u"ID"_s, 902);
    kh->setValue(u"BH"_s, u"K902"_s);
    kh->setValue(u"MC"_s, QStringLiteral("待删"));
    kh->post();
    // Both inserts are stored and the change log empties.
    ASSERT_EQ(kh->applyUpdates(0), 0);
    EXPECT_EQ(kh->changeCount(), 0);

    // The second batch edits 901, deletes 902 and inserts 903, so the table ends with two more
    // rows than before.
    ASSERT_TRUE(kh->locate(u"ID"_s, {901}));
    kh->edit();
    kh->setValue(u"MC"_s, QStringLiteral("新名称"));
    kh->post();
    ASSERT_TRUE(kh->locate(u"ID"_s, {902}));
    kh->deleteRecord();
    kh->append();
    kh->setValue(u"ID"_s, 903);
    kh->setValue(u"BH"_s, u"K903"_s);
    kh->post();
    ASSERT_EQ(kh->applyUpdates(0), 0);
    kh->close();

    kh->open();
    // last loads every row before recordCount is read.
    kh->last();
    EXPECT_EQ(kh->recordCount(), before + 2);
    ASSERT_TRUE(kh->locate(u"ID"_s, {901}));
    EXPECT_EQ(kh->fieldByName(u"MC"_s)->asString(), QStringLiteral("新名称"));
    // Fields not touched by the edit keep their inserted values.
    EXPECT_EQ(kh->fieldByName(u"BH"_s)->asString(), u"K901"_s);
    EXPECT_DOUBLE_EQ(kh->fieldByName(u"XYED"_s)->asFloat(), 5000.5);
    EXPECT_FALSE(kh->locate(u"ID"_s, {902}));
    EXPECT_TRUE(kh->locate(u"ID"_s, {903}));
}

TEST_F(ServerDataSet, RefusedChangeLeavesTheChangeLogIntact) {
    ClientDataSet* dq = data->Dq;
    dq->setCommandText(u"select * from DQ"_s);
    dq->open();
    ASSERT_TRUE(dq->locate(u"ID"_s, {1}));
    dq->edit();
    dq->setValue(u"MC"_s, QStringLiteral("改名"));
    dq->post();
    dq->append();
    dq->setValue(u"ID"_s, 77);
    dq->setValue(u"MC"_s, QStringLiteral("新地区"));
    dq->post();

    // another till deletes the row being edited
    auto other = secondClient();
    // The other client removes ID 1, so the pending update of ID 1 matches no row on the server.
    other->execute(u"pTmp"_s, u"delete from DQ where ID = 1"_s);

    // With a limit of 0, one refusal aborts the whole apply. It returns 1, keeps both changes
    // logged and stores nothing, not even the insert of 77.
    EXPECT_EQ(dq->applyUpdates(0), 1);
    EXPECT_EQ(dq->changeCount(), 2);
    EXPECT_FALSE(SqlHasRecord(u"select * from DQ where ID = 77"_s));  // nothing stored

    // without a limit the good change is stored and only the bad one stays
    EXPECT_EQ(dq->applyUpdates(-1), 1);
    EXPECT_EQ(dq->changeCount(), 1);
    EXPECT_TRUE(SqlHasRecord(u"select * from DQ where ID = 77"_s));
    ASSERT_TRUE(dq->locate(u"ID"_s, {1}));
    EXPECT_EQ(dq->updateStatus(), UpdateStatus::Modified);
}

TEST_F(ServerDataSet, TextLongerThanTheColumnIsRefusedBeforeTheServer) {
    ClientDataSet* hp = data->Hp;
    hp->setCommandText(u"select * from HP"_s);
    hp->open();
    ASSERT_FALSE(hp->isEmpty());
    // Field sizes come from the server's column definitions.
    EXPECT_EQ(hp->fieldByName(u"BH"_s)->size(), 20);
    EXPECT_EQ(hp->fieldByName(u"GG"_s)->size(), 50);
    const QString oldCode = hp->fieldByName(u"BH"_s)->asString();
    hp->edit();
    // 21 characters exceed 20. The value is refused before any request, and the old code stays.
    EXPECT_THROW(hp->setValue(u"BH"_s, QString(21, u'X')), DataSetError);
    EXPECT_EQ(hp->fieldByName(u"BH"_s)->asString(), oldCode);
    // Size counts characters, not bytes: 51 of the same character are refused, 50 are accepted and
    // stored.
    EXPECT_THROW(hp->setValue(u"GG"_s, QString(51, QChar(0x89C4))), DataSetError);
    hp->setValue(u"GG"_s, QString(50, QChar(0x89C4)));
    hp->post();
    EXPECT_EQ(hp->applyUpdates(0), 0);
}

TEST_F(ServerDataSet, RepeatedColumnNamesAreMadeUnique) {
    data->Tmp->setCommandText(u"select ID as Tmp, MC as Tmp, MC as Tmp from DQ"_s);
    data->Tmp->open();
    // Repeated names get _1, _2 in column order.
    EXPECT_EQ(data->Tmp->fieldNames(), QStringList({u"Tmp"_s, u"Tmp_1"_s, u"Tmp_2"_s}));
}

TEST_F(ServerDataSet, ServerErrorsCarryTheServersMessage) {
    data->Tmp->setCommandText(u"select * from NoSuchTable"_s);
    try {
        data->Tmp->open();
        FAIL() << "opened a missing table";
    } catch (const ServerError& e) {
        // The status is at least 400, the message names the table, and the failed open leaves the
        // set inactive.
        EXPECT_GE(e.status(), 400);
        EXPECT_TRUE(e.message().contains(u"NoSuchTable"_s, Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_FALSE(data->Tmp->isActive());
    // ExecSql does not raise the server's error here.
    EXPECT_NO_THROW(ExecSql(u"update NoSuchTable set X = 1"_s));  // swallowed
}

TEST_F(ServerDataSet, LinesAndHeaderAreStoredTogetherOrNotAtAll) {
    ClientDataSet* head = data->Cgshzb;
    ClientDataSet* lines = data->Cgsh;
    // "where 1=0" opens each set with its columns but no rows.
    head->setCommandText(u"select * from CGSHZB where 1=0"_s);
    lines->setCommandText(u"select * from CGSH where 1=0"_s);
    head->open();
    lines->open();
    auto fill = [&](int id) {
        head->append();
        head->setValue(u"ID"_s, id);
        head->setValue(u"DJBH"_s, QStringLiteral("CS%1").arg(id));
        head->setValue(u"uFlag"_s, 0);
        head->post();
        // Appending while a line is still in Insert posts it, so only the last line needs the
        // explicit post and three lines are logged.
        for (int hh = 1; hh <= 3; ++hh) {
            lines->append();
            lines->setValue(u"ZBID"_s, id);
            lines->setValue(u"HH"_s, hh);
            lines->setValue(u"HPID"_s, 1);
            lines->setValue(u"SL"_s, hh);
        }
        lines->post();
    };
    fill(2008050001);

    // the posting statement fails: neither lines nor header are stored
    UpdateBatch failing(*data->cn);
    failing.apply(*lines);
    failing.apply(*head);
    failing.execute(u"pTmp"_s, u"insert into NoSuchTable(X) values (1)"_s);
    EXPECT_THROW(failing.run(), ServerError);
    EXPECT_FALSE(SqlHasRecord(u"select * from CGSH where ZBID = 2008050001"_s));
    EXPECT_FALSE(SqlHasRecord(u"select * from CGSHZB where ID = 2008050001"_s));
    EXPECT_EQ(lines->changeCount(), 3);
    EXPECT_EQ(head->changeCount(), 1);

    // A retry with the same logs succeeds. Both logs empty, the three lines are stored, and the
    // statement's update of BZ lands too.
    UpdateBatch batch(*data->cn);
    batch.apply(*lines);
    batch.apply(*head);
    batch.execute(u"pTmp"_s, u"update CGSHZB set BZ = '已核对' where ID = 2008050001"_s);
    batch.run();
    EXPECT_EQ(lines->changeCount(), 0);
    EXPECT_EQ(head->changeCount(), 0);
    EXPECT_EQ(GetSqlValue(u"select count(*) from CGSH where ZBID = 2008050001"_s).toInt(), 3);
    EXPECT_EQ(GetSqlValue(u"select BZ from CGSHZB where ID = 2008050001"_s).toString(), u"已核对"_s);
}

TEST_F(ServerDataSet, RefreshAfterAServerFilterStaysOnTheRecord) {
    ExecSql(u"insert into CK(MC, XH, ID, F1) values ('二号仓', 2, 2, 1)"_s);
    ExecSql(u"insert into CK(MC, XH, ID, F1) values ('三号仓', 3, 3, 1)"_s);
    ClientDataSet* ck = data->Ck;
    ck->open();
    const int all = ck->recordCount();
    ASSERT_GE(all, 3);
    ASSERT_TRUE(ck->locate(u"ID"_s, {3}));

    // The server filter set on the connection for "Ck" applies at refresh. The cursor returns to
    // ID 3, which still passes.
    data->cn->setFilter(u"Ck"_s, u"ID >= 2"_s);
    ck->refresh();
    EXPECT_EQ(ck->recordCount(), 2);
    EXPECT_EQ(ck->fieldByName(u"ID"_s)->asInteger(), 3);

    ck->edit();
    ck->setValue(u"MC"_s, QStringLiteral("改"));
    ck->post();
    // refresh is refused while changes are pending; cancelUpdates clears them first.
    EXPECT_THROW(ck->refresh(), DataSetError);  // changes first
    ck->cancelUpdates();

    data->cn->setFilter(u"Ck"_s, u""_s);
    ck->refresh();
    EXPECT_EQ(ck->recordCount(), all);
    EXPECT_EQ(ck->fieldByName(u"ID"_s)->asInteger(), 3);

    // insert puts the new record before the current one
    ck->first();
    ck->next();
    ck->insert();
    ck->setValue(u"ID"_s, 9);
    ck->setValue(u"MC"_s, QStringLiteral("九号仓"));
    ck->post();
    EXPECT_EQ(ck->recNo(), 2);
    ck->next();
    EXPECT_NE(ck->fieldByName(u"ID"_s)->asInteger(), 9);
    EXPECT_EQ(ck->applyUpdates(0), 0);
    EXPECT_TRUE(SqlHasRecord(u"select * from CK where ID = 9"_s));
}

// A walk over every row that fails part-way gives the user back the row they
// stood on, with the views on again and the half-changed row not posted.
TEST(RowWalk, FailedWalkLeavesTheSetAsItWas) {
    auto ds = localSet();
    for (int i = 1; i <= 4; ++i) add(*ds, i, QStringLiteral("A%1").arg(i), i);
    // Row 3 is the one the walk must return to.
    ds->setRecNo(3);
    try {
        // RowWalk wraps the loop. The throw on row 2 unwinds it, restoring the cursor, re-enabling
        // controls and dropping row 2's unposted edit.
        RowWalk walk(*ds);
        for (ds->first(); !ds->eof(); ds->next()) {
            ds->edit();
            ds->setValue(QStringLiteral("SL"), 100);
            if (ds->recNo() == 2) throw DataSetError(QStringLiteral("中途失败"));
            ds->post();
        }
        FAIL() << "the walk should have failed";
    } catch (const DataSetError&) {}
    EXPECT_FALSE(ds->controlsDisabled());
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->recNo(), 3);
    // Row 1 was posted before the failure and keeps 100. Row 2's edit was discarded and rows 3 and
    // 4 were never reached.
    EXPECT_EQ(column(*ds, QStringLiteral("SL")),
              (QStringList{QStringLiteral("100"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}
