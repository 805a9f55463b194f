#include "BillStore.h"
#include "BillActCall.h"
#include "BillRefusal.h"
#include "BillSaveCall.h"
#include "LineReferences.h"

#include "data/RetailSales.h"
#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "dataset/JsonValues.h"
#include "dataset/RowWalk.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"

#include "Protocol.h"

using platform::ClientDataSet;
using platform::Field;

namespace {

const QString kTmp = QStringLiteral("pTmp");

void ensureEdit(ClientDataSet& ds) {
    if (!platform::isEditing(ds)) ds.edit();
}

// A field that is stored (not calculated) or null.
Field* storedField(const ClientDataSet& ds, const QString& name) {
    Field* f = ds.findField(name);
    return f && !f->isCalculated() ? f : nullptr;
}

const QString kVersion = QStringLiteral("uVersion");

// The store's steps are the bill's own writes: a header shown read-only (a
// bill opened to be looked at) takes them all the same.
class Writable {
public:
    explicit Writable(ClientDataSet& ds) : m_ds(ds), m_readOnly(ds.isReadOnly()) { ds.setReadOnly(false); }
    ~Writable() { m_ds.setReadOnly(m_readOnly); }
    Writable(const Writable&) = delete;
    Writable& operator=(const Writable&) = delete;

private:
    ClientDataSet& m_ds;
    bool m_readOnly;
};

// A stored line's amount by the kind's rule, as the data module calculates
// the lines' cJE; the header total is summed with it from the lines stored.
// The money bills, whose header amount may be entered, have none.
QString lineAmountSql(const shopdesk::BillKind& kind) {
    // a retail line counts as the till rounded it, to the cent
    if (kind.lineAmount == shopdesk::LineAmount::RetailCents) return CentsSql(QStringLiteral("SL * DJ * nz(NSL, 1)"));
    const std::string_view jet = shopdesk::lineAmountJet(kind.lineAmount);
    return QString::fromLatin1(jet.data(), qsizetype(jet.size()));
}

// Whether a refusal of the server means the rows were changed by someone else.
bool changedElsewhere(const std::exception& error, int guardItem) {
    const auto* server = dynamic_cast<const platform::ServerError*>(&error);
    if (!server) return false;
    if (server->code() == platform::ServerError::ErrorCode::RowChanged) return true;
    return server->status() == 409 && guardItem >= 0 && server->item() == guardItem;
}

}  // namespace

QString ConcurrentChangeMessage() { return QString::fromUtf8(shopdesk::bills::kChangedMessage); }

BillTables BillTablesOf(const shopdesk::BillKind& kind, ClientDataSet* header, ClientDataSet* lines) {
    BillTables t;
    t.header = header;
    t.lines = lines;
    t.kind = &kind;
    return t;
}

BillStore::BillStore(const BillTables& tables) : m_t(tables) { Q_ASSERT(m_t.kind); }

QString BillStore::zbTable() const { return QLatin1String(m_t.kind->headerTable); }

QString BillStore::mxTable() const { return QLatin1String(m_t.kind->lineTable); }

qint64 BillStore::headerId() const { return m_t.header->fieldByName(QStringLiteral("ID"))->oldValue().toLongLong(); }

int BillStore::storedAuditCounter() const {
    Field* f = m_t.header->findField(QStringLiteral("uFlag"));
    return f ? f->oldValue().toInt() : 0;
}

int BillStore::storedVersion() const {
    Field* f = storedField(*m_t.header, kVersion);
    return f ? f->oldValue().toInt() : 0;
}

// The guard that starts every write of a stored bill: the header is still the
// version this window read, at that audit counter; it raises the version in
// the same statement, so a second write based on the same reading fails.
QString BillStore::guardSql(int auditCounter) const {
    const bool known = storedField(*m_t.header, kVersion) != nullptr;
    return QStringLiteral("update %1 set uVersion = %2 where ID = %3 and uFlag = %4%5")
        .arg(zbTable(), known ? QString::number(storedVersion() + 1) : QStringLiteral("uVersion + 1"))
        .arg(headerId())
        .arg(auditCounter)
        .arg(known ? QStringLiteral(" and uVersion = %1").arg(storedVersion()) : QString());
}

