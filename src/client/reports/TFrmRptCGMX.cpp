/*
 * Builds the detail report: the constructor adds vendor and goods filter combos and twelve
 * columns, and btnFindClick passes the combos' combined filter and the period into
 * PurchaseLinesSql, joins its rows to GYS and HP for codes and names, and orders them by date and
 * bill number. The hidden LX and ZBID of each row let a double click open that row's bill through
 * OpenBillByType.
 */
#include "reports/TFrmRptCGMX.h"

#include "bills/OpenBillByType.h"
#include "dataset/ClientDataSet.h"
#include "reports/FilterCombo.h"
#include "reports/PurchaseLines.h"

TFrmRptCGMX::TFrmRptCGMX(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptCGMX"));
    setWindowTitle(QStringLiteral("采购明细表"));
    CombVendor = addFilterCombo("CombVendor", QStringLiteral("供应商："));
    CombItem = addFilterCombo("CombItem", QStringLiteral("货  品："));
    addColumns({{"RQ", "开单日期"},
                {"DH", "单号"},
                {"ABH", "供应商编号"},
                {"MC", "供应商名称"},
                {"BH", "货品编号"},
                {"PM", "品名"},
                {"SL", "数量"},
                {"DJ", "单价"},
                {"NSL", "税率"},
                {"JEA", "进货金额"},
                {"JEB", "进货税额"},
                {"JEC", "价税合计"}});
}

void TFrmRptCGMX::btnFindClick() {
    const QString filter = FilterFragment(QStringLiteral(" and K.MC ="), CombVendor) +
                           FilterFragment(QStringLiteral(" and H.PM ="), CombItem);
    // Amount and tax are each rounded to two decimals before JEC adds them, so the total matches
    // the two shown figures: SL1 2, DJ 1.234 and NSL 13 give JEA 2.47, JEB 0.32 and JEC 2.79.
    ReportSql =
        QStringLiteral(
            " select M.LX, M.ZBID, M.RQ, M.DJBH as DH, K.BH AS ABH, K.MC,H.BH,H.PM,M.SL1 as SL, M.DJ, M.NSL,  "
            "val(format(M.SL1 * M.DJ, '0.00')) as JEA,  val(format(M.SL1 * M.DJ * M.NSL / 100, '0.00')) as JEB,  "
            "JEA + JEB as JEC  from (") +
        PurchaseLinesSql(AuditCondition, DateA(), DateB(), filter) + QStringLiteral(") M, GYS K ,HP H") +
        QStringLiteral(" where K.ID = M.GYSID and H.ID = M.HPID") + QStringLiteral(" order by M.RQ, M.DJBH ");
    OpenDataSet();
}

void TFrmRptCGMX::DBGrid1DblClick() {
    // A closed or empty result has no current row to read LX and ZBID from.
    if (!cdsQry->isActive() || cdsQry->isEmpty()) return;
    OpenBillByType(cdsQry->value(QStringLiteral("LX")), cdsQry->value(QStringLiteral("ZBID")));
}
