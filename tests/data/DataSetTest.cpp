// Client data sets: cursor, editing, events, indexes, filter, change log,
// size refusal, and packets and apply-updates against a real server.

#include "DataFixture.h"

#include "data/DataSetHelpers.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSetEventScope.h"
#include "dataset/DataSource.h"
#include "dataset/NumberFormat.h"
#include "dataset/RowWalk.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerError.h"

#include <QSet>
#include <QStringList>

using namespace platform;

namespace {

// A local data set: ID, BH (text 6, required, label "编号"), SL (float).
std::unique_ptr<ClientDataSet> localSet() {
    auto ds = std::make_unique<ClientDataSet>();
    ds->setObjectName(QStringLiteral("Local"));
    FieldDef id{QStringLiteral("ID"), FieldType::Integer};
    FieldDef bh{QStringLiteral("BH"), FieldType::String, 6};
    bh.displayLabel = QStringLiteral("编号");
    bh.required = true;
    FieldDef sl{QStringLiteral("SL"), FieldType::Float};
    sl.displayFormat = QStringLiteral("#,0.###");
    ds->addFieldDef(id);
    ds->addFieldDef(bh);
    ds->addFieldDef(sl);
    ds->createDataSet();
    return ds;
}

void add(ClientDataSet& ds, int id, const QString& bh, double sl) {
    ds.append();
    ds.setValue(QStringLiteral("ID"), id);
    ds.setValue(QStringLiteral("BH"), bh);
    ds.setValue(QStringLiteral("SL"), sl);
    ds.post();
}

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
        {"#,0.###", 1234.5, "1,234.5"},   {"#,0.###", 0, "0"},           {"#,0.###", -1234567.1234, "-1,234,567.123"},
        {"#,0.00", 1234.5, "1,234.50"},   {"#,0.00", -0.001, "0.00"},    {"0.###", 1234.5678, "1234.568"},
        {"0", 2.5, "3"},                  {"0.00", 2.5, "2.50"},       {"#,0.00;(#,0.00)", -5, "(5.00)"},
        {"", 0.1 + 0.2, "0.3"},           {"#,0.00", 999.999, "1,000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(QString::fromLatin1(c.pattern), c.value), QString::fromLatin1(c.text))
            << c.pattern << " " << c.value;
}

TEST(LocalDataSet, CursorEditAndCancel) {
    auto ds = localSet();
    EXPECT_TRUE(ds->bof() && ds->eof() && ds->isEmpty());
    add(*ds, 1, "A", 1);
    add(*ds, 2, "B", 2);
    add(*ds, 3, "C", 3);
    EXPECT_EQ(column(*ds, "BH"), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->recNo(), 3);

    ds->first();
    ds->edit();
    ds->setValue("BH", "Z");
    EXPECT_EQ(ds->displayTextAt(0, 1), "Z");  // a view shows the edit buffer
    ds->cancel();
    EXPECT_EQ(ds->fieldByName("BH")->asString(), "A");

    ds->next();
    ds->deleteRecord();
    EXPECT_EQ(column(*ds, "BH"), QStringList({"A", "C"}));

    // a move posts a pending edit
    ds->first();
    ds->edit();
    ds->setValue("SL", 1234.5);
    ds->next();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    ds->first();
    EXPECT_EQ(ds->fieldByName("SL")->displayText(), "1,234.5");
    EXPECT_THROW(ds->setValue("SL", 1), DataSetError);  // not in edit state
}

// Windows stacked on one data set hook it in turn; whichever order they close
// in, the handlers from before the first window are what remain.
TEST(LocalDataSet, EventScopesGiveBackHandlersInAnyClosingOrder) {
    auto ds = localSet();
    QStringList calls;
    auto tag = [&](const QString& who) { return [&calls, who](ClientDataSet&) { calls << who; }; };
    ds->events().afterScroll = tag("module");
    auto fire = [&] {
        calls.clear();
        if (ds->events().afterScroll) ds->events().afterScroll(*ds);
        return calls.join(',');
    };
    struct Case {
        const char* name;
        QList<int> closingOrder;  // 0 register, 1 editor, 2 picker
    };
    for (const Case& c : {Case{"newest first", {2, 1, 0}}, Case{"oldest first", {0, 1, 2}}, Case{"middle first", {1, 0, 2}},
                          Case{"middle then newest", {1, 2, 0}}}) {
        std::vector<std::unique_ptr<DataSetEventScope>> scopes;
        for (const char* who : {"register", "editor", "picker"}) {
            scopes.push_back(std::make_unique<DataSetEventScope>(*ds));
            ds->events().afterScroll = tag(QString::fromLatin1(who));
        }
        EXPECT_EQ(fire(), "picker") << c.name;
        for (int i : c.closingOrder) {
            scopes[size_t(i)]->release();
            // the newest window still open has its hook in place
            int top = -1;
            for (int k = 0; k < 3; ++k)
                if (!scopes[size_t(k)]->isReleased()) top = k;
            const QString expected = top < 0 ? "module" : QStringList{"register", "editor", "picker"}[top];
            EXPECT_EQ(fire(), expected) << c.name << " after " << i;
        }
        EXPECT_EQ(fire(), "module") << c.name;
    }
}

TEST(LocalDataSet, RequiredSizeAndConversionRefusals) {
    auto ds = localSet();
    ds->append();
    ds->setValue("ID", 1);
    try {
        ds->post();
        FAIL() << "post without BH";
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'编号'未录入, 请继续录入!"));
    }
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_THROW(ds->setValue("BH", "1234567"), DataSetError);
    EXPECT_TRUE(ds->fieldByName("BH")->isNull());
    ds->setValue("BH", "123456");
    EXPECT_THROW(ds->fieldByName("SL")->setText("abc"), DataSetError);
    ds->fieldByName("SL")->setText("1,234.5");
    ds->post();
    EXPECT_DOUBLE_EQ(ds->fieldByName("SL")->asFloat(), 1234.5);
}

TEST(LocalDataSet, SortByFieldAlternatesAndKeepsBookmarks) {
    auto ds = localSet();
    add(*ds, 1, "B", 3);
    add(*ds, 2, "C", 1);
    add(*ds, 3, "A", 2);
    ds->first();
    ds->next();
    const ClientDataSet::Bookmark mark = ds->bookmark();  // row "C"

    EXPECT_TRUE(SortDataSetByField(*ds, "BH"));
    EXPECT_EQ(column(*ds, "BH"), QStringList({"A", "B", "C"}));
    EXPECT_FALSE(SortDataSetByField(*ds, "BH"));
    EXPECT_EQ(ds->indexName(), "iBH");
    EXPECT_EQ(column(*ds, "BH"), QStringList({"C", "B", "A"}));
    EXPECT_TRUE(SortDataSetByField(*ds, "BH"));
    EXPECT_EQ(column(*ds, "BH"), QStringList({"A", "B", "C"}));

    ASSERT_TRUE(ds->bookmarkValid(mark));
    ds->gotoBookmark(mark);
    EXPECT_EQ(ds->fieldByName("BH")->asString(), "C");

    // a posted change takes its place in the index
    ds->edit();
    ds->setValue("BH", "0");
    ds->post();
    EXPECT_EQ(column(*ds, "BH"), QStringList({"0", "A", "B"}));

    // several fields, one of them descending
    ds->addIndex({"bySlDesc", "SL;BH", "SL", false});
    ds->setIndexName("bySlDesc");
    EXPECT_EQ(column(*ds, "SL"), QStringList({"3", "2", "1"}));
}

TEST(LocalDataSet, TextSortsAsTheServerSorts) {
    // Digits and letters first, then Chinese by pinyin: a title click orders a
    // list as the server's ORDER BY did.
    auto ds = localSet();
    int id = 0;
    for (const char* bh : {"张三", "b", "阿明", "李四", "A", "王五", "9"}) {
        ++id;
        add(*ds, id, QString::fromUtf8(bh), id);
    }
    EXPECT_TRUE(SortDataSetByField(*ds, "BH"));
    EXPECT_EQ(column(*ds, "BH"), QStringList({"9", "A", "b", "阿明", "李四", "王五", "张三"}));
}

TEST(LocalDataSet, FilterLocateAndLookup) {
    auto ds = localSet();
    for (int i = 1; i <= 6; ++i) add(*ds, i, QString(QChar('a' + i - 1)), i);
    ds->events().onFilterRecord = [](ClientDataSet& s) { return s.fieldByName("SL")->asFloat() > 3; };
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(column(*ds, "BH"), QStringList({"d", "e", "f"}));
    EXPECT_FALSE(ds->locate("BH", {"a"}));
    ds->setFiltered(false);
    EXPECT_TRUE(ds->locate("BH", {"C"}, LocateCaseInsensitive));
    EXPECT_EQ(ds->fieldByName("ID")->asInteger(), 3);
    EXPECT_TRUE(ds->locate("ID;SL", {"5", 5.0}));
    EXPECT_EQ(ds->lookup("ID", {2}, "BH").toString(), "b");
    EXPECT_EQ(ds->fieldByName("ID")->asInteger(), 5);  // lookup does not move
}

TEST(LocalDataSet, EventRecordSaveClearRestore) {
    auto ds = localSet();
    QStringList log;
    ds->events().beforePost = [&](ClientDataSet&) { log << "beforePost"; };
    ds->events().onNewRecord = [&](ClientDataSet& s) {
        log << "new";
        s.setValue("SL", 9);
    };
    ds->events().afterScroll = [&](ClientDataSet&) { log << "scroll"; };

    const DataSetEvents saved = SaveDataSetEvents(*ds);
    ClearDataSetEvents(*ds);
    add(*ds, 1, "A", 1);
    EXPECT_TRUE(log.isEmpty());

    RestoreDataSetEvents(*ds, saved);
    ds->append();
    EXPECT_DOUBLE_EQ(ds->fieldByName("SL")->asFloat(), 9);
    ds->setValue("BH", "B");
    ds->post();
    EXPECT_EQ(log, QStringList({"new", "scroll", "beforePost"}));

    // a handler that aborts the post keeps the record in edit
    ds->events().beforePost = [](ClientDataSet&) { throw AbortOperation(); };
    ds->edit();
    ds->setValue("BH", "C");
    EXPECT_THROW(ds->post(), AbortOperation);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
}

TEST(LocalDataSet, AddedFieldsSurviveReopening) {
    auto ds = localSet();
    AddDataSetField("cTotal", *ds, FieldKind::Calculated, FieldType::Float);
    AddDataSetField("BH", *ds, FieldKind::Data, FieldType::String, 6);  // already there: nothing happens
    EXPECT_FALSE(ds->isActive());
    ds->events().onCalcFields = [](ClientDataSet& s) {
        s.fieldByName("cTotal")->setValue(s.fieldByName("SL")->asFloat() * 2);
    };
    ds->createDataSet();
    EXPECT_EQ(ds->fieldNames(), QStringList({"ID", "BH", "SL", "cTotal"}));
    EXPECT_EQ(ds->fieldByName("cTotal")->displayLabel(), "cTotal");
    add(*ds, 1, "A", 4);
    EXPECT_DOUBLE_EQ(ds->fieldByName("cTotal")->asFloat(), 8);
    ds->edit();
    EXPECT_THROW(ds->setValue("cTotal", 1), DataSetError);  // computed, not typed
    ds->setValue("SL", 5);
    EXPECT_DOUBLE_EQ(ds->fieldByName("cTotal")->asFloat(), 10);
    ds->cancel();
    EXPECT_DOUBLE_EQ(ds->fieldByName("cTotal")->asFloat(), 8);
}

TEST(LocalDataSet, ChangeLogAndCancelUpdates) {
    auto ds = localSet();
    add(*ds, 1, "A", 1);
    add(*ds, 2, "B", 2);
    ds->mergeChangeLog();
    EXPECT_EQ(ds->changeCount(), 0);
    ds->first();
    ds->edit();
    ds->setValue("BH", "X");
    ds->post();
    EXPECT_EQ(ds->updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(ds->fieldByName("BH")->oldValue().toString(), "A");
    ds->next();
    ds->deleteRecord();
    add(*ds, 3, "C", 3);
    EXPECT_EQ(ds->changeCount(), 3);

    const QJsonArray changes = ds->applyRequest(0).value("changes").toArray();
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].toObject().value("op").toString(), "update");
    EXPECT_EQ(changes[0].toObject().value("values").toObject().keys(), QStringList({"BH"}));
    EXPECT_EQ(changes[1].toObject().value("op").toString(), "delete");
    EXPECT_EQ(changes[2].toObject().value("op").toString(), "insert");

