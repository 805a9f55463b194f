/*
 * Lists the fully audited expense and other-income lines of a date range, for one category or for
 * all, and opens a row's bill on double-click. Each show reloads the category names into the
 * filter; a search turns the chosen name into a category id, builds the query and opens it.
 */
#include "reports/TFrmRptSzMx.h"

#include "bills/OpenBillByType.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "reports/CashSql.h"
#include "reports/FilterCombo.h"
#include "widgets/DataGrid.h"

#include <QDateEdit>

TFrmRptSzMx::TFrmRptSzMx(QWidget* parent) : TFrmRptModal(parent) {
    setObjectName(QStringLiteral("FrmRptSzMx"));
    setWindowTitle(QStringLiteral("费用开支及其它收入明细表"));
    CombLB = addFilterCombo("CombLB", QStringLiteral("收支类别："));
    addColumns({{"RQ", "记帐日期"}, {"LX", "业务类型"}, {"DJBH", "单号"}, {"JEB", "收入金额"}, {"JEA", "支出金额"}});
}

void TFrmRptSzMx::FormShow() {
    TFrmRptModal::FormShow();
    if (!TData::instance()) return;
    // Clearing the combo also clears its edit text, so the typed name is saved first and put back
    // after the reload; without a data module the list stays as it was.
    QStringList names;
    SqlToStrings(names, QStringLiteral("select MC from SRZCLB order by MC "), *TData::instance()->Tmp);
    const QString text = CombLB->currentText();
    CombLB->clear();
    CombLB->addItems(names);
    CombLB->setEditText(text);
}

QString TFrmRptSzMx::BuildSql(qint64 categoryId, const QDate& a, const QDate& b, int auditNum) {
    return QStringLiteral(" select M.LX, M.ZBID, M.RQ, M.DJBH, M.JEA, M.JEB from (") +
           IncomeExpenseSql(categoryId, a, b, auditNum) + QStringLiteral(") as M order by M.RQ, M.DJBH");
}

void TFrmRptSzMx::btnFindClick() {
    // A name that matches no category lists every category.
    const QString name = FilterValue(CombLB);
    // An empty name skips the lookup and uses id 0.
    const qint64 id =
        name.isEmpty()
            ? 0
            : VarToIntDef(GetSqlValue(QStringLiteral("select ID from SRZCLB where MC = ") + QuotedStr(name)));
    ReportSql = BuildSql(id, dtpRqa->date(), dtpRqb->date(), AuditNum());
    OpenDataSet();
}

void TFrmRptSzMx::DBGrid1DblClick() {
    if (!cdsQry->isActive() || cdsQry->isEmpty()) return;
    OpenBillByType(cdsQry->value(QStringLiteral("LX")), cdsQry->value(QStringLiteral("ZBID")));
}
