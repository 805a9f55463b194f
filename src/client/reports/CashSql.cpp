#include "reports/CashSql.h"

#include "data/RetailSales.h"

#include <QStringList>

namespace {

QString day(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// One source of money movements: the statement up to its "where", the
// audit test first when the source is a bill.
struct Source {
    const char* select;
    const char* filter;  // conditions before the date condition; null for transfers
    const char* accountColumn;
};

// In the order in which the movements are joined. A return is stored as a
// positive amount and lowers the side of the bill it reverses. A payment
// (receipt) that uses the partner's advance moves no account.
constexpr Source kSources[] = {
    {"select '采购收货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, XFJE as JEB, JE as JYJE from CGSHZB",
     "XFJE <> 0", "ZHID"},
    {"select '采购付款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, FKJE as JEB, JE as JYJE from CGFKZB",
     "SYJY = 0", "ZHID"},
    {"select '采购退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, -XFJE as JEB, JE as JYJE from CGTHZB",
     "XFJE <> 0", "ZHID"},
    {"select '销售出库' as LX, ZHID,SFKFSID, RQ, ID, DJBH, XSJE as JEA, 0.000 as JEB, JE as JYJE from XSKDZB",
     "XSJE <> 0", "ZHID"},
    {"select '销售收款' as LX, ZHID,SFKFSID, RQ, ID, DJBH, FKJE as JEA, 0.000 as JEB, JE as JYJE from XSSKZB",
     "SYJY = 0", "ZHID"},
    {"select '销售退货' as LX, ZHID,SFKFSID, RQ, ID, DJBH, -XSJE as JEA, 0.000 as JEB, JE as JYJE from XSTHZB",
     "XSJE <> 0", "ZHID"},
    {"select '费用开支' as LX, ZHID,SFKFSID, RQ, ID, DJBH, 0.000 as JEA, JE as JEB, JE as JYJE from FYKZZB", "",
     "ZHID"},
    {"select '其它收入' as LX, ZHID,SFKFSID, RQ, ID, DJBH, JE as JEA, 0.000 as JEB, JE as JYJE from QTSRZB", "",
     "ZHID"},
    {"select '帐户转入' as LX, ZRZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, JE as JEA, 0.000 as JEB, JE as JYJE "
     "from YHCKQK",
     nullptr, "ZRZHID"},
    {"select '帐户转出' as LX, ZCZHID as ZHID,0 as SFKFSID, RQ, ID, '' as DJBH, 0.000 as JEA, JE as JEB, JE as JYJE "
     "from YHCKQK",
     nullptr, "ZCZHID"},
};

}  // namespace

QString CashMovementSql(qint64 accountId, const std::optional<QDate>& from, const QDate& to, int auditNum) {
    const QString dates = from ? QStringLiteral("RQ between #%1# and #%2#").arg(day(*from), day(to))
                               : QStringLiteral("RQ <= #%1#").arg(day(to));
    const QString audited = QStringLiteral("uFlag = %1").arg(auditNum);
    QStringList parts;
    for (const Source& s : kSources) {
        QStringList conditions;
        if (s.filter) {
            conditions << audited;
            if (*s.filter) conditions << QString::fromUtf8(s.filter);
        }
        conditions << dates;
        if (accountId > 0) conditions << QStringLiteral("%1 = %2").arg(QLatin1String(s.accountColumn)).arg(accountId);
        parts << QString::fromUtf8(s.select) + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    }
    // The till's payments, each into its account on the day of its paid sale
    // (whose date holds the time of day as well); a refund is a negative
    // amount in.
    QString till = QStringLiteral(
                       "select '零售' as LX, F.ZHID, F.SFKFSID, left(Z.RQ, 10) as RQ, Z.ID, Z.DJBH, F.JE as JEA, "
                       "0.000 as JEB, Z.JE as JYJE from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and ") +
                   PaidRetailSale(QStringLiteral("Z"));
    if (from) till += QStringLiteral(" and Z.RQ >= #%1#").arg(day(*from));
    till += QStringLiteral(" and Z.RQ < #%1#").arg(day(to.addDays(1)));
    if (accountId > 0) till += QStringLiteral(" and F.ZHID = %1").arg(accountId);
    parts << till;
    return parts.join(QStringLiteral(" union all "));
}

QString IncomeExpenseSql(qint64 categoryId, const QDate& from, const QDate& to, int auditNum) {
    QString c = QStringLiteral("Z.RQ between #%1# and #%2#").arg(day(from), day(to));
    if (categoryId > 0) c += QStringLiteral(" and M.SRZCLBID = %1").arg(categoryId);
    const QString audited = QStringLiteral("Z.uFlag = %1").arg(auditNum);
    return QStringLiteral(
               "select '费用开支' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID, M.JE as JEA, 0.00000 as JEB "
               "from FYKZZB Z, FYKZ M where M.ZBID = Z.ID and ") +
           audited + QStringLiteral(" and ") + c +
           QStringLiteral(
               " union all select '其它收入' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID, 0.00000 as JEA, "
               "M.JE as JEB from QTSRZB Z, QTSR M where M.ZBID = Z.ID and ") +
           audited + QStringLiteral(" and ") + c;
}