    ds->cancelUpdates();
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_EQ(column(*ds, "BH"), QStringList({"A", "B"}));
}

TEST(LocalDataSet, DataSourceSignalsAndDisabledControls) {
    auto ds = localSet();
    DataSource source(ds.get());
    int changed = 0, states = 0, records = 0;
    QObject::connect(&source, &DataSource::dataSetChanged, [&] { ++changed; });
    QObject::connect(&source, &DataSource::stateChanged, [&] { ++states; });
    QObject::connect(&source, &DataSource::recordChanged, [&](Field*) { ++records; });
    add(*ds, 1, "A", 1);
    EXPECT_GT(changed, 0);
    EXPECT_GE(states, 2);  // insert, browse
    EXPECT_GE(records, 3);

    ds->disableControls();
    changed = states = records = 0;
    for (int i = 2; i < 20; ++i) add(*ds, i, "x", i);
    EXPECT_EQ(changed + states + records, 0);
    ds->enableControls();
    EXPECT_EQ(changed, 1);

    ds.reset();
    EXPECT_EQ(source.dataSet(), nullptr);
}

// ---------------------------------------------------------------- against the server

class ServerDataSet : public DataFixture {};

TEST_F(ServerDataSet, PacketsAreFetchedOnDemandToTheEnd) {
    ClientDataSet* dq = data->Dq;
    dq->setCommandText("select * from DQ");
    dq->open();
    dq->disableControls();
    for (int id = 2; id <= 1000; ++id) {
        dq->append();
        dq->setValue("ID", id);
        dq->setValue("MC", QStringLiteral("地区%1").arg(id));
        dq->post();
    }
    dq->enableControls();
    ASSERT_EQ(dq->applyUpdates(0), 0);
    dq->close();

    dq->setCommandText("select * from DQ order by ID");
    dq->open();
    EXPECT_EQ(dq->recordCount(), 50);
    EXPECT_TRUE(dq->hasMoreRows());
    int rows = 0, lastId = 0;
    bool ordered = true;
    for (dq->first(); !dq->eof(); dq->next()) {
        ++rows;
        ordered = ordered && dq->fieldByName("ID")->asInteger() > lastId;
        lastId = dq->fieldByName("ID")->asInteger();
    }
    EXPECT_EQ(rows, 1000);
    EXPECT_TRUE(ordered);
    EXPECT_FALSE(dq->hasMoreRows());
    dq->close();

    dq->open();
    dq->last();
    EXPECT_EQ(dq->recordCount(), 1000);
    EXPECT_EQ(dq->fieldByName("ID")->asInteger(), 1000);
    dq->close();

    // the server forgets the cursor half-way (as after minutes without a fetch)
    dq->open();
    dq->setRecNo(120);
    data->cn->call("/v1/disconnect", {});
    QSet<int> ids;
    for (dq->first(); !dq->eof(); dq->next()) ids.insert(dq->fieldByName("ID")->asInteger());
    EXPECT_EQ(ids.size(), 1000);
    EXPECT_EQ(dq->recordCount(), 1000);
}