// The header row as the guard leaves it: the raised version, so that the
// window's next write checks against it.
void BillStore::raiseVersion() {
    ClientDataSet& h = *m_t.header;
    Field* f = storedField(h, kVersion);
    if (!f) return;
    const int version = h.updateStatus() == platform::UpdateStatus::Inserted ? 0 : storedVersion() + 1;
    if (!f->isNull() && f->value().toInt() == version) return;
    const bool editing = platform::isEditing(h);
    ensureEdit(h);
    f->setValue(version);
    if (!editing) h.post();
}

void BillStore::refuse(const std::exception& error, int guardItem, const QString& otherwise) const {
    if (changedElsewhere(error, guardItem)) throw BillRefusal(ConcurrentChangeMessage());
    throw BillRefusal(otherwise);
}

// ---------------------------------------------------------------- save

void BillStore::save() {
    assignHeaderId();
    renumberLines();
    copyHeaderToLines();
    send();
}

void BillStore::assignHeaderId() {
    ClientDataSet& h = *m_t.header;
    ensureEdit(h);
    h.setValue(QStringLiteral("ID"), BillNoToNumber(h.fieldByName(QStringLiteral("DJBH"))->asString()));
    h.post();
}

void BillStore::renumberLines() {
    ClientDataSet& d = *m_t.lines;
    Field* code = d.findField(QStringLiteral("aBH"));
    Field* goods = storedField(d, QStringLiteral("HPID"));
    Field* seq = *m_t.kind->seqField ? d.findField(QLatin1String(m_t.kind->seqField)) : nullptr;
    const QStringList amountFields{QStringLiteral("cJE"), QStringLiteral("JE")};
    double total = 0;
    {
        platform::RowWalk walk(d);
        int n = 0;
        for (d.first(); !d.eof(); d.next()) {
            ++n;
            if (code && code->asString().trimmed().isEmpty())
                throw BillRefusal(QStringLiteral("明细的第%1行货品编号为空，不能保存！").arg(n));
            // a code typed that found no goods: never stored as goods 0
            if (code && goods && (goods->isNull() || goods->value().toLongLong() <= 0))
                throw BillRefusal(QStringLiteral("明细的第%1行的货品编号 %2 不存在，不能保存！")
                                      .arg(n)
                                      .arg(code->asString().trimmed()));
            if (seq && seq->value().toInt() != n) {
                d.edit();
                seq->setValue(n);
                d.post();
            }
            for (const QString& name : amountFields)
                if (Field* f = d.findField(name)) total += f->asFloat();
        }
    }
    // A bill of lines worth 0 is worth 0, money bills' lines included. A
    // payment's or receipt's lines carry the totals of the bills it settles,
    // not its own: its window sets its amounts.
    const std::string_view kind = m_t.kind->code;
    const bool settles = kind == "CGFK" || kind == "XSSK";
    if (!settles && d.recordCount() > 0) {
        ClientDataSet& h = *m_t.header;
        Field* je = storedField(h, QStringLiteral("JE"));
        Field* cje = storedField(h, QStringLiteral("cJE"));
        if (je || cje) {
            ensureEdit(h);
            if (je) je->setValue(total);
            if (cje) cje->setValue(total);
            h.post();
        }
    }
}

void BillStore::copyHeaderToLines() {
    ClientDataSet& h = *m_t.header;
    ClientDataSet& d = *m_t.lines;
    QVector<QPair<Field*, Field*>> pairs;
    for (const shopdesk::FieldPair& p : m_t.kind->headerToLines) {
        Field* from = h.findField(QLatin1String(p.header));
        Field* to = d.findField(QLatin1String(p.line));
        if (from && to) pairs.append(qMakePair(from, to));
    }
    if (pairs.isEmpty()) return;
    platform::RowWalk walk(d);
    for (d.first(); !d.eof(); d.next()) {
        for (const auto& p : pairs) {
            if (p.second->value() == p.first->value()) continue;
            ensureEdit(d);
            p.second->setValue(p.first->value());
        }
        if (platform::isEditing(d)) d.post();
    }
}

