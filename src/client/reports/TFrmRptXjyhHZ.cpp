/*
 * Shows, for each money account, the opening balance, money in, money out and closing balance of a
 * date range; a double-click opens that account's ledger for the same range.
 */
#include "reports/TFrmRptXjyhHZ.h"

#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "reports/CashSql.h"
#include "reports/TfrmBbXjyhMx.h"
#include "widgets/DataGrid.h"

#include <QDateEdit>

TFrmRptXjyhHZ::TFrmRptXjyhHZ(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptXjyhHZ"));
    setWindowTitle(QStringLiteral("现金银行总帐"));
    addColumns({{"MC", "帐户名称"},
                {"YHZH", "银行帐号"},
                {"JEA", "期初余额"},
                {"JEB", "收入"},
                {"JEC", "支出"},
                {"JED", "期末余额"}});
    // Column 1, the bank account number, is kept but hidden.
    platform::GridColumn account = DBGrid1->column(1);
    account.visible = false;
    DBGrid1->updateColumn(1, account);
}

QString TFrmRptXjyhHZ::BuildSql(const QDate& a, const QDate& b, int auditNum) {
    const QString from = JetDate(a);
    // One pass over the movements up to the end date, with no start. Rows dated before the start
    // add their net to the opening; later rows go to in and out. Movement JEA becomes the report's
    // JEB, and movement JEB becomes JEC.
    const QString inner =
        QStringLiteral(
            "select ZHID, sum(iif(RQ < %1, JEA - JEB, 0)) as QCJE_1, iif(isnull(QCJE_1), 0, QCJE_1) as QCJE, "
            "sum(iif(RQ >= %1, JEA, 0)) as JEB_1, iif(isnull(JEB_1), 0, JEB_1) as JEB, "
            "sum(iif(RQ >= %1, JEB, 0)) as JEC_1, iif(isnull(JEC_1), 0, JEC_1) as JEC from (")
            .arg(from) +
        CashMovementSql(0, std::nullopt, b, auditNum) + QStringLiteral(") M group by ZHID");
    // An account without movements up to the period's end has no row in J:
    // its figures are its stored opening amount and nothing moved, not Null
    // (which would drop the account from the list).
    const QString accounts =
        QStringLiteral(
            "select Z.ID, Z.MC, Z.YHZH, iif(isnull(Z.QCJE), 0, Z.QCJE) + iif(isnull(J.QCJE), 0, J.QCJE) as JEA, "
            "iif(isnull(J.JEB), 0, J.JEB) as JEB, iif(isnull(J.JEC), 0, J.JEC) as JEC, "
            "JEA + iif(isnull(J.JEB), 0, J.JEB) - iif(isnull(J.JEC), 0, J.JEC) as JED from ZH Z, (") +
        inner + QStringLiteral(") J, Z left join J on Z.ID = J.ZHID");
    // Accounts whose four figures are all zero are left out. Example: a stored opening of 100,
    // with 50 in and 20 out before the period and 40 in and 10 out within it, gives JEA 130, JEB
    // 40, JEC 10 and JED 160.
    return QStringLiteral("select * from (") + accounts +
           QStringLiteral(") B where JEA <> 0 or JEB <> 0 or JEC <> 0 or JED <> 0 order by ID");
}

void TFrmRptXjyhHZ::btnFindClick() {
    ReportSql = BuildSql(dtpRqa->date(), dtpRqb->date(), AuditNum());
    OpenDataSet();
}

void TFrmRptXjyhHZ::DBGrid1DblClick() {
    if (!cdsQry->isActive() || cdsQry->isEmpty()) return;
    TfrmBbXjyhMx ledger(this);
    ledger.FID = VarToIntDef(cdsQry->value(QStringLiteral("ID")));
    ledger.FDateA = dtpRqa->date();
    ledger.FDateB = dtpRqb->date();
    ledger.exec();
}
