#include "BillPosting.h"

#include <QString>
#include <QStringList>
#include <string_view>

#include "BillKinds.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "jetsql/Translator.h"

using namespace Qt::StringLiterals;

namespace server {

namespace {

using shopdesk::LedgerRule;

const QString kH13 =
    u" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1) "
    u" select D.RQ,"_s;
const QString kH11 = u" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,Employee,CKID)  select D.RQ,"_s;
const QString kH10 = u" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,"_s;
const QString kLineColumns = u",M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,"_s;

QString quoted(const std::string& text) {
    QString t = QString::fromStdString(text);
    t.replace(u'\'', u"''"_s);
    return u'\'' + t + u'\'';
}

// The moving-average cost of the goods item `goods` (a column of the
// statement) as the ledger stands: the value of the stock on hand over its
// quantity, from the ledger's sums by month. Without stock on hand there is
// no average: the goods' purchase price stands in for it.
QString movingAverageCost(const QString& goods) {
    const QString sums = u" from Inv_ItemMonth P where P.HPID = "_s + goods;
    return u"iif((select sum(P.SL)"_s + sums + u") > 0, (select sum(P.JE) / sum(P.SL)"_s + sums +
           u"), (select iif(isnull(G.JJ), 0, G.JJ) from HP G where G.ID = "_s + goods + u"))"_s;
}

// The line columns of rows valued at `price`: ",M.DJBH,D.HPID,D.HH,D.SL,<price>,D.SL*<price>,".
QString lineColumnsAt(const QString& price) {
    return u",M.DJBH,D.HPID,D.HH,D.SL,"_s + price + u",D.SL*"_s + price + u","_s;
}

QString atCost() { return lineColumnsAt(movingAverageCost(u"D.HPID"_s)); }

// The bill's lines by its header's key: " where M.ID=D.ZBID and M.ID=<id>".
QString tail(long long id) { return u" where M.ID=D.ZBID and M.ID="_s + QString::number(id); }

// "from CGSHZB M,CGSH D "
QString fromTables(const shopdesk::BillKind& k) {
    return u"from %1 M,%2 D "_s.arg(QLatin1String(k.headerTable), QLatin1String(k.lineTable));
}

// The ledger's BillType of the kind's rows: its own, or the bill number's
// prefix for kinds whose lists open them in several kinds (LL, LS, LW).
QString ledgerType(const shopdesk::BillKind& k, const std::string& billNo) {
    return *k.ledgerType ? quoted(k.ledgerType)
                         : quoted(QString::fromStdString(billNo).left(2).toUpper().toStdString());
}

QString sign(const shopdesk::BillKind& k) { return u',' + QString::number(k.ledgerSign); }

// Stock leaves (and a sale comes back) at its moving-average cost, so the
// ledger's amounts value the stock at cost; receipts come in at their price.
// A sale's line keeps that cost (CBDJ), set just before its rows are written.
bool keepsLineCost(const shopdesk::BillKind& k) {
    return std::string_view(k.code) == "XSKD" || std::string_view(k.code) == "XSTH";
}

QString tradeColumns(const shopdesk::BillKind& k) {
    if (keepsLineCost(k)) return lineColumnsAt(u"D.CBDJ"_s);
    return k.ledgerSign < 0 ? atCost() : kLineColumns;
}

// The statement that sets the lines' cost (CBDJ) of a bill that keeps it.
QString lineCostStatement(const shopdesk::BillKind& k, long long id) {
    const QString lines = QLatin1String(k.lineTable);
    return u" update %1 set CBDJ = "_s.arg(lines) + movingAverageCost(lines + u".HPID"_s) +
           u" where ZBID = %1"_s.arg(id);
}

QString tradeRows(const shopdesk::BillKind& k, const PostedBill& b) {
    return kH13 + ledgerType(k, b.billNo) + sign(k) + tradeColumns(k) +
           u"M.%1,M.YWY,M.CKID,M.%2 "_s.arg(QLatin1String(k.ledgerPartner), QLatin1String(k.ledgerKind)) +
           fromTables(k) + tail(b.id);
}

QStringList rowsOf(const shopdesk::BillKind& k, const PostedBill& b) {
    const QString w = tail(b.id);
    switch (k.ledger) {
    case LedgerRule::Trade:
        if (keepsLineCost(k)) return {lineCostStatement(k, b.id), tradeRows(k, b)};
        return {tradeRows(k, b)};
    case LedgerRule::Staff:
        return {kH11 + ledgerType(k, b.billNo) + sign(k) + (k.ledgerSign < 0 ? atCost() : kLineColumns) +
                u"M.JSR,M.CKID "_s + fromTables(k) + w};
    case LedgerRule::Warehouse:
        return {kH10 + ledgerType(k, b.billNo) + sign(k) + (k.ledgerSign < 0 ? atCost() : kLineColumns) + u"M.CKID "_s +
                fromTables(k) + w};
    case LedgerRule::StockBill: {
        // A stock take posts the difference between the counted and the book
        // quantity; an adjustment posts its quantity. Lines without a
        // difference write nothing; the amount is that of the quantity posted,
        // a shortage at the stock's cost, a surplus at the line's price.
        const bool stockTake =
            QString::fromStdString(b.stockKind).trimmed().compare(u"KCPD"_s, Qt::CaseInsensitive) == 0;
        const QString q = stockTake ? u"D.SL-D.F1"_s : u"D.SL"_s;
        const QString price = u"iif(("_s + q + u") < 0, "_s + movingAverageCost(u"D.HPID"_s) + u", D.DJ)"_s;
        return {kH10 + quoted(b.stockKind) + u",1,M.DJBH,D.HPID,D.HH,"_s + q + u',' + price + u",("_s + q + u")*"_s +
                price + u",M.CKID "_s + fromTables(k) + w + u" and ("_s + q + u") <> 0"_s};
    }
    case LedgerRule::Transfer:  // into the receiving, out of the sending warehouse, both at cost
        return {kH10 + quoted(b.transferKind) + u",1"_s + atCost() + u"M.DRCID "_s + fromTables(k) + w,
                kH10 + quoted(b.transferKind) + u",-1"_s + atCost() + u"M.DCCID "_s + fromTables(k) + w};
    case LedgerRule::OtherChange: {  // the change type says in or out
        const QString price = u"iif(L.RKL, D.DJ, "_s + movingAverageCost(u"D.HPID"_s) + u')';
        return {kH10 + ledgerType(k, b.billNo) + u",iif(L.RKL,1,-1)"_s + lineColumnsAt(price) +
                u"M.CKID from %1 M,%2 D,QTKCBDLX L where M.ID=D.ZBID and M.QTKCBDLXID=L.ID and M.ID=%3"_s.arg(
                    QLatin1String(k.headerTable), QLatin1String(k.lineTable), QString::number(b.id))};
    }
    case LedgerRule::None:
    case LedgerRule::RetailSale: break;
    }
    return {};
}

}  // namespace

std::vector<std::string> BillPosting::insertStatements(const shopdesk::BillKind& kind, const PostedBill& bill) {
    std::vector<std::string> out;
    if (!kind.postsOnAudit()) return out;
    for (const QString& s : rowsOf(kind, bill)) out.push_back(s.toStdString());
    return out;
}

void BillPosting::post(const shopdesk::BillKind& kind, const PostedBill& bill) {
    const std::vector<std::string> rows = insertStatements(kind, bill);
    if (rows.empty()) return;
    // The ledger never holds a bill's rows twice: whatever an earlier final
    // audit left (the levels raised since, or a retry) goes first.
    unpost(bill.billNo);
    for (const std::string& jet : rows) run(jet);
}

void BillPosting::unpost(const std::string& billNo) {
    if (billNo.empty()) return;
    auto st = m_db.prepare("DELETE FROM Inv_ItemList WHERE DJBH = ?");
    st->bind(1, std::string_view(billNo));
    while (st->step()) {}
}

void BillPosting::run(const std::string& jet) {
    const auto t = m_set.translator().translate(jet);
    auto st = m_db.prepare(t->sql);
    while (st->step()) {}
    for (const std::string& then : t->then) m_db.prepare(then)->step();
}

}  // namespace server
