#include "BillStore.h"
#include "BillRefusal.h"
#include "LineReferences.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/RowWalk.h"
#include "dataset/Field.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerError.h"
#include "dataset/EditState.h"

using platform::ClientDataSet;
using platform::Field;

namespace {

const QString kTmp = QStringLiteral("pTmp");

// Line tables whose SRCNO/SRCSEQ trace a line back to the bill it came from.
const char* const kReferringLineTables[] = {"CGDD", "CGSH", "CGTH", "XSDD", "XSKD", "XSTH", "LSKD", "LL",
                                            "TL",   "CPJC", "KCPD", "CKDB", "QTKCBD", "THGC", "CGFK", "XSSK"};

void ensureEdit(ClientDataSet& ds) {
    if (!platform::isEditing(ds)) ds.edit();
}

// A field that is stored (not calculated) or null.
Field* storedField(const ClientDataSet& ds, const QString& name) {
    Field* f = ds.findField(name);
    return f && !f->isCalculated() ? f : nullptr;
}

}  // namespace

QString ConcurrentChangeMessage() {
    return QStringLiteral("本单据已被其他用户修改、审核或删除，请重新打开本单据后再操作！");
}

BillTables WarehouseBillTables(ClientDataSet* header, ClientDataSet* lines, const QString& zbTable, const QString& mxTable) {
    BillTables t;
    t.header = header;
    t.lines = lines;
    t.zbTable = zbTable;
    t.mxTable = mxTable;
    t.zbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    t.seqField = QStringLiteral("HH");
    return t;
}

BillStore::BillStore(const BillTables& tables) : m_t(tables) {}

QVector<QPair<QString, QString>> BillStore::parsePairs(const QString& pairs) {
    QVector<QPair<QString, QString>> out;
    for (const QString& pair : pairs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char(','));
        if (parts.size() != 2) continue;
        const QString zb = parts[0].trimmed();
        const QString mx = parts[1].trimmed();
        if (!zb.isEmpty() && !mx.isEmpty()) out.append(qMakePair(zb, mx));
    }
    return out;
}

qint64 BillStore::headerId() const { return m_t.header->fieldByName(QStringLiteral("ID"))->oldValue().toLongLong(); }

int BillStore::storedAuditCounter() const {
    Field* f = m_t.header->findField(QStringLiteral("uFlag"));
    return f ? f->oldValue().toInt() : 0;
}

QString BillStore::guardSql(int auditCounter) const {
    return QStringLiteral("update %1 set uFlag = uFlag where ID = %2 and uFlag = %3")
        .arg(m_t.zbTable)
        .arg(headerId())
        .arg(auditCounter);
}