TEST_F(ServerDataSet, ApplyUpdatesRoundTrip) {
    ClientDataSet* kh = data->Kh;
    kh->setCommandText("select * from KH order by ID");
    kh->open();
    const int before = kh->recordCount();
    kh->append();
    kh->setValue("ID", 901);
    kh->setValue("BH", "K901");
    kh->setValue("MC", QStringLiteral("O'Brien 商行"));
    kh->setValue("XYED", 5000.5);
    kh->setValue("ZT", false);
    kh->post();
    kh->append();
    kh->setValue("ID", 902);
    kh->setValue("BH", "K902");
    kh->setValue("MC", QStringLiteral("待删"));
    kh->post();
    ASSERT_EQ(kh->applyUpdates(0), 0);
    EXPECT_EQ(kh->changeCount(), 0);

    ASSERT_TRUE(kh->locate("ID", {901}));
    kh->edit();
    kh->setValue("MC", QStringLiteral("新名称"));
    kh->post();
    ASSERT_TRUE(kh->locate("ID", {902}));
    kh->deleteRecord();
    kh->append();
    kh->setValue("ID", 903);
    kh->setValue("BH", "K903");
    kh->post();
    ASSERT_EQ(kh->applyUpdates(0), 0);
    kh->close();

    kh->open();
    kh->last();
    EXPECT_EQ(kh->recordCount(), before + 2);
    ASSERT_TRUE(kh->locate("ID", {901}));
    EXPECT_EQ(kh->fieldByName("MC")->asString(), QStringLiteral("新名称"));
    EXPECT_EQ(kh->fieldByName("BH")->asString(), "K901");
    EXPECT_DOUBLE_EQ(kh->fieldByName("XYED")->asFloat(), 5000.5);
    EXPECT_FALSE(kh->locate("ID", {902}));
    EXPECT_TRUE(kh->locate("ID", {903}));
}

