/*
 * Keeps a query's rows on the client: it opens a server provider, takes the first packet of rows
 * and fetches further packets as the cursor moves. Every fetched row sits in d->rows, and the rows
 * shown, filtered and sorted, in d->view, both holding the same row objects. The current row is
 * edited through a buffer that post copies back. Posted edits, inserts and deletes stay in a
 * change log ordered by each row's first change until applyUpdates sends them and
 * commitApplyAnswer settles each one by the server's answer. Attached data sources hear of every
 * change unless controls are disabled, and calculated fields and filters run through event
 * handlers that read and write the row in the context slot.
 */
#include "ClientDataSet.h"

#include "DataSetErrors.h"
#include "DataSource.h"
#include "JsonValues.h"
#include "TextOrder.h"

#include "net/ServerConnection.h"
#include "net/ServerError.h"

#include "ProtocolApply.h"
#include "ProtocolOpen.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace platform {

// One record, shared by the fetched rows, the view and any bookmark, so a change made through one
// is seen through all; values and original run in field order.
struct ClientDataSet::Row {
    QVector<QVariant> values;    // every field, calculated ones included
    QVector<QVariant> original;  // data fields as loaded or last applied
    UpdateStatus status = UpdateStatus::Unmodified;
    bool deleted = false;  // deleted locally, waiting in the change log
    quint64 seq = 0;       // order of the first change
};

// cur indexes the view, not the rows; rows keep fetch and insert order while the view is rebuilt
// from them.
struct ClientDataSet::Impl {
    std::vector<Bookmark> rows;   // every fetched row (deleted ones stay until applied)
    std::vector<Bookmark> view;   // rows shown: not deleted, filter passed, index order
    int cur = -1;                 // current view position
    // Present only in Edit or Insert; reads go to it before the current row, and post copies it
    // back into that row.
    std::unique_ptr<Row> buffer;  // edit or insert buffer of the current row
    QString cursorId;             // server cursor with further packets
    // Counter for Row::seq: each row's first change takes the next number, which fixes the order
    // changes are sent in.
    quint64 seq = 0;
    // Set by ContextGuard while OnCalcFields or OnFilterRecord runs, so field reads and writes go
    // to that row instead of the current one.
    Row* context = nullptr;      // row being calculated or filtered
    QHash<QString, int> byName;  // upper-case name -> field index
    // Position i holds the field index of the answer's i-th column; appendRows reads cells through
    // it, so cells beyond it are dropped.
    QVector<int> columnToField;  // server column -> field index
    bool loading = false;        // rows of a new open: views are told at the end
    // Counted before the filter, so a lost cursor can be replaced by running the query again and
    // skipping that many rows.
    int serverRows = 0;          // rows received from the server since the open
};

namespace {

// Points the context slot at a row for one handler call and puts the previous row back on leaving,
// also when the handler throws, so nested uses restore the outer row.
struct ContextGuard {
    ClientDataSet::Row*& slot;
    ClientDataSet::Row* previous;
    ContextGuard(ClientDataSet::Row*& s, ClientDataSet::Row* row) : slot(s), previous(s) { slot = row; }
    ~ContextGuard() { slot = previous; }
};

// Splits a field list on semicolons and trims each name: "A; B;;C" gives A, B and C.
QStringList splitNames(const QString& names) {
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// An invalid or null value and empty text count as missing; zero and false do not.
bool isEmptyValue(const QVariant& v) {
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// Orders two values for the index sort: nulls before everything, then by the type of a; types
// without their own case compare as doubles, so integers and floats sort by value.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::QString: return shopdesk::compareText(a.toString(), b.toString(), caseInsensitive);
    case QMetaType::QDate: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case QMetaType::QByteArray:
        return a.toByteArray() < b.toByteArray() ? -1 : (b.toByteArray() < a.toByteArray() ? 1 : 0);
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

QString notInEditMessage() { return QStringLiteral("数据集不在编辑或插入状态"); }

}  // namespace

// ---------------------------------------------------------------- construction

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

// The source list is copied because a slot reacting to dataSetChanged may detach a source; each
// source forgets this data set before it is told, so its slots see it already unattached.
ClientDataSet::~ClientDataSet() {
    const auto sources = m_sources;
    for (const QPointer<DataSource>& s : sources) {
        if (!s) continue;
        s->m_dataSet = nullptr;
        emit s->dataSetChanged();
    }
}

void ClientDataSet::attachSource(DataSource* source) {
    if (!m_sources.contains(source)) m_sources.append(source);
}

void ClientDataSet::detachSource(DataSource* source) { m_sources.removeAll(source); }

// Sources destroyed since attaching are left out, since their guarded pointers have turned null.
QList<DataSource*> ClientDataSet::dataSources() const {
    QList<DataSource*> out;
    for (const auto& s : m_sources)
        if (s) out << s.data();
    return out;
}

// ---------------------------------------------------------------- notifications

#define SHOPDESK_NOTIFY(call)                         \
    do {                                              \
        if (m_disableCount > 0) break;                \
        const auto sources = m_sources;               \
        for (const QPointer<DataSource>& s : sources) \
            if (s && s->isEnabled()) emit s->call;    \
    } while (0)

// Every notification goes only to enabled sources and is dropped while controls are disabled; the
// source list is copied so a slot that attaches or detaches a source does not disturb the loop.
void ClientDataSet::notifyDataSetChanged() { SHOPDESK_NOTIFY(dataSetChanged()); }
void ClientDataSet::notifyScrolled() { SHOPDESK_NOTIFY(scrolled()); }
void ClientDataSet::notifyRecordChanged(Field* field) { SHOPDESK_NOTIFY(recordChanged(field)); }
void ClientDataSet::notifyStateChanged() { SHOPDESK_NOTIFY(stateChanged()); }
void ClientDataSet::notifyRowsAppended(int first, int last) { SHOPDESK_NOTIFY(rowsAppended(first, last)); }

#undef SHOPDESK_NOTIFY

// Calls nest: each must be matched by enableControls, and nothing is notified until the count is
// back at zero.
void ClientDataSet::disableControls() { ++m_disableCount; }

// An extra call at zero is ignored; the last matching call sends a full change, state and scroll
// notice, because notices dropped in between are not replayed.
void ClientDataSet::enableControls() {
    if (m_disableCount == 0) return;
    if (--m_disableCount == 0) {
        notifyDataSetChanged();
        notifyStateChanged();
        notifyScrolled();
    }
}

// Notifies only on a real change; several methods assign m_state directly and send their notices
// later themselves.
void ClientDataSet::setState(DataSetState s) {
    if (m_state == s) return;
    m_state = s;
    notifyStateChanged();
}

// ---------------------------------------------------------------- fields

void ClientDataSet::addFieldDef(const FieldDef& def) {
    for (FieldDef& existing : m_fieldDefs) {
        if (existing.name.compare(def.name, Qt::CaseInsensitive) == 0) {
            existing = def;
            return;
        }
    }
    m_fieldDefs.append(def);
}

void ClientDataSet::clearFieldDefs() { m_fieldDefs.clear(); }

FieldDef* ClientDataSet::findFieldDef(const QString& name) {
    for (FieldDef& def : m_fieldDefs)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0) return &def;
    return nullptr;
}

Field* ClientDataSet::field(int index) const {
    if (index < 0 || index >= int(m_fields.size())) return nullptr;
    return m_fields[size_t(index)].get();
}

// Case-insensitive, since byName is keyed by the upper-cased name; null when buildFields made no
// such field.
Field* ClientDataSet::findField(const QString& name) const {
    const auto it = d->byName.constFind(name.toUpper());
    return it == d->byName.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

// Same lookup, but a missing name throws DataSetError naming the data set and the field.
Field* ClientDataSet::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f) throw DataSetError(QStringLiteral("%1: 字段 '%2' 不存在").arg(objectName(), name));
    return f;
}

