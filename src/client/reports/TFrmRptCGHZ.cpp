#include "reports/TFrmRptCGHZ.h"

#include "reports/FilterCombo.h"
#include "reports/PurchaseLines.h"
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

QString TFrmRptCGHZ::BuildSql(const QString& auditCondition, const QString& a, const QString& b,
                              const QString& filter) {
    const QString g =
        QStringLiteral(
            " select M.HPID,  sum(M.SL1) as SL,  sum(M.SL1 * M.DJ) as JEA,  sum(M.SL1 * M.DJ * M.NSL / 100) "
            "as JEB,  JEA + JEB as JEC  from (") +
        PurchaseLinesSql(auditCondition, a, b, filter) + QStringLiteral(") M ") + QStringLiteral(" group by M.HPID");
    return QStringLiteral(" select  H.BH, H.PM, H.GG,H.DW, B.SL, B.JEA, B.JEB, B.JEC  from HP H, (") + g +
           QStringLiteral(") as B ") + QStringLiteral(" where H.ID = B.HPID ") + QStringLiteral(" order by H.PM");
}

void TFrmRptCGHZ::btnFindClick() {
    ReportSql = BuildSql(AuditCondition, DateA(), DateB(),
                         FilterFragment(QStringLiteral(" and K.MC ="), CombVendor) +
                             FilterFragment(QStringLiteral(" and H.PM ="), CombItem));
    OpenDataSet();
}
