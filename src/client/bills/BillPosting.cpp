#include "BillPosting.h"

#include "BillKinds.h"
#include "data/RetailSales.h"
#include "data/SqlServices.h"

using shopdesk::LedgerRule;

namespace {

const QString H13 = QStringLiteral(
    " insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  select D.RQ,");
const QString kLineColumns = QStringLiteral(",M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,");

// The moving-average cost of the goods item `goods` (a column of the
// statement) as the ledger stands: the value of the stock on hand over its
// quantity, from the ledger's sums by month. Without stock on hand there is
// no average: the goods' purchase price stands in for it.
QString MovingAverageCost(const QString& goods) {
    const QString sums = QStringLiteral(" from Inv_ItemMonth P where P.HPID = ") + goods;
    return QStringLiteral("iif((select sum(P.SL)") + sums + QStringLiteral(") > 0, (select sum(P.JE) / sum(P.SL)") +
           sums + QStringLiteral("), (select iif(isnull(G.JJ), 0, G.JJ) from HP G where G.ID = ") + goods +
           QStringLiteral("))");
}

// The line columns of rows valued at `price`: ",M.DJBH,D.HPID,D.HH,D.SL,<price>,D.SL*<price>,".
QString lineColumnsAt(const QString& price) {
    return QStringLiteral(",M.DJBH,D.HPID,D.HH,D.SL,") + price + QStringLiteral(",D.SL*") + price + QStringLiteral(",");
}

const QString kAtCost = lineColumnsAt(MovingAverageCost(QStringLiteral("D.HPID")));

QString tail(const QString& billNo) { return QStringLiteral(" where M.ID=D.ZBID   and M.DJBH=") + QuotedStr(billNo); }

const shopdesk::BillKind* kindOf(const QString& headerTable) {
    const shopdesk::BillKind* kind = shopdesk::billKindOfTable(headerTable.trimmed().toStdString());
    return kind && shopdesk::isHeaderTable(*kind, headerTable.trimmed().toStdString()) ? kind : nullptr;
}

// "from CGSHZB M,CGSH D "
QString fromTables(const shopdesk::BillKind& k) {
    return QStringLiteral("from %1 M,%2 D ").arg(QLatin1String(k.headerTable), QLatin1String(k.lineTable));
}

// The ledger's BillType of the kind's rows: its own, or the bill number's
// prefix for kinds whose lists open them in several kinds (LL, LS, LW).
QString ledgerType(const shopdesk::BillKind& k, const QString& billNo) {
    return QuotedStr(*k.ledgerType ? QLatin1String(k.ledgerType) : billNo.left(2).toUpper());
}

QString sign(const shopdesk::BillKind& k) { return QLatin1Char(',') + QString::number(k.ledgerSign); }

// Stock leaves (and a sale comes back) at its moving-average cost, so the
// ledger's amounts value the stock at cost; receipts come in at their price.
// A sale's and a retail sale's line keep that cost (CBDJ), set by the posting
// just before their rows are written.
bool keepsLineCost(const shopdesk::BillKind& k) {
    return k.ledger == LedgerRule::RetailSale || std::string_view(k.code) == "XSKD" ||
           std::string_view(k.code) == "XSTH";
}

QString tradeColumns(const shopdesk::BillKind& k) {
    if (keepsLineCost(k)) return lineColumnsAt(QStringLiteral("D.CBDJ"));
    return k.ledgerSign < 0 ? kAtCost : kLineColumns;
}

// The statement that sets the lines' cost (CBDJ) of a bill that keeps it.
QString lineCostStatement(const shopdesk::BillKind& k, const QString& billNo, qint64 headerId = 0) {
    const QString lines = QLatin1String(k.lineTable);
    const QString set =
        QStringLiteral(" update %1 set CBDJ = ").arg(lines) + MovingAverageCost(lines + QStringLiteral(".HPID"));
    if (headerId > 0) return set + QStringLiteral(" where ZBID = %1").arg(headerId);
    return set + QStringLiteral(" where ZBID in (select ID from %1 where DJBH = ").arg(QLatin1String(k.headerTable)) +
           QuotedStr(billNo) + QStringLiteral(")");
}

// Trade rows: partner, salesman, warehouse and the header's kind column (as F1).
QString tradeRows(const shopdesk::BillKind& k, const QString& billNo) {
    return H13 + ledgerType(k, billNo) + sign(k) + tradeColumns(k) +
           QStringLiteral("M.%1,M.YWY,M.CKID,M.%2 ").arg(QLatin1String(k.ledgerPartner), QLatin1String(k.ledgerKind)) +
           fromTables(k) + tail(billNo);
}

// The statement that takes a bill's rows out of the ledger.
QString unpostingStatement(const QString& billNo) {
    return QStringLiteral(" Delete from Inv_Itemlist where DJBH=") + QuotedStr(billNo);
}

}  // namespace

bool PostsStockOnSave(const QString& headerTable) {
    const shopdesk::BillKind* kind = kindOf(headerTable);
    return kind && kind->postsOnSave();
}

QStringList SavePostingStatements(const QString& headerTable, const QString& billNo, qint64 headerId) {
    const shopdesk::BillKind* kind = kindOf(headerTable);
    if (!kind || !kind->postsOnSave()) return {};
    // only a paid sale is in the ledger, its lines at the cost of the stock they leave
    const QString paid = QStringLiteral(" and ") + PaidRetailSale(QStringLiteral("M"));
    QStringList out{unpostingStatement(billNo), lineCostStatement(*kind, billNo, headerId)};
    if (kind->ledger != LedgerRule::RetailSale || headerId <= 0) return out << tradeRows(*kind, billNo) + paid;
    // Goods returned come back in at the cost their sale took them out, so
    // that the stock's value and the sale's profit are undone exactly.
    const QString lines = QLatin1String(kind->lineTable);
    out << QStringLiteral(
               " update %1 set CBDJ = (select iif(isnull(S.CBDJ), G.JJ, S.CBDJ) from %2 SZ, %1 S, HP G "
               "where S.ZBID = SZ.ID and G.ID = S.HPID and SZ.DJBH = %1.SRCNO and S.HH = %1.SRCSEQ) "
               "where ZBID = %3 and SL < 0 and SRCNO <> ''")
               .arg(lines, QLatin1String(kind->headerTable))
               .arg(headerId);
    out << tradeRows(*kind, billNo) + paid + QStringLiteral(" and ") + RetailSoldLine(QStringLiteral("D"));
    out << H13 + ledgerType(*kind, billNo) + QStringLiteral(",1,M.DJBH,D.HPID,D.HH,-D.SL,D.CBDJ,-D.SL*D.CBDJ,") +
               QStringLiteral("M.%1,M.YWY,M.CKID,M.%2 ")
                   .arg(QLatin1String(kind->ledgerPartner), QLatin1String(kind->ledgerKind)) +
               fromTables(*kind) + tail(billNo) + paid + QStringLiteral(" and ") +
               RetailReturnLine(QStringLiteral("D"));
    return out;
}
