/*
 * Shows the expense and other-income lines of one category between two dates, with the category's
 * number and name and the date range above the grid. The opener sets FID and the dates. The show
 * binds the grid and fills the labels, IniRecord sets the ledger query, and the bill action opens
 * the selected row's bill; the action is enabled only when there are rows.
 */
#include "reports/TfrmBbSzMx.h"

#include "bills/OpenBillByType.h"
#include "data/SqlServices.h"
#include "data/TDataBb.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "reports/CashSql.h"
#include "reports/TFrmRptModal.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QLabel>
#include <QLocale>

namespace {

// Dates are written in the Chinese long format whatever the system locale.
QString longDate(const QDate& d) { return QLocale(QLocale::Chinese, QLocale::China).toString(d, QLocale::LongFormat); }

}  // namespace

TfrmBbSzMx::TfrmBbSzMx(QWidget* parent) : TfrmComMx(parent) {
    setObjectName(QStringLiteral("frmBbSzMx"));
    setWindowTitle(QStringLiteral("费用开支及其它收入明细表"));
    Label1->setText(QStringLiteral("费用开支及其它收入明细表"));
    labTj = addValueLabel(QStringLiteral("查看日期:"), "labTj");
    labBH = addValueLabel(QStringLiteral("编    号:"), "labBH");
    labMC = addValueLabel(QStringLiteral("收入支出类别名称:"), "labMC");
    const struct {
        const char* field;
        const char* title;
    } columns[] = {{"RQ", "记帐日期"}, {"LX", "业务类型"}, {"DJBH", "单号"}, {"JEA", "支出金额"}, {"JEB", "收入金额"}};
    for (const auto& c : columns) {
        platform::GridColumn col;
        col.fieldName = QLatin1String(c.field);
        col.title = QString::fromUtf8(c.title);
        DBGrid1->addColumn(col);
    }
    makeBillAction();
}

QString TfrmBbSzMx::LedgerSql(qint64 categoryId, const QDate& a, const QDate& b, int auditNum) {
    return QStringLiteral("select M.LX, M.ZBID, M.RQ, M.DJBH, M.JEA, M.JEB from (") +
           IncomeExpenseSql(categoryId, a, b, auditNum) + QStringLiteral(") as M order by M.RQ, M.DJBH");
}

void TfrmBbSzMx::FormShow() {
    // Without the report data module, the grid keeps whatever source it had.
    if (DataBb) DBGrid1->setDataSource(DataBb->sSzMx);
    labTj->setText(longDate(FDateA) + QStringLiteral(" 至 ") + longDate(FDateB));
    TempDataSet tmp;
    // FID is an integer, so it is formatted straight into the query; an unknown id leaves both
    // labels empty.
    tmp->setCommandText(QStringLiteral("select BH, MC from SRZCLB where ID = %1").arg(FID));
    tmp->open();
    const bool found = !tmp->isEmpty();
    labBH->setText(found ? tmp->value(QStringLiteral("BH")).toString() : QString());
    labMC->setText(found ? tmp->value(QStringLiteral("MC")).toString() : QString());
    // The base show runs last, after the labels are filled.
    TfrmComMx::FormShow();
}

void TfrmBbSzMx::IniRecord() {
    if (platform::ClientDataSet* ds = workingDataSet())
        ds->setCommandText(LedgerSql(FID, FDateA, FDateB, TFrmRptModal::AuditNum()));
    TfrmComMx::IniRecord();
}

void TfrmBbSzMx::SetButton() {
    TfrmComMx::SetButton();
    platform::ClientDataSet* ds = workingDataSet();
    aDj->setEnabled(ds && ds->isActive() && !ds->isEmpty());
}

void TfrmBbSzMx::aDjExecute() {
    platform::ClientDataSet* ds = workingDataSet();
    if (!ds || !ds->isActive() || ds->isEmpty()) return;
    // The bill is found by its type LX and its header id ZBID.
    OpenBillByType(ds->value(QStringLiteral("LX")), ds->value(QStringLiteral("ZBID")));
}
