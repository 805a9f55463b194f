/*
 * Shows one money account's movements between two dates with a running balance, the opening and
 * closing balances, and the in and out totals. The opener sets FID and the dates. The show fills
 * the account labels and the stored opening amount. IniRecord sets the ledger query, adds the
 * movements before the start to get the opening balance, and derives the closing balance. The
 * balance column has no field: the grid asks balanceAt for each row, which reads a cache rebuilt
 * whenever the row count changes.
 */
#include "reports/TfrmBbXjyhMx.h"

#include "bills/OpenBillByType.h"
#include "data/SqlServices.h"
#include "data/TDataBb.h"
#include "data/TempDataSet.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/NumberFormat.h"
#include "reports/CashSql.h"
#include "reports/TFrmRptModal.h"
#include "widgets/DataGrid.h"
#include "widgets/DataGridModel.h"

#include <QAction>
#include <QLabel>
#include <QLocale>

namespace {

const QString kBalanceColumn = QStringLiteral("YE");  // no field: the grid computes it
// Money format with thousands separators and two decimals.
const QString kMoney = QStringLiteral("#,0.00");

QString longDate(const QDate& d) { return QLocale(QLocale::Chinese, QLocale::China).toString(d, QLocale::LongFormat); }

}  // namespace

TfrmBbXjyhMx::TfrmBbXjyhMx(QWidget* parent) : TfrmComMx(parent) {
    setObjectName(QStringLiteral("frmBbXjyhMx"));
    setWindowTitle(QStringLiteral("现金银行明细帐"));
    labTj = addValueLabel(QStringLiteral("查看日期:"), "labTj");
    labMC = addValueLabel(QStringLiteral("帐户名称:"), "labMC");
    labYHZH = addValueLabel(QStringLiteral("银行帐号:"), "labYHZH");
    labQCYE = addValueLabel(QStringLiteral("期初结余:"), "labQCYE");
    labQMYE = addValueLabel(QStringLiteral("期末结余:"), "labQMYE");
    labJEA = addTotalLabel(QStringLiteral("收入:"), "labJEA", QStringLiteral("JEA"));
    labJEB = addTotalLabel(QStringLiteral("支出:"), "labJEB", QStringLiteral("JEB"));
    const struct {
        const char* field;
        const char* title;
    } columns[] = {{"RQ", "开单日期"},  {"LX", "业务类型"},  {"DJBH", "单号"},
                   {"JEA", "收入金额"}, {"JEB", "支出金额"}, {"YE", "余额"}};
    for (const auto& c : columns) {
        platform::GridColumn col;
        col.fieldName = QLatin1String(c.field);
        col.title = QString::fromUtf8(c.title);
        DBGrid1->addColumn(col);
    }
    // The balance column: a running balance, its footer the closing balance.
    platform::GridColumn balance = DBGrid1->column(5);
    balance.displayFormat = kMoney;
    balance.footer = platform::FooterKind::Text;
    DBGrid1->updateColumn(5, balance);
    DBGrid1->gridModel()->setColumnValue(kBalanceColumn, [this](int row) { return QVariant(balanceAt(row)); });
    makeBillAction();
}

QString TfrmBbXjyhMx::LedgerSql(qint64 accountId, const QDate& a, const QDate& b, int auditNum) {
    return QStringLiteral("select M.ID, M.RQ, M.LX, M.DJBH, M.JEA, M.JEB, M.JYJE from (") +
           CashMovementSql(accountId, a, b, auditNum) + QStringLiteral(") as M order by M.RQ, M.DJBH");
}

// Covers everything up to the day before the start; for a start on the 10th, it sums the movements
// up to the 9th. The stored opening amount is added in IniRecord.
QString TfrmBbXjyhMx::OpeningSql(qint64 accountId, const QDate& a, int auditNum) {
    return QStringLiteral("select sum(JEA - JEB) as QCYE from (") +
           CashMovementSql(accountId, std::nullopt, a.addDays(-1), auditNum) + QStringLiteral(") M");
}