void BillStore::refuse(const std::exception& error, int guardItem, const QString& otherwise) const {
    if (const auto* server = dynamic_cast<const platform::ServerError*>(&error))
        if (server->status() == 409 && server->item() == guardItem) throw BillRefusal(ConcurrentChangeMessage());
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
    Field* seq = m_t.seqField.isEmpty() ? nullptr : d.findField(m_t.seqField);
    const QStringList amountFields{QStringLiteral("cJE"), QStringLiteral("JE")};
    double total = 0;
    {
        platform::RowWalk walk(d);
        int n = 0;
        for (d.first(); !d.eof(); d.next()) {
            ++n;
            if (code && code->asString().trimmed().isEmpty())
                throw BillRefusal(QStringLiteral("明细的第%1行货品编号为空，不能保存！").arg(n));
            if (seq && seq->value().toInt() != n) {
                d.edit();
                seq->setValue(n);
                d.post();
            }
            for (const QString& name : amountFields)
                if (Field* f = d.findField(name)) total += f->asFloat();
        }
    }
    if (total != 0) {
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
    for (const auto& p : parsePairs(m_t.zbToMxFields)) {
        Field* from = h.findField(p.first);
        Field* to = d.findField(p.second);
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
    platform::UpdateBatch batch(*h.connection());
    int guardItem = -1;
    if (h.updateStatus() != platform::UpdateStatus::Inserted) {
        // a stored bill is saved only while it is the draft this window read
        guardItem = batch.size();
        batch.execute(kTmp, guardSql(0), 1);
    }
    const int before = batch.size();
    const QVector<ReferenceGuard> references = ReferenceGuards(m_t.mxTable, d);
    batch.apply(d);
    batch.apply(h);
    if (batch.size() == before) return;  // nothing changed
    const int headerItem = h.changeCount() > 0 ? batch.size() - 1 : -1;
    // copied lines stay within their source lines, checked with the lines stored
    const int firstReference = batch.size();
    for (const ReferenceGuard& g : references) batch.execute(kTmp, g.sql, 0);
    for (const QString& sql : m_t.saveStatements) batch.execute(kTmp, sql);
    // a bill that posts when saved replaces its ledger rows in the same batch
    const int firstLedgerItem = batch.size();
    for (const QString& sql : SavePostingStatements(m_t.zbTable, h.fieldByName(QStringLiteral("DJBH"))->asString()))
        batch.execute(kTmp, sql);
    batch.setRequestId(m_t.requestId);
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
        const bool headerFailed = e.item() >= 0 && e.item() == headerItem;
        const bool ledgerFailed = e.item() >= firstLedgerItem && batch.size() > firstLedgerItem;
        refuse(e, guardItem,
               ledgerFailed   ? QStringLiteral("库存记帐失败，单据没有保存：%1").arg(e.message())
               : headerFailed ? QStringLiteral("主表保存失败！")
                              : QStringLiteral("明细表保存失败！"));
    }
}

// ---------------------------------------------------------------- delete

void BillStore::deleteBill() {
    ClientDataSet& h = *m_t.header;
    h.checkBrowseMode();
    const qint64 id = headerId();
    const QString billNo = h.fieldByName(QStringLiteral("DJBH"))->asString();
    platform::UpdateBatch batch(*h.connection());
    batch.setOperation(QStringLiteral("删除单据 ") + billNo);  // the server's log, in the batch
    const int guardItem = batch.size();
    batch.execute(kTmp, guardSql(0), 1);
    if (!m_t.mxTable.isEmpty())
        batch.execute(kTmp, QStringLiteral(" Delete FROM %1  where ZBID= %2").arg(m_t.mxTable).arg(id));
    // a bill that posts when it is saved (the retail sale) takes its ledger rows along
    if (!billNo.isEmpty())
        batch.execute(kTmp, QStringLiteral(" Delete FROM  Inv_ItemList  where DJBH= ") + QuotedStr(billNo));
    h.deleteRecord();
    batch.apply(h);
    try {
        batch.run();
    } catch (const std::exception& e) {
        h.cancelUpdates();  // the bill is still stored: show it again
        refuse(e, guardItem, QStringLiteral("单据删除失败！"));
    }
}

QString BillStore::billUsingLines() const {
    const QString billNo = m_t.header->fieldByName(QStringLiteral("DJBH"))->asString();
    if (billNo.isEmpty()) return {};
    QStringList parts;
    for (const char* table : kReferringLineTables)
        parts << QStringLiteral("select DJBH from %1 where SRCNO = %2 and DJBH <> %2")
                     .arg(QLatin1String(table), QuotedStr(billNo));
    return GetSqlValue(parts.join(QStringLiteral(" union ")) + QStringLiteral(" order by DJBH")).toString();
}

// ---------------------------------------------------------------- audit

int BillStore::audit(int auditNum, const PostingInput& posting) {
    ClientDataSet& h = *m_t.header;
    h.checkBrowseMode();
    const int stored = storedAuditCounter();
    const int next = stored + 1;
    platform::UpdateBatch batch(*h.connection());
    batch.setOperation(QStringLiteral("审核 ") + h.fieldByName(QStringLiteral("DJBH"))->asString());
    const int guardItem = batch.size();
    batch.execute(kTmp, guardSql(stored), 1);
    h.edit();
    h.setValue(QStringLiteral("uFlag"), next);
    h.post();
    batch.apply(h);
    const int firstLedgerItem = batch.size();
    if (next == auditNum)
        for (const QString& sql : PostingStatements(posting)) batch.execute(kTmp, sql);
    try {
        batch.run();
    } catch (const platform::ServerError& e) {
        h.cancelUpdates();
        const bool ledger = e.item() >= firstLedgerItem && batch.size() > firstLedgerItem;
        refuse(e, guardItem,
               ledger ? QStringLiteral("库存记帐失败，单据没有审核：%1").arg(e.message())
                      : QStringLiteral("主表保存出错！"));
    } catch (...) {
        h.cancelUpdates();
        throw;
    }
    return next;
}

void BillStore::unAudit() {
    ClientDataSet& h = *m_t.header;
    h.checkBrowseMode();
    const int stored = storedAuditCounter();
    const QString billNo = h.fieldByName(QStringLiteral("DJBH"))->asString();
    platform::UpdateBatch batch(*h.connection());
    batch.setOperation(QStringLiteral("反审核 ") + billNo);
    const int guardItem = batch.size();
    batch.execute(kTmp, guardSql(stored), 1);
    h.edit();
    h.setValue(QStringLiteral("uFlag"), 0);
    h.post();
    batch.apply(h);
    if (PostsStockOnAudit(m_t.zbTable)) batch.execute(kTmp, UnpostingStatement(billNo));
    try {
        batch.run();
    } catch (const platform::ServerError& e) {
        h.cancelUpdates();
        refuse(e, guardItem, QStringLiteral("主表保存出错！"));
    } catch (...) {
        h.cancelUpdates();
        throw;
    }
}