TEST_F(ServerDataSet, RefusedChangeLeavesTheChangeLogIntact) {
    ClientDataSet* dq = data->Dq;
    dq->setCommandText("select * from DQ");
    dq->open();
    ASSERT_TRUE(dq->locate("ID", {1}));
    dq->edit();
    dq->setValue("MC", QStringLiteral("改名"));
    dq->post();
    dq->append();
    dq->setValue("ID", 77);
    dq->setValue("MC", QStringLiteral("新地区"));
    dq->post();

    // another till deletes the row being edited
    auto other = secondClient();
    other->execute("pTmp", "delete from DQ where ID = 1");

    EXPECT_EQ(dq->applyUpdates(0), 1);
    EXPECT_EQ(dq->changeCount(), 2);
    EXPECT_FALSE(SqlHasRecord("select * from DQ where ID = 77"));  // nothing stored

    // without a limit the good change is stored and only the bad one stays
    EXPECT_EQ(dq->applyUpdates(-1), 1);
    EXPECT_EQ(dq->changeCount(), 1);
    EXPECT_TRUE(SqlHasRecord("select * from DQ where ID = 77"));
    ASSERT_TRUE(dq->locate("ID", {1}));
    EXPECT_EQ(dq->updateStatus(), UpdateStatus::Modified);
}

