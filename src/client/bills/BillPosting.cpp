#include "BillPosting.h"

#include "data/RetailSales.h"
#include "data/SqlServices.h"

namespace {

const QString H13 = QStringLiteral(
    " insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  select D.RQ,");
const QString H11 =
    QStringLiteral(" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,Employee,CKID)  select D.RQ,");
const QString H10 = QStringLiteral(" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,");

QString tail(const QString& billNo) {
    return QStringLiteral(" where M.ID=D.ZBID   and M.DJBH=") + QuotedStr(billNo);
}

QString prefixOf(const QString& billNo) { return billNo.left(2).toUpper(); }

}  // namespace

namespace {

// One ledger row per line of the bill, by its kind.
QStringList insertStatements(const PostingInput& in) {
    const QString table = in.headerTable.trimmed().toUpper();
    const QString w = tail(in.billNo);
    const QString trade = QStringLiteral(",M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,");
    if (table == QLatin1String("CGSHZB"))
        return {H13 + QuotedStr(QStringLiteral("CS")) + QStringLiteral(",1") + trade +
                QStringLiteral("M.GYSID,M.YWY,M.CKID,M.CGLX from CGSHZB M,CGSH D ") + w};
    if (table == QLatin1String("CGTHZB"))
        return {H13 + QuotedStr(QStringLiteral("CT")) + QStringLiteral(",-1") + trade +
                QStringLiteral("M.GYSID,M.YWY,M.CKID,M.THLX from CGTHZB M,CGTH D ") + w};
    if (table == QLatin1String("XSKDZB"))
        return {H13 + QuotedStr(QStringLiteral("XS")) + QStringLiteral(",-1") + trade +
                QStringLiteral("M.KHID,M.YWY,M.CKID,M.XSLX from XSKDZB M,XSKD D ") + w};
    if (table == QLatin1String("XSTHZB"))
        return {H13 + QuotedStr(QStringLiteral("XT")) + QStringLiteral(",1") + trade +
                QStringLiteral("M.KHID,M.YWY,M.CKID,M.THLX from XSTHZB M,XSTH D ") + w};
    if (table == QLatin1String("LLZB"))  // LL, LS or LW by kind
        return {H11 + QuotedStr(prefixOf(in.billNo)) + QStringLiteral(",-1") + trade +
                QStringLiteral("M.JSR,M.CKID from LLZB M,LL D ") + w};
    if (table == QLatin1String("TLZB"))
        return {H11 + QuotedStr(QStringLiteral("TL")) + QStringLiteral(",1") + trade +
                QStringLiteral("M.JSR,M.CKID from TLZB M,TL D ") + w};
    if (table == QLatin1String("KCPDZB")) {
        // A stock take posts the difference between the counted and the book
        // quantity; an adjustment posts its quantity. Lines without a
        // difference write nothing.
        const QString q = in.stockTake ? QStringLiteral("D.SL-D.F1") : QStringLiteral("D.SL");
        // the amount is that of the quantity posted
        return {H10 + QuotedStr(in.czy) + QStringLiteral(",1,M.DJBH,D.HPID,D.HH,") + q + QStringLiteral(",D.DJ,(") + q +
                QStringLiteral(")*D.DJ,M.CKID from KCPDZB M,KCPD D ") + w + QStringLiteral(" and (") + q +
                QStringLiteral(") <> 0")};
    }
    if (table == QLatin1String("CPJCZB"))  // CJ, SJ or WJ by kind
        return {H10 + QuotedStr(prefixOf(in.billNo)) + QStringLiteral(",1") + trade +
                QStringLiteral("M.CKID from CPJCZB M,CPJC D ") + w};
    if (table == QLatin1String("CKDBZB"))  // into the receiving, out of the sending warehouse
        return {H10 + QuotedStr(in.dbType) + QStringLiteral(",1") + trade +
                    QStringLiteral("M.DRCID from CKDBZB M,CKDB D ") + w,
                H10 + QuotedStr(in.dbType) + QStringLiteral(",-1") + trade +
                    QStringLiteral("M.DCCID from CKDBZB M,CKDB D ") + w};
    if (table == QLatin1String("QTKCBDZB"))  // the change type says in or out
        return {H10 + QuotedStr(QStringLiteral("QB")) + QStringLiteral(",iif(L.RKL,1,-1)") + trade +
                QStringLiteral("M.CKID from QTKCBDZB M,QTKCBD D,QTKCBDLX L where M.ID=D.ZBID and "
                               "M.QTKCBDLXID=L.ID and M.DJBH=") +
                QuotedStr(in.billNo)};
    return {};
}

}  // namespace

bool PostsStockOnAudit(const QString& headerTable) {
    static const QStringList tables{QStringLiteral("CGSHZB"), QStringLiteral("CGTHZB"), QStringLiteral("XSKDZB"),
                                    QStringLiteral("XSTHZB"), QStringLiteral("LLZB"),   QStringLiteral("TLZB"),
                                    QStringLiteral("KCPDZB"), QStringLiteral("CPJCZB"), QStringLiteral("CKDBZB"),
                                    QStringLiteral("QTKCBDZB")};
    return tables.contains(headerTable.trimmed().toUpper());
}

QStringList PostingStatements(const PostingInput& in) {
    QStringList out = insertStatements(in);
    // The ledger never holds a bill's rows twice: whatever an earlier final
    // audit left (the levels raised since, or a retry) goes first.
    if (!out.isEmpty()) out.prepend(UnpostingStatement(in.billNo));
    return out;
}

QString UnpostingStatement(const QString& billNo) {
    return QStringLiteral(" Delete from Inv_Itemlist where DJBH=") + QuotedStr(billNo);
}

bool PostsStockOnSave(const QString& headerTable) {
    return headerTable.trimmed().compare(QLatin1String("LSKDZB"), Qt::CaseInsensitive) == 0;
}

QStringList SavePostingStatements(const QString& headerTable, const QString& billNo) {
    if (!PostsStockOnSave(headerTable)) return {};
    return {UnpostingStatement(billNo),
            H13 + QuotedStr(QStringLiteral("PS")) + QStringLiteral(",-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,") +
                QStringLiteral("M.KHID,M.YWY,M.CKID,M.XSLX from LSKDZB M,LSKD D    ") + tail(billNo) +
                QStringLiteral(" and ") + PaidRetailSale(QStringLiteral("M"))};
}
