/*
 * Sums income and expense per category for the chosen period: BuildSql groups the rows of
 * IncomeExpenseSql by SRZCLBID and joins SRZCLB for code and name, ordered by code. A double click
 * opens TfrmBbSzMx for the row's category over the same dates.
 */
#include "reports/TFrmRptSzHZ.h"

#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "reports/CashSql.h"
#include "reports/TfrmBbSzMx.h"
#include "widgets/DataGrid.h"

#include <QDateEdit>

TFrmRptSzHZ::TFrmRptSzHZ(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptSzHZ"));
    setWindowTitle(QStringLiteral("费用开支及其它收入汇总表"));
    addColumns({{"BH", "编号"}, {"MC", "收入支出类别名称"}, {"JEB", "收入金额"}, {"JEA", "支出金额"}});
}

QString TFrmRptSzHZ::BuildSql(const QDate& a, const QDate& b, int auditNum) {
    const QString sums = QStringLiteral("select M.SRZCLBID, sum(M.JEA) as JEA1, sum(M.JEB) as JEB1 from (") +
                         IncomeExpenseSql(0, a, b, auditNum) + QStringLiteral(") M group by M.SRZCLBID");
    // The join is in the WHERE clause, so categories with no rows in the period are not listed;
    // L.ID is selected for the drill-down, not as a column.
    return QStringLiteral("select L.ID, L.BH, L.MC, B.JEA1 as JEA, B.JEB1 as JEB from SRZCLB L, (") + sums +
           QStringLiteral(") as B where L.ID = B.SRZCLBID order by L.BH");
}

void TFrmRptSzHZ::btnFindClick() {
    // The dates are passed as QDate values, not the DateA/DateB strings.
    ReportSql = BuildSql(dtpRqa->date(), dtpRqb->date(), AuditNum());
    OpenDataSet();
}

void TFrmRptSzHZ::DBGrid1DblClick() {
    // A closed or empty result has no category to open.
    if (!cdsQry->isActive() || cdsQry->isEmpty()) return;
    TfrmBbSzMx ledger(this);
    ledger.FID = VarToIntDef(cdsQry->value(QStringLiteral("ID")));
    ledger.FDateA = dtpRqa->date();
    ledger.FDateB = dtpRqb->date();
    // Modal: the report waits until the ledger closes.
    ledger.exec();
}