void BillStore::send() {
    ClientDataSet& h = *m_t.header;
    ClientDataSet& d = *m_t.lines;
    d.checkBrowseMode();
    h.checkBrowseMode();
    const bool inserted = h.updateStatus() == platform::UpdateStatus::Inserted;
    const bool linesChanged = d.changeCount() > 0;
    if (!inserted && !linesChanged && !h.isChanged(h.bookmark())) return;  // nothing changed
    if (savesByCall(inserted)) {
        sendByCall(inserted);
        return;
    }
    raiseVersion();
    const qint64 id = h.fieldByName(QStringLiteral("ID"))->value().toLongLong();
    platform::UpdateBatch batch(*h.connection());
    int guardItem = -1;
    if (!inserted) {
        // a stored bill is saved only while it is the draft this window read
        guardItem = batch.size();
        batch.execute(kTmp, guardSql(0), 1);
    }
    const QVector<ReferenceGuard> references = ReferenceGuards(*m_t.kind, d);
    const int firstLineItem = batch.size();
    // The lines on screen replace the stored ones whole: numbered 1..n once
    // per bill, whatever was inserted, moved or deleted in between.
    if (Field* zbid = storedField(d, QStringLiteral("ZBID")); zbid && !mxTable().isEmpty()) {
        if (!inserted) batch.execute(kTmp, QStringLiteral("delete from %1 where ZBID = %2").arg(mxTable()).arg(id));
        batch.rewrite(d);
    } else {
        batch.apply(d);
    }
    const int headerItem = batch.size();
    batch.applyRow(h, h.bookmark());  // this bill's header, never other rows of the list
    // the header's total is the sum of the lines as stored
    const QString amount = lineAmountSql(*m_t.kind);
    if (!amount.isEmpty() && storedField(h, QStringLiteral("JE")))
        batch.execute(kTmp,
                      QStringLiteral("update %1 set JE = round(nz((select sum(%2) from %3 where ZBID = %4), 0), 2) "
                                     "where ID = %4")
                          .arg(zbTable(), amount, mxTable())
                          .arg(id));
    // copied lines stay within their source lines, checked with the lines stored
    const int firstReference = batch.size();
    for (const ReferenceGuard& g : references) batch.execute(kTmp, g.sql, 0);
    for (const QString& sql : m_t.saveStatements) batch.execute(kTmp, sql);
    // a retail sale's ledger rows and line costs are the server's, written
    // at the end of this batch's transaction
    batch.setRequestId(m_t.requestId);
    batch.setExtra(m_t.batchExtra);
    try {
        batch.run();
    } catch (const platform::ServerError& e) {
        // no answer: the bill may be stored; the caller decides whether to
        // send it again (under the same request id) or to say so
        if (e.isTransportError()) throw;
        if (e.status() == 409 && e.item() >= firstReference && e.item() < firstReference + references.size()) {
            const ReferenceGuard& g = references[e.item() - firstReference];
            throw BillRefusal(OverReferenceMessage(g.srcNo, g.srcSeq));
        }
        const bool headerFailed = e.item() == headerItem;
        const bool linesFailed = e.item() >= firstLineItem && e.item() < headerItem;
        refuse(e, guardItem,
               headerFailed  ? QStringLiteral("主表保存失败！")
               : linesFailed ? QStringLiteral("明细表保存失败！")
                             : QStringLiteral("单据保存失败：%1").arg(e.message()));
    }
}

// A draft a bill window keeps goes as the server's save call, which writes
// only the lines that changed. A save that carries more than the bill
// (statements of a window's own, keys judged with it), or a header read
// without its version, goes as a batch; the till's sale is its own call
// (TillSaleCall.h).
bool BillStore::savesByCall(bool inserted) const {
    if (m_t.kind->postsOnSave() || mxTable().isEmpty() || !storedField(*m_t.lines, QStringLiteral("ZBID")))
        return false;
    if (!m_t.saveStatements.isEmpty() || !m_t.batchExtra.isEmpty()) return false;
    return inserted || storedField(*m_t.header, kVersion) != nullptr;
}

