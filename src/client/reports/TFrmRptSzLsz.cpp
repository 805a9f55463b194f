/*
 * Lists each money movement of a date range with its account and payment-method names, ordered by
 * account, date and type; a search builds the query from the dialog's dates and audit level, and a
 * double-click opens the row's bill through its type and id.
 */
#include "reports/TFrmRptSzLsz.h"

#include "bills/OpenBillByType.h"
#include "dataset/ClientDataSet.h"
#include "reports/CashSql.h"
#include "widgets/DataGrid.h"

#include <QDateEdit>

TFrmRptSzLsz::TFrmRptSzLsz(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptSzLsz"));
    setWindowTitle(QStringLiteral("现金银行明细帐"));
    addColumns({{"ZHMC", "结算账户"},
                {"LX", "业务类型"},
                {"RQ", "开单日期"},
                {"DH", "单号"},
                {"JEA", "收入"},
                {"JEB", "支出"},
                {"BZ", "备注"},
                {"SFKFSMC", "收款/付款方式"}});
    // Columns 6 and 7, the remark and the payment method, stay in the grid but are hidden.
    for (int i : {6, 7}) {
        platform::GridColumn c = DBGrid1->column(i);
        c.visible = false;
        DBGrid1->updateColumn(i, c);
    }
}

// Account id 0 is passed, the same value the account totals pass when they cover every account;
// the left joins keep movements whose account or method row is missing, with empty names.
QString TFrmRptSzLsz::BuildSql(const QDate& a, const QDate& b, int auditNum) {
    return QStringLiteral(
               " select M.LX, M.ZHID, M.RQ, M.ID, M.DJBH as DH, M.JEA, M.JEB, K.MC as ZHMC, S.MC as SFKFSMC from (") +
           CashMovementSql(0, a, b, auditNum) +
           QStringLiteral(
               ") M, ZH K, SFKFS S, M left join K on M.ZHID = K.ID, M left join S on M.SFKFSID = S.ID "
               "order by K.MC, M.RQ, M.LX");
}

void TFrmRptSzLsz::btnFindClick() {
    ReportSql = BuildSql(dtpRqa->date(), dtpRqb->date(), AuditNum());
    OpenDataSet();
}

void TFrmRptSzLsz::DBGrid1DblClick() {
    if (!cdsQry->isActive() || cdsQry->isEmpty()) return;
    OpenBillByType(cdsQry->value(QStringLiteral("LX")), cdsQry->value(QStringLiteral("ID")));
}
