#include "reports/TFrmRPTCkkcHz.h"

#include "reports/FilterCombo.h"
#include "reports/StockFilter.h"

#include "BillKinds.h"
#include "data/SqlServices.h"
#include "data/ValueHelpers.h"

#include <QDate>
#include <QLabel>

TFrmRPTCkkcHz::TFrmRPTCkkcHz(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRPTCkkcHz"));
    setWindowTitle(QStringLiteral("库存总帐"));
    Label1->setText(QStringLiteral("日  期："));
    CombStock = addFilterCombo("CombStock", QStringLiteral("仓  库："));
    CombItemType = addFilterCombo("CombItemType", QStringLiteral("货品类别："));
    CombItem = addFilterCombo("CombItem", QStringLiteral("货   品："));
    addColumns({{"BH", "货品编号"},
                {"PM", "品名"},
                {"GG", "规格"},
                {"DW", "单位"},
                {"SLA", "期初|数量"},
                {"JEA", "期初|金额"},
                {"SLB", "收入|数量"},
                {"JEB", "收入|金额"},
                {"SLC", "发出|数量"},
                {"JEC", "发出|金额"},
                {"SLD", "期末|数量"},
                {"JED", "期末|金额"}});
}

namespace {

// The period as the statements read it: the opening balance is the ledger
// before the first day (or before the day after the last, when the dates are
// the wrong way round): the sums of the whole months before it kept in
// Inv_ItemMonth, plus the ledger rows of its own month up to that day. Only
// the months' sums and the rows from the first day's month on are read,
// never the whole ledger.
struct Period {
    QString a, b;        // the user's dates
    QString moves;       // what a received or issued row must also be ("" any)
    QString opening;     // the first day the opening balance leaves out
    QString monthStart;  // the first day of the opening's month
    QString month;       // that month as yyyymm: the kept months before it
};

Period PeriodOf(const QString& a, const QString& b, TFrmRPTCkkcHz::Scope scope) {
    const QDate first = QDate::fromString(a, QStringLiteral("yyyy-MM-dd"));
    const QDate after = QDate::fromString(b, QStringLiteral("yyyy-MM-dd")).addDays(1);
    const QDate opening = first.isValid() && after.isValid() && after < first ? after : first;
    // a transfer's two rows, in and out of the shop's warehouses, carry its
    // kind (DBTYPE, which the transfer window writes as the kind's code)
    const QString transfer = QLatin1String(shopdesk::billKind("CKDB").code);
    const QString moves =
        scope == TFrmRPTCkkcHz::Scope::All ? QStringLiteral(" and M.BillType <> '%1'").arg(transfer) : QString();
    return {a,
            b,
            moves,
            opening.toString(QStringLiteral("yyyy-MM-dd")),
            QDate(opening.year(), opening.month(), 1).toString(QStringLiteral("yyyy-MM-dd")),
            QString::number(opening.year() * 100 + opening.month())};
}

// One row per ledger row of the read months, one per goods item, warehouse
// and whole month before them: goods, warehouse and the eight columns
// (opening, received, issued, closing; quantity and amount).
QString PeriodRows(const Period& p) {
    const auto before = [&](const char* e) {
        return QStringLiteral("iif(M.RQ < #%1#, %2, 0)").arg(p.opening, QLatin1String(e));
    };
    const auto moved = [&](int flag, const char* e) {
        return QStringLiteral("iif(M.Flag = %1 and M.RQ >= #%2#%4, %3, 0)")
            .arg(flag)
            .arg(p.a, QLatin1String(e), p.moves);
    };
    return QStringLiteral(" select M.HPID, M.CKID, ") + before("M.SL * M.Flag") + QStringLiteral(" as QS, ") +
           before("M.JE * M.Flag") + QStringLiteral(" as QJ, ") + moved(1, "M.SL") + QStringLiteral(" as RS, ") +
           moved(1, "M.JE") + QStringLiteral(" as RJ, ") + moved(-1, "M.SL") + QStringLiteral(" as FS, ") +
           moved(-1, "M.JE") + QStringLiteral(" as FJ, M.SL * M.Flag as TS, M.JE * M.Flag as TJ ") +
           QStringLiteral(" from Inv_ItemList M where M.RQ >= #") + p.monthStart + QStringLiteral("# and M.RQ <= #") +
           p.b + QStringLiteral("# ") +
           QStringLiteral(" union all select P.HPID, P.CKID, P.SL, P.JE, 0, 0, 0, 0, P.SL, P.JE ") +
           QStringLiteral(" from Inv_ItemMonth P where P.YM < ") + p.month;
}

// The eight sums per goods item over the warehouses in scope, named as the
// report's columns.
QString SumsPerGoods(const Period& p, const QString& warehouses, const QString& stockFilter) {
    return QStringLiteral(" select M.HPID, sum(M.QS) as SLA, sum(M.QJ) as JEA, sum(M.RS) as SLB, sum(M.RJ) as JEB, ") +
           QStringLiteral(" sum(M.FS) as SLC, sum(M.FJ) as JEC, sum(M.TS) as SLD, sum(M.TJ) as JED from (") +
           PeriodRows(p) + QStringLiteral(") M, ") + warehouses + QStringLiteral(" where M.CKID = C.ID ") +
           stockFilter + QStringLiteral(" group by M.HPID ");
}

// The report's condition: goods with any quantity not zero (of the source `t`).
QString AnyQuantity(const char* t) {
    return QStringLiteral(" (%1.SLA <> 0 or %1.SLB <> 0 or %1.SLC <> 0 or %1.SLD <> 0) ").arg(QLatin1String(t));
}

}  // namespace