namespace {

// The fields of a data set that may be columns of `table`: stored ones read
// from it, or made on the client; never those joined from other tables.
QVector<Field*> columnFields(const ClientDataSet& ds, const QString& table) {
    QVector<Field*> out;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field* f = ds.field(i);
        if (f->isCalculated()) continue;
        if (!f->originTable().isEmpty() && f->originTable().compare(table, Qt::CaseInsensitive) != 0) continue;
        out.append(f);
    }
    return out;
}

}  // namespace

// The bill as the window shows it: the header row and every line, in order.
// The server compares the lines with the stored ones and writes those that
// differ; what it answers (version, total) is the header as stored now.
void BillStore::sendByCall(bool inserted) {
    namespace save = shopdesk::bills;
    ClientDataSet& h = *m_t.header;
    ClientDataSet& d = *m_t.lines;
    const ClientDataSet::Bookmark row = h.bookmark();
    QJsonObject body;
    body.insert(save::kKind, QLatin1String(m_t.kind->code));
    body.insert(save::kId, h.fieldByName(QStringLiteral("ID"))->value().toLongLong());
    if (!inserted) body.insert(save::kVersion, storedVersion());
    QJsonObject header;
    for (Field* f : columnFields(h, zbTable()))
        header.insert(f->fieldName(), platform::valueToJson(f->value(), f->dataType()));
    body.insert(save::kHeader, header);
    d.fetchAll();
    const QVector<Field*> fields = columnFields(d, mxTable());
    QJsonArray columns;
    for (Field* f : fields) columns.append(f->fieldName());
    QJsonArray lines;
    for (int r = 0; r < d.recordCount(); ++r) {
        QJsonArray line;
        for (Field* f : fields) line.append(platform::valueToJson(d.valueAt(r, f->index()), f->dataType()));
        lines.append(line);
    }
    body.insert(save::kColumns, columns);
    body.insert(save::kLines, lines);
    if (!m_t.requestId.isEmpty()) body.insert(shopdesk::protocol::key::RequestId, m_t.requestId);
    QJsonObject answer;
    try {
        answer = h.connection()->call(QLatin1String(save::kSaveRoute), body);
    } catch (const platform::ServerError& e) {
        // no answer: the bill may be stored; the caller decides whether to
        // send it again (under the same request id) or to say so
        if (e.isTransportError()) throw;
        if (e.code() == platform::ServerError::ErrorCode::RowChanged) throw BillRefusal(ConcurrentChangeMessage());
        if (e.item() == save::kItemHeader) throw BillRefusal(QStringLiteral("主表保存失败！"));
        if (e.item() == save::kItemLines) throw BillRefusal(QStringLiteral("明细表保存失败！"));
        if (e.status() == 409 || e.status() == 403) throw BillRefusal(e.message());
        throw BillRefusal(QStringLiteral("单据保存失败：%1").arg(e.message()));
    }
    d.mergeChangeLog();
    // the header as stored: its version and the total of its stored lines
    Writable writable(h);
    if (h.bookmark() != row) h.gotoBookmark(row);
    ensureEdit(h);
    if (Field* f = storedField(h, kVersion)) f->setValue(answer.value(save::kVersion).toInt());
    if (answer.contains(save::kTotal))
        for (const QString& name : {QStringLiteral("JE"), QStringLiteral("cJE")})
            if (Field* f = storedField(h, name)) f->setValue(answer.value(save::kTotal).toDouble());
    h.post();
    h.commitApplyAnswer({}, row);
}

// ---------------------------------------------------------------- acts