TEST_F(ServerDataSet, TextLongerThanTheColumnIsRefusedBeforeTheServer) {
    ClientDataSet* hp = data->Hp;
    hp->setCommandText("select * from HP");
    hp->open();
    ASSERT_FALSE(hp->isEmpty());
    EXPECT_EQ(hp->fieldByName("BH")->size(), 20);
    EXPECT_EQ(hp->fieldByName("GG")->size(), 50);
    const QString oldCode = hp->fieldByName("BH")->asString();
    hp->edit();
    EXPECT_THROW(hp->setValue("BH", QString(21, 'X')), DataSetError);
    EXPECT_EQ(hp->fieldByName("BH")->asString(), oldCode);
    EXPECT_THROW(hp->setValue("GG", QString(51, QChar(0x89C4))), DataSetError);
    hp->setValue("GG", QString(50, QChar(0x89C4)));
    hp->post();
    EXPECT_EQ(hp->applyUpdates(0), 0);
}

TEST_F(ServerDataSet, RepeatedColumnNamesAreMadeUnique) {
    data->Tmp->setCommandText("select ID as Tmp, MC as Tmp, MC as Tmp from DQ");
    data->Tmp->open();
    EXPECT_EQ(data->Tmp->fieldNames(), QStringList({"Tmp", "Tmp_1", "Tmp_2"}));
}