// Goods without ledger rows in the period would show only zeros, which the
// outer condition drops: the goods are joined to the sums (not the sums to
// every goods item), so the engine reads the goods that moved and nothing else.
QString TFrmRPTCkkcHz::BuildSql(const QString& a, const QString& b, const QString& warehouses, const QString& filter,
                                Scope scope) {
    const Period p = PeriodOf(a, b, scope);
    const QString rows = PeriodRows(p);
    const QString s = QStringLiteral(" select HPID, sum(QS) as QCJCSL, sum(QJ) as QCJCJE, sum(RS) as BQSRSL, ") +
                      QStringLiteral(" sum(RJ) as BQSRJE, sum(FS) as BQFCSL, sum(FJ) as BQFCJE, sum(TS) as SLD, ") +
                      QStringLiteral(" sum(TJ) as JED from (") + rows + QStringLiteral(") M, HP A,") + warehouses +
                      QStringLiteral(" where M.HPID=A.ID and M.CKID=C.ID ") + filter +
                      QStringLiteral(" group by HPID ");
    const QString g = QStringLiteral(
                          "select H.ID, H.BH, H.PM, H.GG,H.DW, iif(isnull(J.QCJCSL), 0, J.QCJCSL) as SLA, "
                          "iif(isnull(J.QCJCJE), 0, J.QCJCJE) as JEA, iif(isnull(J.BQSRSL), 0, J.BQSRSL) as SLB, "
                          "iif(isnull(J.BQSRJE), 0, J.BQSRJE) as JEB, iif(isnull(J.BQFCSL), 0, J.BQFCSL) as SLC, "
                          "iif(isnull(J.BQFCJE), 0, J.BQFCJE) as JEC, iif(isnull(J.SLD), 0, J.SLD) as SLD, "
                          "iif(isnull(J.JED), 0, J.JED) as JED from  HP  as H, (") +
                      s + QStringLiteral(") J, H inner join J on H.ID = J.HPID");
    return QStringLiteral("select * from (") + g + QStringLiteral(") H ") + QStringLiteral("where") + AnyQuantity("H") +
           QStringLiteral("order by H.PM");
}