// One act on the bill as this window read it; the server judges and writes
// everything it implies and answers the counter and version as stored now.
QJsonObject BillStore::act(QLatin1StringView what, const QString& failed) {
    namespace act = shopdesk::bills;
    ClientDataSet& h = *m_t.header;
    QJsonObject body = m_t.batchExtra;
    body.insert(act::kKind, QLatin1String(m_t.kind->code));
    body.insert(act::kId, headerId());
    body.insert(act::kAct, what);
    body.insert(act::kFlag, storedAuditCounter());
    if (storedField(h, kVersion)) body.insert(act::kVersion, storedVersion());
    if (!m_t.requestId.isEmpty()) body.insert(shopdesk::protocol::key::RequestId, m_t.requestId);
    try {
        return h.connection()->call(QLatin1String(act::kActRoute), body);
    } catch (const platform::ServerError& e) {
        // no answer: the act may be stored; the caller decides
        if (e.isTransportError()) throw;
        if (e.code() == platform::ServerError::ErrorCode::RowChanged) throw BillRefusal(ConcurrentChangeMessage());
        if (e.status() == 409 || e.status() == 403) throw BillRefusal(e.message());
        // any other answer: what failed, with the server's reason
        throw BillRefusal(e.message().isEmpty() ? failed : failed + QLatin1Char('\n') + e.message());
    }
}

// The header row as the act left it on the server, unmodified here.
void BillStore::takeStored(const QJsonObject& answer) {
    namespace act = shopdesk::bills;
    ClientDataSet& h = *m_t.header;
    Writable writable(h);
    const ClientDataSet::Bookmark row = h.bookmark();
    h.edit();
    h.setValue(QStringLiteral("uFlag"), answer.value(act::kFlag).toInt());
    if (Field* f = storedField(h, kVersion)) f->setValue(answer.value(act::kVersion).toInt());
    h.post();
    h.commitApplyAnswer({}, row);
}

void BillStore::deleteBill() {
    ClientDataSet& h = *m_t.header;
    h.checkBrowseMode();
    if (h.updateStatus() == platform::UpdateStatus::Inserted)
        throw BillRefusal(QStringLiteral("单据还没有保存，不能删除！"));
    act(shopdesk::bills::kActDelete, QStringLiteral("单据删除失败！"));
    const ClientDataSet::Bookmark row = h.bookmark();
    h.deleteRecord();
    h.commitApplyAnswer({}, row);
}

QString BillStore::usingLinesSql() const {
    const QString billNo = m_t.header->fieldByName(QStringLiteral("DJBH"))->asString();
    QStringList parts;
    // only the kinds that copy from this one: another kind may share its numbers
    for (const shopdesk::BillKind* k : shopdesk::kindsCopyingFrom(*m_t.kind))
        parts << QStringLiteral("select DJBH from %1 where SRCNO = %2 and DJBH <> %2")
                     .arg(QLatin1String(k->lineTable), QuotedStr(billNo));
    return parts.join(QStringLiteral(" union "));
}

QString BillStore::billUsingLines() const {
    if (m_t.header->fieldByName(QStringLiteral("DJBH"))->asString().isEmpty()) return {};
    const QString sql = usingLinesSql();
    if (sql.isEmpty()) return {};
    return GetSqlValue(sql + QStringLiteral(" order by DJBH")).toString();
}

// ---------------------------------------------------------------- audit

int BillStore::audit() {
    ClientDataSet& h = *m_t.header;
    h.checkBrowseMode();
    // only a bill as stored is audited: never a new one, nor unsaved changes of its header
    if (h.updateStatus() != platform::UpdateStatus::Unmodified)
        throw BillRefusal(QStringLiteral("单据还没有保存，不能审核！"));
    const QJsonObject answer = act(shopdesk::bills::kActAudit, QStringLiteral("单据审核失败！"));
    takeStored(answer);
    return answer.value(shopdesk::bills::kFlag).toInt();
}

void BillStore::unAudit() {
    ClientDataSet& h = *m_t.header;
    h.checkBrowseMode();
    takeStored(act(shopdesk::bills::kActUnaudit, QStringLiteral("单据反审失败！")));
}