TEST_F(ServerDataSet, ServerErrorsCarryTheServersMessage) {
    data->Tmp->setCommandText("select * from NoSuchTable");
    try {
        data->Tmp->open();
        FAIL() << "opened a missing table";
    } catch (const ServerError& e) {
        EXPECT_GE(e.status(), 400);
        EXPECT_TRUE(e.message().contains("NoSuchTable", Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_FALSE(data->Tmp->isActive());
    EXPECT_NO_THROW(ExecSql("update NoSuchTable set X = 1"));  // swallowed
}

TEST_F(ServerDataSet, LinesAndHeaderAreStoredTogetherOrNotAtAll) {
    ClientDataSet* head = data->Cgshzb;
    ClientDataSet* lines = data->Cgsh;
    head->setCommandText("select * from CGSHZB where 1=0");
    lines->setCommandText("select * from CGSH where 1=0");
    head->open();
    lines->open();
    auto fill = [&](int id) {
        head->append();
        head->setValue("ID", id);
        head->setValue("DJBH", QStringLiteral("CS%1").arg(id));
        head->setValue("uFlag", 0);
        head->post();
        for (int hh = 1; hh <= 3; ++hh) {
            lines->append();
            lines->setValue("ZBID", id);
            lines->setValue("HH", hh);
            lines->setValue("HPID", 1);
            lines->setValue("SL", hh);
        }
        lines->post();
    };
    fill(2008050001);

    // the posting statement fails: neither lines nor header are stored
    UpdateBatch failing(*data->cn);
    failing.apply(*lines);
    failing.apply(*head);
    failing.execute("pTmp", "insert into NoSuchTable(X) values (1)");
    EXPECT_THROW(failing.run(), ServerError);
    EXPECT_FALSE(SqlHasRecord("select * from CGSH where ZBID = 2008050001"));
    EXPECT_FALSE(SqlHasRecord("select * from CGSHZB where ID = 2008050001"));
    EXPECT_EQ(lines->changeCount(), 3);
    EXPECT_EQ(head->changeCount(), 1);

    UpdateBatch batch(*data->cn);
    batch.apply(*lines);
    batch.apply(*head);
    batch.execute("pTmp", "update CGSHZB set uFlag = 1 where ID = 2008050001");
    batch.run();
    EXPECT_EQ(lines->changeCount(), 0);
    EXPECT_EQ(head->changeCount(), 0);
    EXPECT_EQ(GetSqlValue("select count(*) from CGSH where ZBID = 2008050001").toInt(), 3);
    EXPECT_EQ(GetSqlValue("select uFlag from CGSHZB where ID = 2008050001").toInt(), 1);
}

TEST_F(ServerDataSet, RefreshAfterAServerFilterStaysOnTheRecord) {
    ExecSql("insert into CK(MC, XH, ID, F1) values ('二号仓', 2, 2, 1)");
    ExecSql("insert into CK(MC, XH, ID, F1) values ('三号仓', 3, 3, 1)");
    ClientDataSet* ck = data->Ck;
    ck->open();
    const int all = ck->recordCount();
    ASSERT_GE(all, 3);
    ASSERT_TRUE(ck->locate("ID", {3}));

    data->cn->setFilter("Ck", "ID >= 2");
    ck->refresh();
    EXPECT_EQ(ck->recordCount(), 2);
    EXPECT_EQ(ck->fieldByName("ID")->asInteger(), 3);

    ck->edit();
    ck->setValue("MC", QStringLiteral("改"));
    ck->post();
    EXPECT_THROW(ck->refresh(), DataSetError);  // changes first
    ck->cancelUpdates();

    data->cn->setFilter("Ck", "");
    ck->refresh();
    EXPECT_EQ(ck->recordCount(), all);
    EXPECT_EQ(ck->fieldByName("ID")->asInteger(), 3);

    // insert puts the new record before the current one
    ck->first();
    ck->next();
    ck->insert();
    ck->setValue("ID", 9);
    ck->setValue("MC", QStringLiteral("九号仓"));
    ck->post();
    EXPECT_EQ(ck->recNo(), 2);
    ck->next();
    EXPECT_NE(ck->fieldByName("ID")->asInteger(), 9);
    EXPECT_EQ(ck->applyUpdates(0), 0);
    EXPECT_TRUE(SqlHasRecord("select * from CK where ID = 9"));
}

// A walk over every row that fails part-way gives the user back the row they
// stood on, with the views on again and the half-changed row not posted.
TEST(RowWalk, FailedWalkLeavesTheSetAsItWas) {
    auto ds = localSet();
    for (int i = 1; i <= 4; ++i) add(*ds, i, QStringLiteral("A%1").arg(i), i);
    ds->setRecNo(3);
    try {
        RowWalk walk(*ds);
        for (ds->first(); !ds->eof(); ds->next()) {
            ds->edit();
            ds->setValue(QStringLiteral("SL"), 100);
            if (ds->recNo() == 2) throw DataSetError(QStringLiteral("中途失败"));
            ds->post();
        }
        FAIL() << "the walk should have failed";
    } catch (const DataSetError&) {
    }
    EXPECT_FALSE(ds->controlsDisabled());
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(column(*ds, QStringLiteral("SL")), (QStringList{QStringLiteral("100"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}