// The goods are walked through their index in the sort's collation, and each
// item's sums are read by its ID (the months' and the ledger's indexes lead
// with HPID), so the first screen costs its fifty goods' lookups; grouping
// the whole month and sorting 200,000 sums by name took seconds before the
// first row. Each column sums the same values as the grouped statement
// (months before the opening's month, then that month's rows up to the last
// day), so the rows are the same, and goods that never moved show zeros only
// and are dropped by the same condition.
QString TFrmRPTCkkcHz::BuildWalkSql(const QString& a, const QString& b, const QString& warehouses,
                                    const QString& stockFilter, const QString& goodsFilter, Scope scope) {
    const Period p = PeriodOf(a, b, scope);
    const QString rows = QStringLiteral(" from Inv_ItemList M, ") + warehouses +
                         QStringLiteral(" where M.HPID = A.ID and M.CKID = C.ID and M.RQ >= #") + p.monthStart +
                         QStringLiteral("# and M.RQ <= #") + p.b + QStringLiteral("# ") + stockFilter;
    const QString months = QStringLiteral(" from Inv_ItemMonth P, ") + warehouses +
                           QStringLiteral(" where P.HPID = A.ID and P.CKID = C.ID and P.YM < ") + p.month + stockFilter;
    // the ledger rows of the read month that count, summed; with the kept
    // months when `month` names their column
    const auto sum = [&](const QString& when, const char* value, const char* month) {
        QString inner = QStringLiteral(" select ") + QLatin1String(value) + QStringLiteral(" as V ") + rows + when;
        if (month)
            inner += QStringLiteral(" union all select P.") + QLatin1String(month) + QStringLiteral(" ") + months;
        return QStringLiteral("nz((select sum(T.V) from (") + inner + QStringLiteral(") T), 0)");
    };
    const QString opening = QStringLiteral(" and M.RQ < #") + p.opening + QStringLiteral("# ");
    const auto moved = [&](int flag) {
        return QStringLiteral(" and M.Flag = %1 and M.RQ >= #%2#").arg(flag).arg(p.a) + p.moves;
    };
    const QString walk =
        QStringLiteral("select A.ID, A.BH, A.PM, A.GG, A.DW, ") + sum(opening, "M.SL * M.Flag", "SL") +
        QStringLiteral(" as SLA, ") + sum(opening, "M.JE * M.Flag", "JE") + QStringLiteral(" as JEA, ") +
        sum(moved(1), "M.SL", nullptr) + QStringLiteral(" as SLB, ") + sum(moved(1), "M.JE", nullptr) +
        QStringLiteral(" as JEB, ") + sum(moved(-1), "M.SL", nullptr) + QStringLiteral(" as SLC, ") +
        sum(moved(-1), "M.JE", nullptr) + QStringLiteral(" as JEC, ") + sum(QString(), "M.SL * M.Flag", "SL") +
        QStringLiteral(" as SLD, ") + sum(QString(), "M.JE * M.Flag", "JE") +
        QStringLiteral(" as JED from HP A where 1 = 1 ") + goodsFilter;
    return QStringLiteral("select * from (") + walk + QStringLiteral(") H where") + AnyQuantity("H") +
           QStringLiteral("order by H.PM");
}

// Grouped once over the month (no walk over every goods item), the goods
// joined only to apply their filter, no names and no sort; the condition on
// the quantities drops the same goods as the report does, so amounts of
// goods left out are not summed.
QString TFrmRPTCkkcHz::BuildSumSql(const QString& a, const QString& b, const QString& warehouses,
                                   const QString& stockFilter, const QString& goodsFilter, Scope scope) {
    return QStringLiteral("select J.JEA, J.JEB, J.JEC, J.JED from HP A, (") +
           SumsPerGoods(PeriodOf(a, b, scope), warehouses, stockFilter) +
           QStringLiteral(") J, A inner join J on A.ID = J.HPID where") + AnyQuantity("J") + goodsFilter;
}

void TFrmRPTCkkcHz::btnFindClick() {
    const QString warehouses = WarehouseSubquery();
    const QString stock = FilterFragment(QStringLiteral(" and C.MC ="), CombStock);
    const QString goods =
        FilterFragment(QStringLiteral(" and A.PM ="), CombItem) + ItemTypeFragment(FilterValue(CombItemType));
    // every warehouse of the shop in scope: a transfer between two moves nothing
    const Scope scope =
        stock.isEmpty() && VarToIntDef(GetSqlValue(QStringLiteral("select count(*) from ") + warehouses)) ==
                               VarToIntDef(GetSqlValue(QStringLiteral("select count(*) from CK")))
            ? Scope::All
            : Scope::Some;
    ReportSql = BuildWalkSql(DateA(), DateB(), warehouses, stock, goods, scope);
    SumSql = BuildSumSql(DateA(), DateB(), warehouses, stock, goods, scope);
    AllRowsSql = BuildSql(DateA(), DateB(), warehouses, stock + goods, scope);
    OpenDataSet();
}
