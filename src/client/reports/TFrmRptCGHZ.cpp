#include "reports/TFrmRptCGHZ.h"

#include "reports/FilterCombo.h"
#include "widgets/DataGrid.h"

TFrmRptCGHZ::TFrmRptCGHZ(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptCGHZ"));
    setWindowTitle(QStringLiteral("货品采购汇总表"));
    CombVendor = addFilterCombo("CombVendor", QStringLiteral("供应商："));
    CombItem = addFilterCombo("CombItem", QStringLiteral("货  品："));
    addColumns({{"bh", "货品编号"},
                {"pm", "品名"},
                {"GG", "规格"},
                {"DW", "单位"},
                {"SL", "数量"},
                {"JEA", "进货金额"},
                {"JEB", "进货税额"},
                {"JEC", "价税合计"}});
    platform::GridColumn sl = DBGrid1->column(4);  // the quantity is summed too
    sl.footer = platform::FooterKind::Sum;
    DBGrid1->updateColumn(4, sl);
}

namespace {

// The purchase lines of the goods item H (the outer statement's goods):
// receipts positive, returns negative (SL1), with their price and tax rate.
QString LinesOfGoods(const QString& auditCondition, const QString& a, const QString& b, const QString& filter) {
    const auto member = [&](const char* header, const char* lines, const char* quantity) {
        return QStringLiteral(
                   " select %1 as SL1, M.DJ, M.NSL from %2 Z, %3 M, GYS K, Z inner join M on Z.ID = "
                   "M.ZBID, Z left join K on K.ID = Z.GYSID where M.HPID = H.ID and ")
                   .arg(QLatin1String(quantity), QLatin1String(header), QLatin1String(lines)) +
               auditCondition + QStringLiteral(" and M.RQ between #") + a + QStringLiteral("# and #") + b +
               QStringLiteral("# ") + filter;
    };
    return member("CGSHZB", "CGSH", "M.SL") + QStringLiteral(" union all ") + member("CGTHZB", "CGTH", "-M.SL");
}

}  // namespace

// The goods are walked in name order (their index in the sort's collation)
// and each item's lines are found by its ID and date, so the first screen
// reads the lines of its fifty goods and nothing else; summing every line
// and sorting the sums by name took seconds on a year's purchases. Only
// goods with lines in the period are listed, as before.
QString TFrmRptCGHZ::BuildSql(const QString& auditCondition, const QString& a, const QString& b, const QString& filter,
                              const QString& goods) {
    const QString lines = LinesOfGoods(auditCondition, a, b, filter);
    const auto sum = [&](const char* e) {
        return QStringLiteral("(select sum(%1) from (").arg(QLatin1String(e)) + lines + QStringLiteral(") P)");
    };
    return QStringLiteral(" select H.BH, H.PM, H.GG,H.DW, ") + sum("P.SL1") + QStringLiteral(" as SL, ") +
           sum("P.SL1 * P.DJ") + QStringLiteral(" as JEA, ") + sum("P.SL1 * P.DJ * P.NSL / 100") +
           QStringLiteral(" as JEB, JEA + JEB as JEC from HP H where exists (") + lines + QStringLiteral(") ") + goods +
           QStringLiteral(" order by H.PM");
}

// Only what the sums need: the lines that count (audited, of goods that
// exist, filtered as the report is), their quantity, price and tax rate.
QString TFrmRptCGHZ::BuildSumSql(const QString& auditCondition, const QString& a, const QString& b,
                                 const QString& filter) {
    const auto member = [&](const char* header, const char* lines, const char* quantity) {
        return QStringLiteral(
                   " select %1 as SL1, M.DJ, M.NSL from %2 Z, %3 M, GYS K, HP H, Z inner join M on Z.ID = "
                   "M.ZBID, Z left join K on K.ID = Z.GYSID, M inner join H on H.ID = M.HPID where ")
                   .arg(QLatin1String(quantity), QLatin1String(header), QLatin1String(lines)) +
               auditCondition + QStringLiteral(" and M.RQ between #") + a + QStringLiteral("# and #") + b +
               QStringLiteral("# ") + filter;
    };
    return QStringLiteral(
               " select M.SL1 as SL, M.SL1 * M.DJ as JEA, M.SL1 * M.DJ * M.NSL / 100 as JEB, JEA + JEB as JEC "
               " from (") +
           member("CGSHZB", "CGSH", "M.SL") + QStringLiteral(" union all ") + member("CGTHZB", "CGTH", "-M.SL") +
           QStringLiteral(") M ");
}

void TFrmRptCGHZ::btnFindClick() {
    const QString goods = FilterFragment(QStringLiteral(" and H.PM ="), CombItem);
    const QString filter = FilterFragment(QStringLiteral(" and K.MC ="), CombVendor) + goods;
    ReportSql = BuildSql(AuditCondition, DateA(), DateB(), filter, goods);
    SumSql = BuildSumSql(AuditCondition, DateA(), DateB(), filter);
    OpenDataSet();
}