void TfrmBbXjyhMx::FormShow() {
    if (DataBb) DBGrid1->setDataSource(DataBb->sXjyhMx);
    labTj->setText(longDate(FDateA) + QStringLiteral(" 至 ") + longDate(FDateB));
    TempDataSet tmp;
    tmp->setCommandText(QStringLiteral("select MC, YHZH, QCJE from ZH where ID = %1").arg(FID));
    tmp->open();
    // An account deleted since leaves the labels empty; its movements still show.
    const bool found = !tmp->isEmpty();
    labMC->setText(found ? tmp->value(QStringLiteral("MC")).toString() : QString());
    labYHZH->setText(found ? tmp->value(QStringLiteral("YHZH")).toString() : QString());
    // A missing account opens at 0.
    m_storedOpening = found ? VarToFloatDef(tmp->value(QStringLiteral("QCJE"))) : 0.0;
    TfrmComMx::FormShow();
}

void TfrmBbXjyhMx::IniRecord() {
    platform::ClientDataSet* ds = workingDataSet();
    if (!ds) return;
    const int audit = TFrmRptModal::AuditNum();
    ds->setCommandText(LedgerSql(FID, FDateA, FDateB, audit));
    // The cache is cleared before the base IniRecord, which may paint rows, and again once the new
    // opening is known, so no balance built from the old opening survives.
    m_balances.clear();
    TfrmComMx::IniRecord();
    // Example: a stored 100 and a net 30 before the start give an opening of 130; with 50 in and
    // 20 out within the range, the closing is 160, shown both in its label and in the balance
    // column's footer.
    m_opening = RoundCents(m_storedOpening + VarToFloatDef(GetSqlValue(OpeningSql(FID, FDateA, audit))));
    labQCYE->setText(platform::formatNumber(kMoney, m_opening));
    m_closing = RoundCents(total(labJEA) + m_opening - total(labJEB));
    labQMYE->setText(platform::formatNumber(kMoney, m_closing));
    m_balances.clear();
    platform::GridColumn balance = DBGrid1->column(5);
    balance.footerText = platform::formatNumber(kMoney, m_closing);
    DBGrid1->updateColumn(5, balance);
    DBGrid1->viewport()->update();
}

double TfrmBbXjyhMx::balanceAt(int row) const {
    platform::ClientDataSet* ds = workingDataSet();
    if (!ds || !ds->isActive()) return 0.0;
    const int rows = ds->recordCount();
    // The cache is keyed only on the row count, so anything that changes the rows or the opening
    // without changing the count must clear m_balances, as IniRecord does.
    if (m_balances.size() != rows) {
        // Rows of the view in order: the opening balance, plus money in, less money out.
        m_balances.resize(rows);
        const platform::Field* in = ds->findField(QStringLiteral("JEA"));
        const platform::Field* out = ds->findField(QStringLiteral("JEB"));
        double b = m_opening;
        for (int r = 0; r < rows; ++r) {
            // Each amount is rounded to cents, and the running sum is rounded after every row, so
            // float drift cannot build up; from 130, a row with 50 in gives 180, then a row with
            // 20 out gives 160.
            if (in) b += RoundFloat(ds->valueAt(r, in->index()), 2);
            if (out) b -= RoundFloat(ds->valueAt(r, out->index()), 2);
            b = RoundCents(b);
            m_balances[r] = b;
        }
    }
    // Rows outside the data show 0.
    return row >= 0 && row < rows ? m_balances[row] : 0.0;
}

void TfrmBbXjyhMx::SetButton() {
    TfrmComMx::SetButton();
    platform::ClientDataSet* ds = workingDataSet();
    aDj->setEnabled(ds && ds->isActive() && !ds->isEmpty());
}

void TfrmBbXjyhMx::aDjExecute() {
    platform::ClientDataSet* ds = workingDataSet();
    if (!ds || !ds->isActive() || ds->isEmpty()) return;
    // The bill is found by its type LX and the movement's id ID.
    OpenBillByType(ds->value(QStringLiteral("LX")), ds->value(QStringLiteral("ID")));
}