QStringList ClientDataSet::fieldNames() const {
    QStringList out;
    for (const auto& f : m_fields) out << f->fieldName();
    return out;
}

// Builds the field list from the server's column definitions (or, without
// them, from the declared fields). Field objects of names that remain are kept.
void ClientDataSet::buildFields(const shopdesk::protocol::OpenAnswer* answer) {
    // Field objects move out first; takeOld pulls back each one whose name comes again, so
    // pointers held to it stay usable across a reopen, and those left in old are destroyed when it
    // goes out of scope.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    d->byName.clear();
    d->columnToField.clear();

    auto takeOld = [&old](const QString& name) -> std::unique_ptr<Field> {
        for (auto& f : old)
            if (f && f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return std::move(f);
        return nullptr;
    };
    // A declared def supplies the settings; for a new field the server only fills a type or size
    // the declaration left Unknown or zero, and a kept field takes them from the server unless
    // declared.
    auto add = [&](FieldDef def, const QString& table, const QString& column, bool fromServer) {
        const FieldDef* declared = nullptr;
        for (const FieldDef& fd : m_fieldDefs)
            if (fd.name.compare(def.name, Qt::CaseInsensitive) == 0) declared = &fd;
        std::unique_ptr<Field> f = takeOld(def.name);
        const int index = int(m_fields.size());
        if (!f) {
            FieldDef merged = declared ? *declared : def;
            if (declared) {
                merged.name = def.name;
                if (fromServer && merged.type == FieldType::Unknown) merged.type = def.type;
                if (fromServer && merged.size == 0) merged.size = def.size;
            }
            f = std::make_unique<Field>(this, merged, index);
        } else {
            // A kept field may land at another position, so its index is set before byName records
            // it.
            f->m_index = index;
            if (fromServer && (!declared || declared->type == FieldType::Unknown)) f->m_def.type = def.type;
            if (fromServer && (!declared || declared->size == 0)) f->m_def.size = def.size;
        }
        f->m_originTable = table;
        f->m_originColumn = column;
        d->byName.insert(f->fieldName().toUpper(), index);
        m_fields.push_back(std::move(f));
        return index;
    };

    if (answer) {
        for (const shopdesk::protocol::ColumnDescription& c : answer->fields) {
            FieldDef def;
            def.name = c.name;
            // Duplicate column names get a suffix: a second "JE" becomes "JE_1", or "JE_2" when
            // "JE_1" is taken already.
            for (int n = 1; d->byName.contains(def.name.toUpper()); ++n)
                def.name = c.name + QLatin1Char('_') + QString::number(n);
            def.type = fieldTypeFromName(c.type);
            def.size = c.size;
            d->columnToField.append(add(def, c.table, c.column, true));
        }
    }
    // Declared fields the answer did not bring (calculated ones, or a data set
    // created locally) come after the server's columns.
    // A declared data column the query does not return is left out (it only
    // carries settings for queries that have it).
    for (const FieldDef& def : m_fieldDefs) {
        if (d->byName.contains(def.name.toUpper())) continue;
        // Without an answer, as in createDataSet, every declared field is added, data fields
        // included.
        if (answer && def.kind == FieldKind::Data) continue;
        add(def, QString(), QString(), false);
    }
}

// ---------------------------------------------------------------- open / close

void ClientDataSet::checkActive() const {
    if (m_state == DataSetState::Inactive) throw DataSetError(QStringLiteral("%1: 数据集没有打开").arg(objectName()));
}

// Only the data set's own flag is checked here; a field's read-only flag is checked when a value
// is set.
void ClientDataSet::checkEditable() const {
    if (m_readOnly) throw DataSetError(QStringLiteral("%1: 数据集是只读的").arg(objectName()));
}

// An open set is left as it is, so opening again does not reread; events run beforeOpen, the load,
// afterOpen, then afterScroll only when a row is shown.
void ClientDataSet::open() {
    if (isActive()) return;
    if (m_events.beforeOpen) m_events.beforeOpen(*this);
    openInternal(false);
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    if (m_events.afterOpen) m_events.afterOpen(*this);
    if (m_events.afterScroll && !d->view.empty()) m_events.afterScroll(*this);
    notifyScrolled();
}

// Opens an empty local set with no server: closes first, builds fields from the declared defs
// alone and starts in Browse with no cursor, so rows come from append or insert.
void ClientDataSet::createDataSet() {
    close();
    if (m_events.beforeOpen) m_events.beforeOpen(*this);
    d->rows.clear();
    d->view.clear();
    d->cursorId.clear();
    buildFields(nullptr);
    d->cur = -1;
    m_bof = m_eof = true;
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    if (m_events.afterOpen) m_events.afterOpen(*this);
}

// Asks the provider for the first packet and builds the fields and rows.
void ClientDataSet::openInternal(bool /*keepFields*/) {
    // Both checks come before anything is cleared, so a set without connection or provider keeps
    // its rows.
    if (!m_connection) throw DataSetError(QStringLiteral("%1: 没有连接服务器").arg(objectName()));
    if (m_providerName.isEmpty()) throw DataSetError(QStringLiteral("%1: 没有指定提供者").arg(objectName()));
    // Further packets of the earlier open belong to the old query; a failure to close that cursor
    // is ignored.
    if (!d->cursorId.isEmpty()) {  // a refresh before the last packet came
        try {
            m_connection->closeCursor(d->cursorId);
        } catch (const std::exception&) {}
        d->cursorId.clear();
    }
    shopdesk::protocol::OpenAnswer answer;
    const auto request = [this, &answer] {
        answer = m_connection->openProvider(m_providerName, m_commandText, m_packetRecords);
    };
    // A runner is handed the request and must have run it when it returns, because the answer is
    // read right after.
    if (m_openRunner)
        m_openRunner(request);
    else
        request();

    // Old rows go only after the request succeeded, so an open that throws leaves the earlier rows
    // in place.
    d->rows.clear();
    d->view.clear();
    d->buffer.reset();
    d->cur = -1;
    m_recordModified = false;
    buildFields(&answer);
    d->cursorId = answer.cursor;
    // While loading, appendRows sends no rowsAppended notice; the view is rebuilt once at the end.
    d->loading = true;
    try {
        d->serverRows = int(answer.rows.size());
        appendRows(answer.rows);
        // A sorted view needs every row, so with an index all packets are fetched now.
        if (!m_indexFieldNames.isEmpty() || !m_indexName.isEmpty()) {
            while (fetchPacket()) {}
        }
    } catch (...) {
        // Reset before the error goes on, so later fetches notify views again.
        d->loading = false;
        throw;
    }
    d->loading = false;
    rebuildView();
    d->cur = d->view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = d->view.empty();
}

// Field objects stay; rows, the edit buffer and the cursor go, and pending changes are dropped
// without being sent.
void ClientDataSet::close() {
    if (!isActive()) return;
    if (m_events.beforeClose) m_events.beforeClose(*this);
    d->buffer.reset();
    m_recordModified = false;
    if (!d->cursorId.isEmpty() && m_connection) {
        try {
            m_connection->closeCursor(d->cursorId);
        } catch (const std::exception&) {
            // the server drops idle cursors by itself
        }
    }
    d->cursorId.clear();
    d->rows.clear();
    d->view.clear();
    d->cur = -1;
    m_bof = m_eof = true;
    setState(DataSetState::Inactive);
    notifyDataSetChanged();
    if (m_events.afterClose) m_events.afterClose(*this);
}

int ClientDataSet::execute() {
    if (!m_connection) throw DataSetError(QStringLiteral("%1: 没有连接服务器").arg(objectName()));
    // Without a provider name the command runs under "pTmp"; the server's count comes back as is.
    const QString provider = m_providerName.isEmpty() ? QStringLiteral("pTmp") : m_providerName;
    return m_connection->execute(provider, m_commandText);
}

void ClientDataSet::refresh() {
    checkActive();
    checkBrowseMode();
    // Runs after posting an open edit; any pending change refuses the refresh, since the reread
    // would drop it.
    if (changeCount() > 0) throw DataSetError(QStringLiteral("%1: 刷新前必须先保存或取消修改").arg(objectName()));
    if (m_events.beforeRefresh) m_events.beforeRefresh(*this);
    // The position is kept by the ID field's value when the set has such a field, else by record
    // number.
    const int oldRecNo = recNo();
    QVariant key;
    Field* id = findField(QStringLiteral("ID"));
    if (id && currentRow()) key = currentRow()->values[id->index()];
    // A local set has nothing to reread and only reapplies filter and order.
    if (m_providerName.isEmpty()) {
        rebuildView();
    } else {
        openInternal(true);
    }
    bool placed = false;
    if (id && key.isValid() && !key.isNull()) {
        for (size_t i = 0; i < d->view.size(); ++i) {
            if (sameValue(d->view[i]->values[id->index()], key)) {
                d->cur = int(i);
                placed = true;
                break;
            }
        }
    }
    // Fallback by position: on record 5 with 3 rows now shown, clamp(4, 0, 2) puts the cursor on
    // record 3.
    if (!placed && !d->view.empty()) d->cur = std::clamp(oldRecNo - 1, 0, int(d->view.size()) - 1);
    m_bof = d->cur <= 0;
    m_eof = d->view.empty();
    notifyDataSetChanged();
    if (m_events.afterRefresh) m_events.afterRefresh(*this);
    notifyScrolled();
}

// ---------------------------------------------------------------- rows and packets

void ClientDataSet::appendRows(const QJsonArray& rows) {
    // Rows come as arrays of cells in answer column order; fields the answer does not fill stay
    // invalid.
    const int n = int(m_fields.size());
    // Without an index rows go straight to the end of the view, filtered; with one the caller
    // rebuilds and sorts the view afterwards.
    const bool viewDirect = m_indexFieldNames.isEmpty() && m_indexName.isEmpty();
    const int firstView = int(d->view.size());
    for (const QJsonValue& r : rows) {
        const QJsonArray cells = r.toArray();
        auto row = std::make_shared<Row>();
        row->values.resize(n);
        for (int c = 0; c < cells.size() && c < d->columnToField.size(); ++c) {
            const int fi = d->columnToField[c];
            Field* field = m_fields[size_t(fi)].get();
            const FieldType type = field->dataType();
            // An integer column that receives a fraction, say 2.5, becomes a float field for this
            // row and later ones.
            if ((type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::LargeInt) &&
                cells[c].isDouble() && cells[c].toDouble() != std::floor(cells[c].toDouble()))
                field->promoteToFloat();  // the values before stay as they are: whole numbers
            // Converted after a possible promotion, so 2.5 is kept and not cut to 2.
            row->values[fi] = valueFromJson(cells[c], field->dataType());
        }
        row->original = row->values;
        calculate(*row);
        d->rows.push_back(row);
        if (!viewDirect) continue;
        bool show = true;
        if (m_filtered && m_events.onFilterRecord) {
            ContextGuard guard(d->context, row.get());
            show = m_events.onFilterRecord(*this);
        }
        if (show) d->view.push_back(row);
    }
    // Views hear of new rows by view position, only while the set is open and past its first load.
    if (viewDirect && isActive() && !d->loading && int(d->view.size()) > firstView)
        notifyRowsAppended(firstView, int(d->view.size()) - 1);
}

// Returns true while rows came or the cursor remains, so a loop over it ends once a packet brings
// nothing and the cursor is spent.
bool ClientDataSet::fetchPacket() {
    if (d->cursorId.isEmpty() || !m_connection) return false;
    // A packet size of zero or less asks for a million rows at once.
    const int count = m_packetRecords > 0 ? m_packetRecords : 1000000;
    QJsonArray rows;
    bool eof = true;
    try {
        const shopdesk::protocol::FetchAnswer answer = m_connection->fetch(d->cursorId, count);
        rows = answer.rows;
        eof = answer.eof;
        if (eof) d->cursorId.clear();
    } catch (const ServerError& e) {
        if (e.code() != shopdesk::protocol::ErrorCode::NotFound) throw;
        // The server dropped the cursor (idle for minutes, or the session was
        // lost): run the query again and skip the rows already here.
        const shopdesk::protocol::OpenAnswer answer =
            m_connection->openProvider(m_providerName, m_commandText, d->serverRows + count);
        d->cursorId = answer.cursor;
        const QJsonArray& all = answer.rows;
        for (int i = d->serverRows; i < all.size(); ++i) rows.append(all[i]);
    }
    d->serverRows += int(rows.size());
    appendRows(rows);
    return !rows.isEmpty() || !d->cursorId.isEmpty();
}

bool ClientDataSet::hasMoreRows() const { return !d->cursorId.isEmpty(); }

// Returns how many rows the view gained, which with a filter can be zero though rows came.
int ClientDataSet::fetchMore() {
    const int before = int(d->view.size());
    if (!fetchPacket()) return 0;
    if (!m_indexFieldNames.isEmpty() || !m_indexName.isEmpty()) rebuildView();
    // Once the view grew past its old end the cursor can move on again.
    if (m_eof && int(d->view.size()) > before) m_eof = false;
    return int(d->view.size()) - before;
}

void ClientDataSet::fetchAll() {
    if (d->cursorId.isEmpty()) return;
    while (fetchPacket()) {}
    // Unindexed rows were announced as they came; an indexed view is sorted and announced once as
    // a whole.
    if (!m_indexFieldNames.isEmpty() || !m_indexName.isEmpty()) {
        rebuildView();
        notifyDataSetChanged();
    }
}

// Calculated values are cleared first, so a handler that skips a field leaves it empty instead of
// an old value; OnCalcFields runs with the context on this row.
void ClientDataSet::calculate(Row& row) {
    bool any = false;
    for (const auto& f : m_fields)
        if (f->isCalculated()) {
            row.values[f->index()] = QVariant();
            any = true;
        }
    if (!any || !m_events.onCalcFields) return;
    ContextGuard guard(d->context, &row);
    m_events.onCalcFields(*this);
}

// Reruns calculations over every fetched row, deleted ones included, and the edit buffer.
void ClientDataSet::recalculate() {
    for (const Bookmark& row : d->rows) calculate(*row);
    if (d->buffer) calculate(*d->buffer);
    notifyDataSetChanged();
}

// Rebuilds the view from the rows: deleted rows out, filter, index order.
// The current row stays current when it is still shown.
void ClientDataSet::rebuildView() {
    // The current row is remembered as an object, since its position changes with filter and
    // order.
    Row* current = currentRow();
    d->view.clear();
    for (const Bookmark& row : d->rows) {
        if (row->deleted) continue;
        if (m_filtered && m_events.onFilterRecord) {
            ContextGuard guard(d->context, row.get());
            if (!m_events.onFilterRecord(*this)) continue;
        }
        d->view.push_back(row);
    }
    QStringList names;
    QStringList desc;
    bool caseInsensitive = false;
    // IndexFieldNames wins over IndexName and sorts every field ascending and case-sensitive.
    if (!m_indexFieldNames.isEmpty()) {
        names = splitNames(m_indexFieldNames);
    } else if (!m_indexName.isEmpty()) {
        // The named index gives the fields, which of them sort descending and whether text ignores
        // case.
        for (const IndexDef& ix : m_indexDefs) {
            if (ix.name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
                names = splitNames(ix.fields);
                desc = splitNames(ix.descFields);
                caseInsensitive = ix.caseInsensitive;
            }
        }
    }
    if (!names.isEmpty()) {
        struct Key {
            int field;
            bool descending;
        };
        std::vector<Key> keys;
        for (const QString& n : names) {
            // A name of no field throws DataSetError.
            Field* f = fieldByName(n);
            bool dsc = false;
            for (const QString& x : desc) dsc = dsc || x.compare(n, Qt::CaseInsensitive) == 0;
            keys.push_back({f->index(), dsc});
        }
        // Stable sort keeps rows with equal keys in fetch order; the first key that differs
        // decides, reversed for descending fields.
        std::stable_sort(d->view.begin(), d->view.end(), [&](const Bookmark& a, const Bookmark& b) {
            for (const Key& k : keys) {
                const int c = compareValues(a->values[k.field], b->values[k.field], caseInsensitive);
                if (c != 0) return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    d->cur = -1;
    for (size_t i = 0; i < d->view.size(); ++i)
        if (d->view[i].get() == current) d->cur = int(i);
    // When the current row is no longer shown the cursor falls back to the first row.
    if (d->cur < 0 && !d->view.empty()) d->cur = 0;
    if (d->view.empty()) m_bof = m_eof = true;
}

ClientDataSet::Row* ClientDataSet::currentRow() const {
    if (d->cur < 0 || d->cur >= int(d->view.size())) return nullptr;
    return d->view[size_t(d->cur)].get();
}

// ---------------------------------------------------------------- values

QVariant ClientDataSet::currentValue(int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= int(m_fields.size())) return {};
    if (d->context) return d->context->values.value(fieldIndex);
    if (d->buffer) return d->buffer->values.value(fieldIndex);
    const Row* row = currentRow();
    return row ? row->values.value(fieldIndex) : QVariant();
}

// A row being inserted has no old value.
QVariant ClientDataSet::currentOldValue(int fieldIndex) const {
    const Row* row = d->context ? d->context : currentRow();
    if (!row || m_state == DataSetState::Insert) return {};
    return row->original.value(fieldIndex);
}

void ClientDataSet::setCurrentValue(Field* field, const QVariant& value) {
    const int i = field->index();
    // Inside a context the value is only converted and stored: no validation, no onChange and no
    // notice.
    if (d->context) {
        // inside OnCalcFields only calculated fields are written
        if (!field->isCalculated())
            throw DataSetError(QStringLiteral("计算字段事件中不能修改字段 '%1'").arg(field->fieldName()));
        d->context->values[i] = field->convert(value);
        return;
    }
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("%1: %2").arg(objectName(), notInEditMessage()));
    if (field->isCalculated()) throw DataSetError(QStringLiteral("计算字段 '%1' 不能修改").arg(field->displayLabel()));
    if (field->isReadOnly()) throw DataSetError(QStringLiteral("字段 '%1' 不能修改").arg(field->displayLabel()));
    // onValidate sees the converted value and can throw to refuse it before the buffer changes;
    // calculated fields are redone next, so onChange and the views see them current.
    const QVariant converted = field->convert(value);
    if (field->onValidate) field->onValidate(*field, converted);
    d->buffer->values[i] = converted;
    m_recordModified = true;
    calculate(*d->buffer);
    if (field->onChange) field->onChange(*field);
    notifyRecordChanged(field);
}

QVariant ClientDataSet::valueAt(int row, int fieldIndex) const {
    if (row < 0 || row >= int(d->view.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size())) return {};
    // The current row shows the edit buffer, so a grid displays unposted edits.
    if (row == d->cur && d->buffer) return d->buffer->values.value(fieldIndex);
    return d->view[size_t(row)]->values.value(fieldIndex);
}

QString ClientDataSet::displayTextAt(int row, int fieldIndex) const {
    const Field* f = field(fieldIndex);
    return f ? f->textFor(valueAt(row, fieldIndex), true) : QString();
}

// ---------------------------------------------------------------- cursor

bool ClientDataSet::isEmpty() const { return d->view.empty(); }

int ClientDataSet::recordCount() const { return int(d->view.size()); }

// One-based; 0 when no row is current.
int ClientDataSet::recNo() const { return d->cur < 0 ? 0 : d->cur + 1; }

void ClientDataSet::doScrollTo(int index) {
    // Moving to the current position fires no scroll events.
    if (index == d->cur) return;
    if (m_events.beforeScroll) m_events.beforeScroll(*this);
    d->cur = index;
    if (m_events.afterScroll) m_events.afterScroll(*this);
    notifyScrolled();
}

void ClientDataSet::first() {
    checkActive();
    checkBrowseMode();
    // Goes to the first fetched row without fetching.
    if (!d->view.empty()) doScrollTo(0);
    m_bof = true;
    m_eof = d->view.empty();
}

void ClientDataSet::last() {
    checkActive();
    checkBrowseMode();
    // Everything is fetched first so the last row is the last of the result, not of the packets so
    // far.
    fetchAll();
    if (!d->view.empty()) doScrollTo(int(d->view.size()) - 1);
    m_eof = true;
    m_bof = d->view.empty();
}

void ClientDataSet::next() {
    checkActive();
    checkBrowseMode();
    if (d->cur + 1 >= int(d->view.size())) {
        // At the end of the view packets are fetched until one shows a row or the cursor is spent;
        // a filter can make a packet add nothing.
        while (d->cur + 1 >= int(d->view.size()) && hasMoreRows())
            if (fetchMore() == 0 && !hasMoreRows()) break;
    }
    if (d->cur + 1 < int(d->view.size())) {
        doScrollTo(d->cur + 1);
        m_bof = false;
        m_eof = false;
    } else {
        // At the end the cursor stays put and only m_eof is set.
        m_eof = true;
    }
}

void ClientDataSet::prior() {
    checkActive();
    checkBrowseMode();
    if (d->cur > 0) {
        doScrollTo(d->cur - 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void ClientDataSet::moveBy(int distance) {
    // One row at a time, so scroll events fire for each step, stopping early at either end.
    for (; distance > 0 && !m_eof; --distance) next();
    for (; distance < 0 && !m_bof; ++distance) prior();
}

void ClientDataSet::setRecNo(int n) {
    checkActive();
    checkBrowseMode();
    // Fetches until record n exists; a number still out of range is ignored and the cursor stays.
    while (n > int(d->view.size()) && hasMoreRows())
        if (fetchMore() == 0 && !hasMoreRows()) break;
    if (n < 1 || n > int(d->view.size())) return;
    doScrollTo(n - 1);
    m_bof = m_eof = false;
}

bool ClientDataSet::locate(const QString& fieldNames, const QVariantList& values, int options) {
    checkActive();
    checkBrowseMode();
    const QStringList names = splitNames(fieldNames);
    std::vector<Field*> fields;
    for (const QString& n : names) fields.push_back(fieldByName(n));
    // The whole result is searched, and the first match in view order wins.
    fetchAll();
    const bool ci = options & LocateCaseInsensitive;
    const bool partial = options & LocatePartialKey;
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // the searched values in the fields' types; a value no field value can equal finds nothing
    std::vector<QVariant> wants;
    for (size_t k = 0; k < fields.size(); ++k) {
        // Values missing from the list count as null.
        const QVariant want = k < size_t(values.size()) ? values[int(k)] : QVariant();
        // Text fields compare as text, so null and "" match each other.
        if (fields[k]->isText()) {
            wants.push_back(want.toString());
            continue;
        }
        try {
            wants.push_back(fields[k]->convert(want));
        } catch (const DataSetError&) {
            // Returns before any row is compared, leaving the cursor where it was.
            return false;
        }
    }
    for (size_t r = 0; r < d->view.size(); ++r) {
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const QVariant& have = d->view[r]->values[fields[k]->index()];
            if (fields[k]->isText()) {
                // null and empty text are the same for a search
                const QString a = have.toString(), b = wants[k].toString();
                // Partial: "AB" finds "ABC"; case follows LocateCaseInsensitive.
                match = partial ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            } else {
                match = sameValue(have, wants[k]);
            }
        }
        if (match) {
            doScrollTo(int(r));
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// Returns the result field's value at the first match, or an invalid value, and puts the cursor
// back; scroll handlers are off and controls disabled during the search.
QVariant ClientDataSet::lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField) {
    checkActive();
    const Bookmark here = bookmark();
    disableControls();
    QVariant result;
    const auto saved = m_events.afterScroll;
    const auto savedBefore = m_events.beforeScroll;
    m_events.afterScroll = nullptr;
    m_events.beforeScroll = nullptr;
    // the handlers and the controls come back however the search ends
    const auto restore = qScopeGuard([&] {
        m_events.afterScroll = saved;
        m_events.beforeScroll = savedBefore;
        // The count is lowered directly, not through enableControls, so the search ends without
        // notifying views.
        --m_disableCount;
    });
    if (locate(keyFields, keyValues)) result = fieldByName(resultField)->value();
    // The cursor goes back only when the old row is still shown; otherwise it stays on the match.
    if (here && bookmarkValid(here)) gotoBookmark(here);
    return result;
}

// The bookmark is the row object itself, so it survives sorting and filtering while the row is
// shown.
ClientDataSet::Bookmark ClientDataSet::bookmark() const {
    if (d->cur < 0 || d->cur >= int(d->view.size())) return nullptr;
    return d->view[size_t(d->cur)];
}

bool ClientDataSet::bookmarkValid(const Bookmark& b) const {
    // Deleted rows and rows hidden by the filter are no valid targets.
    if (!b || b->deleted) return false;
    return std::find(d->view.begin(), d->view.end(), b) != d->view.end();
}

void ClientDataSet::gotoBookmark(const Bookmark& b) {
    checkActive();
    checkBrowseMode();
    const auto it = std::find(d->view.begin(), d->view.end(), b);
    // A null bookmark or one whose row is not shown throws DataSetError.
    if (!b || it == d->view.end()) throw DataSetError(QStringLiteral("%1: 书签指向的记录已不存在").arg(objectName()));
    doScrollTo(int(it - d->view.begin()));
    m_bof = m_eof = false;
}

// ---------------------------------------------------------------- editing

void ClientDataSet::checkBrowseMode() {
    // Any move posts an open edit first, so moving commits the row and fails when the post fails.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) post();
}

void ClientDataSet::append() {
    checkActive();
    checkBrowseMode();
    checkEditable();
    if (m_events.beforeInsert) m_events.beforeInsert(*this);
    if (m_events.beforeScroll) m_events.beforeScroll(*this);
    // The new row goes to the end of rows and view as Inserted with the next seq; the buffer
    // starts as its copy, and state is set directly so the notices come together at the end.
    auto row = std::make_shared<Row>();
    row->values.resize(int(m_fields.size()));
    row->status = UpdateStatus::Inserted;
    row->seq = ++d->seq;
    const int previous = d->cur;
    d->rows.push_back(row);
    d->view.push_back(row);
    d->cur = int(d->view.size()) - 1;
    d->buffer = std::make_unique<Row>(*row);
    m_state = DataSetState::Insert;
    m_bof = m_eof = false;
    m_recordModified = false;
    // OnNewRecord fills defaults in the buffer; m_recordModified is cleared again afterwards, so
    // defaults alone do not mark the record modified.
    newRecordOrUndo(previous);
    calculate(*d->buffer);
    m_recordModified = false;
    notifyDataSetChanged();
    notifyStateChanged();
    if (m_events.afterInsert) m_events.afterInsert(*this);
    if (m_events.afterScroll) m_events.afterScroll(*this);
    notifyScrolled();
}

// The new record's defaults; when they fail the record is taken out again
// and the cursor goes back to where it was, so no half-made row stays.
void ClientDataSet::newRecordOrUndo(int previous) {
    if (!m_events.onNewRecord) return;
    try {
        m_events.onNewRecord(*this);
    } catch (...) {
        const Bookmark row = d->view[size_t(d->cur)];
        d->view.erase(d->view.begin() + d->cur);
        d->rows.erase(std::find(d->rows.begin(), d->rows.end(), row));
        d->buffer.reset();
        m_state = DataSetState::Browse;
        m_recordModified = false;
        d->cur = std::min(previous, int(d->view.size()) - 1);
        m_bof = d->cur <= 0;
        m_eof = d->view.empty();
        notifyDataSetChanged();
        notifyStateChanged();
        // The error goes on to the caller of append or insert.
        throw;
    }
}

void ClientDataSet::insert() {
    checkActive();
    checkBrowseMode();
    // On an empty set or with no current row it appends instead.
    if (d->view.empty() || d->cur < 0) {
        append();
        return;
    }
    checkEditable();
    if (m_events.beforeInsert) m_events.beforeInsert(*this);
    if (m_events.beforeScroll) m_events.beforeScroll(*this);
    auto row = std::make_shared<Row>();
    row->values.resize(int(m_fields.size()));
    row->status = UpdateStatus::Inserted;
    row->seq = ++d->seq;
    const Bookmark before = d->view[size_t(d->cur)];
    // The new row goes in before the current one, in rows as in the view, and takes its position.
    d->rows.insert(std::find(d->rows.begin(), d->rows.end(), before), row);
    d->view.insert(d->view.begin() + d->cur, row);
    d->buffer = std::make_unique<Row>(*row);
    m_state = DataSetState::Insert;
    m_bof = m_eof = false;
    newRecordOrUndo(d->cur);
    calculate(*d->buffer);
    m_recordModified = false;
    notifyDataSetChanged();
    notifyStateChanged();
    if (m_events.afterInsert) m_events.afterInsert(*this);
    if (m_events.afterScroll) m_events.afterScroll(*this);
    notifyScrolled();
}

void ClientDataSet::edit() {
    checkActive();
    // Already editing does nothing; on an empty set it appends instead.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return;
    if (d->view.empty()) {
        append();
        return;
    }
    checkEditable();
    // beforeEdit may refuse with DataSetError; onEditError then retries the handler, aborts with
    // AbortOperation, or lets the error through, as happens without a handler.
    for (;;) {
        try {
            if (m_events.beforeEdit) m_events.beforeEdit(*this);
            break;
        } catch (const DataSetError& e) {
            const ErrorAction a = m_events.onEditError ? m_events.onEditError(*this, e.message()) : ErrorAction::Fail;
            if (a == ErrorAction::Retry) continue;
            if (a == ErrorAction::Abort) throw AbortOperation();
            throw;
        }
    }
    // The buffer is a copy of the row, so cancel only drops it.
    d->buffer = std::make_unique<Row>(*currentRow());
    m_recordModified = false;
    setState(DataSetState::Edit);
    if (m_events.afterEdit) m_events.afterEdit(*this);
}

void ClientDataSet::post() {
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    for (;;) {
        try {
            {
                // Controls are asked first to write pending input into fields, so the required
                // check sees it.
                const auto sources = m_sources;
                for (const QPointer<DataSource>& s : sources)
                    if (s && s->isEnabled()) emit s->updateRecordRequested();
            }
            if (m_events.beforePost) m_events.beforePost(*this);
            for (const auto& f : m_fields) {
                // Calculated fields are skipped since they are recomputed; zero counts as entered.
                if (!f->isRequired() || f->isCalculated()) continue;
                if (isEmptyValue(d->buffer->values[f->index()]))
                    throw DataSetError(QStringLiteral("'%1'未录入, 请继续录入!").arg(f->displayLabel()));
            }
            postInternal();
            break;
        } catch (const DataSetError& e) {
            // Only DataSetError reaches onPostError; Retry reruns from the control request, so the
            // handler can fill the field and try again.
            const ErrorAction a = m_events.onPostError ? m_events.onPostError(*this, e.message()) : ErrorAction::Fail;
            if (a == ErrorAction::Retry) continue;
            if (a == ErrorAction::Abort) throw AbortOperation();
            throw;
        }
    }
    if (m_events.afterPost) m_events.afterPost(*this);
}

void ClientDataSet::postInternal() {
    Row* row = currentRow();
    // With no current row or buffer it only returns to Browse.
    if (!row || !d->buffer) {
        setState(DataSetState::Browse);
        return;
    }
    if (m_state == DataSetState::Edit) {
        // Posting an edit that changed no data field leaves the row Unmodified.
        bool changed = false;
        for (const auto& f : m_fields)
            if (!f->isCalculated() && !sameValue(row->values[f->index()], d->buffer->values[f->index()]))
                changed = true;
        // An inserted or already modified row keeps its status and its seq, so it is sent in the
        // order of its first change.
        if (changed && row->status == UpdateStatus::Unmodified) {
            row->status = UpdateStatus::Modified;
            row->seq = ++d->seq;
        }
    }
    row->values = d->buffer->values;
    d->buffer.reset();
    m_recordModified = false;
    m_state = DataSetState::Browse;
    // An indexed view is re-sorted, which may move the row; otherwise only the record is redrawn.
    if (!m_indexFieldNames.isEmpty() || !m_indexName.isEmpty()) {
        rebuildView();
        notifyDataSetChanged();
    } else {
        notifyRecordChanged(nullptr);
    }
    notifyStateChanged();
}

void ClientDataSet::cancel() {
    // Outside Edit and Insert it does nothing; unposted values go with the buffer.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    if (m_events.beforeCancel) m_events.beforeCancel(*this);
    const bool inserting = m_state == DataSetState::Insert;
    d->buffer.reset();
    m_recordModified = false;
    m_state = DataSetState::Browse;
    // An inserted row was never posted, so it leaves rows and view; the cursor keeps its position,
    // or goes to the last row when the new one was last.
    if (inserting) {
        const Bookmark row = bookmark();
        d->view.erase(d->view.begin() + d->cur);
        d->rows.erase(std::find(d->rows.begin(), d->rows.end(), row));
        if (d->cur >= int(d->view.size())) d->cur = int(d->view.size()) - 1;
        m_bof = d->cur <= 0;
        m_eof = d->view.empty();
        notifyDataSetChanged();
    } else {
        notifyRecordChanged(nullptr);
    }
    notifyStateChanged();
    if (m_events.afterCancel) m_events.afterCancel(*this);
    if (inserting) notifyScrolled();
}

void ClientDataSet::deleteRecord() {
    checkActive();
    // In Insert, deleting means cancelling the new row; in Edit the edit is cancelled and the
    // stored row deleted.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit) cancel();
    if (d->view.empty()) throw DataSetError(QStringLiteral("%1: 数据集为空, 不能删除").arg(objectName()));
    checkEditable();
    for (;;) {
        try {
            if (m_events.beforeDelete) m_events.beforeDelete(*this);
            break;
        } catch (const DataSetError& e) {
            const ErrorAction a =
                m_events.onDeleteError ? m_events.onDeleteError(*this, e.message()) : ErrorAction::Fail;
            if (a == ErrorAction::Retry) continue;
            if (a == ErrorAction::Abort) throw AbortOperation();
            throw;
        }
    }
    const Bookmark row = bookmark();
    // A row inserted and not yet applied has nothing on the server, so it is dropped; others stay
    // in rows marked Deleted for the change log.
    if (row->status == UpdateStatus::Inserted) {
        d->rows.erase(std::find(d->rows.begin(), d->rows.end(), row));
    } else {
        // Only a row changing for the first time takes a new seq: a row modified earlier at seq 3
        // keeps 3 and its place in line.
        if (row->status == UpdateStatus::Unmodified) row->seq = ++d->seq;
        row->status = UpdateStatus::Deleted;
        row->deleted = true;
    }
    d->view.erase(d->view.begin() + d->cur);
    // The cursor lands on the next row, or on the new last one when the deleted row was last.
    if (d->cur >= int(d->view.size())) d->cur = int(d->view.size()) - 1;
    m_bof = d->cur <= 0;
    m_eof = d->view.empty();
    notifyDataSetChanged();
    if (m_events.afterDelete) m_events.afterDelete(*this);
    if (m_events.afterScroll) m_events.afterScroll(*this);
    notifyScrolled();
}

// ---------------------------------------------------------------- change log

bool ClientDataSet::isChanged(const Bookmark& row) const {
    // A row removed since, by an applied delete or a cancelled insert, counts as unchanged.
    return row && row->status != UpdateStatus::Unmodified &&
           std::find(d->rows.begin(), d->rows.end(), row) != d->rows.end();
}

// Deleted rows count too, since they stay in rows until applied.
int ClientDataSet::changeCount() const {
    int n = 0;
    for (const Bookmark& r : d->rows)
        if (r->status != UpdateStatus::Unmodified) ++n;
    return n;
}

UpdateStatus ClientDataSet::updateStatus() const {
    const Row* row = currentRow();
    // Status of the current row as posted, not of the edit buffer.
    return row ? row->status : UpdateStatus::Unmodified;
}

namespace {
// The changed rows in the order they changed; only `only` when one is given.
std::vector<ClientDataSet::Bookmark> pendingChanges(const std::vector<ClientDataSet::Bookmark>& rows,
                                                    const ClientDataSet::Bookmark& only = nullptr) {
    // Change indexes in the server's answer refer to this order; applyRequest and
    // commitApplyAnswer both build it from the rows, so the rows must not change between sending
    // and committing.
    std::vector<ClientDataSet::Bookmark> out;
    for (const auto& r : rows)
        if (r->status != UpdateStatus::Unmodified && (!only || r == only)) out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->seq < b->seq; });
    return out;
}
}  // namespace

// Writes every row not deleted as an insert of its non-null data values, regardless of the change
// log, with an error limit of 0.
shopdesk::protocol::ApplyRequest ClientDataSet::rewriteRequest() const {
    using shopdesk::protocol::Change;
    shopdesk::protocol::ApplyRequest request{m_providerName, m_commandText, m_updateTable, 0, {}};
    for (const Bookmark& r : d->rows) {
        if (r->deleted || r->status == UpdateStatus::Deleted) continue;
        Change change{Change::Op::Insert, {}, {}};
        for (const auto& f : m_fields) {
            if (f->isCalculated()) continue;
            const QVariant& v = r->values[f->index()];
            if (v.isValid() && !v.isNull()) change.values.insert(f->fieldName(), valueToJson(v, f->dataType()));
        }
        request.changes.append(change);
    }
    return request;
}

shopdesk::protocol::ApplyRequest ClientDataSet::applyRequest(int maxErrors, const Bookmark& only) const {
    using shopdesk::protocol::Change;
    shopdesk::protocol::ApplyRequest request{m_providerName, m_commandText, m_updateTable, maxErrors, {}};
    // One change per pending row: an insert sends its non-null values, an update every original
    // value and only the values that differ, a delete its original values.
    for (const Bookmark& r : pendingChanges(d->rows, only)) {
        Change change;
        change.op = r->status == UpdateStatus::Inserted   ? Change::Op::Insert
                    : r->status == UpdateStatus::Modified ? Change::Op::Update
                                                          : Change::Op::Delete;
        for (const auto& f : m_fields) {
            if (f->isCalculated()) continue;
            const int i = f->index();
            const QString name = f->fieldName();
            const QVariant v = r->values[i];
            switch (r->status) {
            case UpdateStatus::Inserted:
                if (v.isValid() && !v.isNull()) change.values.insert(name, valueToJson(v, f->dataType()));
                break;
            case UpdateStatus::Modified:
                change.original.insert(name, valueToJson(r->original[i], f->dataType()));
                if (!sameValue(v, r->original[i])) change.values.insert(name, valueToJson(v, f->dataType()));
                break;
            case UpdateStatus::Deleted: change.original.insert(name, valueToJson(r->original[i], f->dataType())); break;
            case UpdateStatus::Unmodified: break;
            }
        }
        request.changes.append(change);
    }
    return request;
}

// Matches refusals by their position in pendingChanges order, with the same only as the request;
// returns the server's error count.
int ClientDataSet::commitApplyAnswer(const shopdesk::protocol::ApplyAnswer& answer, const Bookmark& only) {
    const std::vector<Bookmark> changes = pendingChanges(d->rows, only);
    const bool rolledBack = answer.rolledBack;
    // A refusal of a change that was not sent cannot be matched to a row:
    // taking the rest as stored could lose the refused one.
    for (const auto& e : answer.errors)
        if (e.index < 0 || e.index >= int(changes.size()))
            throw DataSetError(
                QStringLiteral("%1: 服务器的应答无效: 拒绝的修改 %2 不存在").arg(objectName()).arg(e.index));
    std::vector<UpdateError> failed;
    QSet<int> failedIndexes;
    for (const auto& e : answer.errors) {
        // Each refusal becomes an UpdateError whose operation follows the row's status.
        UpdateError ue;
        ue.changeIndex = e.index;
        ue.message = e.message;
        ue.code = e.code;
        ue.columns = e.columns;
        const UpdateStatus s = changes[size_t(ue.changeIndex)]->status;
        namespace op = shopdesk::protocol::op;
        ue.op = QString(s == UpdateStatus::Inserted   ? op::Insert
                        : s == UpdateStatus::Modified ? op::Update
                                                      : op::Delete);
        failedIndexes.insert(ue.changeIndex);
        failed.push_back(ue);
    }
    const int errorCount = answer.errorCount;
    // After a rollback nothing was stored, so every change stays pending; otherwise accepted
    // deletes leave rows and accepted rows take their values as original.
    if (!rolledBack) {
        for (size_t i = 0; i < changes.size(); ++i) {
            if (failedIndexes.contains(int(i))) continue;
            const Bookmark& r = changes[i];
            if (r->status == UpdateStatus::Deleted) {
                d->rows.erase(std::find(d->rows.begin(), d->rows.end(), r));
            } else {
                r->original = r->values;
                r->status = UpdateStatus::Unmodified;
            }
        }
    }
    if (m_events.onReconcileError) {
        // The handler sees each refusal: Abort stops handling the rest, Cancel undoes the row's
        // change, and any other answer leaves it pending for the next apply.
        for (const UpdateError& ue : failed) {
            const ReconcileAction a = m_events.onReconcileError(*this, ue);
            if (a == ReconcileAction::Abort) break;
            if (a == ReconcileAction::Cancel && ue.changeIndex >= 0 && ue.changeIndex < int(changes.size())) {
                const Bookmark& r = changes[size_t(ue.changeIndex)];
                // Undoing: an insert leaves; an update or delete gets its original data values
                // back, is shown again and recalculated.
                if (r->status == UpdateStatus::Inserted) {
                    d->rows.erase(std::find(d->rows.begin(), d->rows.end(), r));
                } else {
                    for (int i = 0; i < r->original.size(); ++i)
                        if (!m_fields[size_t(i)]->isCalculated()) r->values[i] = r->original[i];
                    r->status = UpdateStatus::Unmodified;
                    r->deleted = false;
                    calculate(*r);
                }
            }
        }
        rebuildView();
        notifyDataSetChanged();
    } else if (!rolledBack) {
        rebuildView();
    }
    return errorCount;
}

int ClientDataSet::applyUpdates(int maxErrors) {
    checkActive();
    // Posts an open edit, returns 0 with nothing pending, and sends every pending change in one
    // request.
    checkBrowseMode();
    if (changeCount() == 0) return 0;
    if (!m_connection || m_providerName.isEmpty())
        throw DataSetError(QStringLiteral("%1: 没有提供者, 不能保存修改").arg(objectName()));
    return commitApplyAnswer(m_connection->apply(applyRequest(maxErrors)));
}

void ClientDataSet::cancelUpdates() {
    if (!isActive()) return;
    // Restores rows as loaded or last applied: open edits are cancelled, inserted rows go, others
    // take their original data values back and reappear if deleted.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    std::vector<Bookmark> kept;
    for (const Bookmark& r : d->rows) {
        if (r->status == UpdateStatus::Inserted) continue;
        if (r->status != UpdateStatus::Unmodified) {
            for (int i = 0; i < r->original.size(); ++i)
                if (!m_fields[size_t(i)]->isCalculated()) r->values[i] = r->original[i];
            r->status = UpdateStatus::Unmodified;
            r->deleted = false;
            calculate(*r);
        }
        kept.push_back(r);
    }
    d->rows = std::move(kept);
    rebuildView();
    m_bof = d->cur <= 0;
    m_eof = d->view.empty();
    notifyDataSetChanged();
    notifyScrolled();
}

void ClientDataSet::mergeChangeLog() {
    // Takes local changes as the new originals without sending them: deleted rows drop out and
    // every kept row becomes Unmodified.
    checkBrowseMode();
    std::vector<Bookmark> kept;
    for (const Bookmark& r : d->rows) {
        if (r->deleted) continue;
        r->original = r->values;
        r->status = UpdateStatus::Unmodified;
        kept.push_back(r);
    }
    d->rows = std::move(kept);
}

void ClientDataSet::emptyDataSet() {
    // Drops all rows and the change log locally; nothing is sent and the server cursor is kept.
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    d->rows.clear();
    d->view.clear();
    d->cur = -1;
    m_bof = m_eof = true;
    notifyDataSetChanged();
}

// ---------------------------------------------------------------- filter and indexes

void ClientDataSet::setFiltered(bool on) {
    // While active, turning the filter on fetches all rows so it judges the whole result; the
    // current row stays when it passes, and m_bof is set.
    if (isActive()) checkBrowseMode();
    m_filtered = on;
    if (!isActive()) return;
    if (on && m_events.onFilterRecord) fetchAll();
    rebuildView();
    m_bof = true;
    m_eof = d->view.empty();
    notifyDataSetChanged();
    notifyScrolled();
}

void ClientDataSet::setIndexFieldNames(const QString& fields) {
    // Names are checked before anything changes, so an unknown one throws and the order stays; a
    // non-empty list replaces IndexName.
    if (isActive()) {
        checkBrowseMode();
        for (const QString& n : splitNames(fields)) fieldByName(n);
    }
    m_indexFieldNames = fields.trimmed();
    if (!m_indexFieldNames.isEmpty()) m_indexName.clear();
    if (!isActive()) return;
    fetchAll();
    rebuildView();
    notifyDataSetChanged();
    notifyScrolled();
}

void ClientDataSet::setIndexName(const QString& name) {
    // An unknown index name throws even while closed; an empty name removes the order.
    if (!name.isEmpty() && !hasIndex(name))
        throw DataSetError(QStringLiteral("%1: 索引 '%2' 不存在").arg(objectName(), name));
    if (isActive()) checkBrowseMode();
    m_indexName = name;
    if (!name.isEmpty()) m_indexFieldNames.clear();
    if (!isActive()) return;
    fetchAll();
    rebuildView();
    notifyDataSetChanged();
    notifyScrolled();
}

void ClientDataSet::addIndex(const IndexDef& index) {
    // A definition of the same name, in any case, is replaced.
    for (IndexDef& ix : m_indexDefs) {
        if (ix.name.compare(index.name, Qt::CaseInsensitive) == 0) {
            ix = index;
            return;
        }
    }
    m_indexDefs.append(index);
}

void ClientDataSet::deleteIndex(const QString& name) {
    m_indexDefs.erase(
        std::remove_if(m_indexDefs.begin(), m_indexDefs.end(),
                       [&](const IndexDef& ix) { return ix.name.compare(name, Qt::CaseInsensitive) == 0; }),
        m_indexDefs.end());
    // Removing the active index also turns the order off.
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0) setIndexName(QString());
}

bool ClientDataSet::hasIndex(const QString& name) const {
    return std::any_of(m_indexDefs.begin(), m_indexDefs.end(),
                       [&](const IndexDef& ix) { return ix.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// Returns true when it sorted ascending by the field, false when it switched to the descending
// index "i" plus the field; setIndexName clears IndexFieldNames, so calls alternate: "HPID"
// ascending, then "iHPID" descending, then ascending again.
bool ClientDataSet::toggleSortOn(const QString& fieldName) {
    if (m_indexFieldNames.isEmpty()) {
        setIndexFieldNames(fieldName);
        return true;
    }
    const QString name = QStringLiteral("i") + fieldName;
    if (!hasIndex(name)) addIndex({name, fieldName, fieldName, false});
    setIndexName(name);
    return false;
}

}  // namespace platform
