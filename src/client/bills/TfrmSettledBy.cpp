/*
 * Lists, in a grid dialog, the payments or receipts that settled a given bill, and opens the one
 * chosen. ShowOf checks that the bill has been saved and that some kind settles it, then builds
 * the list and passes the id to ShowFor. ShowFor sets the title and runs the query that
 * PaymentsSql makes from SettlingLinesFrom. Enter, through the event filter, and a double click
 * both lead to openPayment, which opens the selected payment by its kind's first type name.
 */
#include "TfrmSettledBy.h"

#include "BillKinds.h"
#include "OpenBillByType.h"
#include "SettlingPayment.h"
#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "forms/GridColumns.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QKeyEvent>

namespace {

const shopdesk::BillKind* payerOf(const shopdesk::BillKind& bill) { return shopdesk::settlingKind(bill); }

QString historyTitle(const shopdesk::BillKind& bill) {
    const shopdesk::BillKind* payer = payerOf(bill);
    // Only the receipt kind XSSK is titled as a receipt history; any other settling kind, or none,
    // reads as payments.
    return payer && std::string_view(payer->code) == "XSSK" ? QStringLiteral("收款过程") : QStringLiteral("付款过程");
}

}  // namespace

TfrmSettledBy::TfrmSettledBy(const shopdesk::BillKind& bill, QWidget* parent)
    : TFrmGridList(
          parent, QStringLiteral("cdsPayments"),
          gridColumns(
              {{"DJBH", "单号"}, {"RQ", "日期"}, {"FKJE", "本次结算"}, {"ZK", "折扣率%"}, {"aSFKFSMC", "结算方式"}}),
          QStringLiteral("Enter键打开所选单据 Esc键关闭")),
      m_bill(bill) {
    setObjectName(QStringLiteral("TfrmSettledBy"));
    setWindowTitle(historyTitle(bill));
    // cdsPayments is the list's own dataset, the one openPayment reads the selected ID from.
    cdsPayments = listData();
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { platform::guardedCall([this] { openPayment(); }); });
    resize(560, 320);
}

QString TfrmSettledBy::PaymentsSql(const shopdesk::BillKind& bill, qint64 id) {
    const QString from = SettlingLinesFrom(bill, id);
    // When the bill kind gives no clause of settling lines, the query is empty.
    if (from.isEmpty()) return {};
    return QStringLiteral(
               "select Z.ID, Z.DJBH, Z.RQ, M.FKJE, Z.ZK, (select MC from SFKFS where ID = Z.SFKFSID) as aSFKFSMC") +
           from + QStringLiteral("order by Z.RQ, Z.DJBH");
}

int TfrmSettledBy::ShowFor(qint64 id, const QString& billNo) {
    setWindowTitle(historyTitle(m_bill) + QStringLiteral(" - ") + billNo);
    return execQuery(PaymentsSql(m_bill, id));
}

void TfrmSettledBy::ShowOf(QWidget* parent, const shopdesk::BillKind& bill, const platform::ClientDataSet& header) {
    const platform::Field* id =
        header.isActive() && !header.isEmpty() ? header.findField(QStringLiteral("ID")) : nullptr;
    // A bill without a saved positive ID, or a kind nothing settles, gets a notice instead of the
    // list.
    if (!id || id->isNull() || id->asLargeInt() <= 0 || !payerOf(bill)) {
        platform::DialogService::inform(QStringLiteral("单据还没有保存，没有%1。").arg(historyTitle(bill)),
                                        historyTitle(bill));
        return;
    }
    // The list lives on the stack for the duration of ShowFor.
    TfrmSettledBy list(bill, parent);
    list.ShowFor(id->asLargeInt(), header.findField(QStringLiteral("DJBH"))
                                       ? header.findField(QStringLiteral("DJBH"))->asString()
                                       : QString());
}

void TfrmSettledBy::openPayment() {
    const shopdesk::BillKind* payer = payerOf(m_bill);
    if (!payer || !cdsPayments->isActive() || cdsPayments->isEmpty() || payer->typeNames.empty()) return;
    // The ID is the header ID of the settling payment, Z.ID in the query.
    OpenBillByType(QString::fromUtf8(payer->typeNames[0]), cdsPayments->value(QStringLiteral("ID")));
}

bool TfrmSettledBy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            platform::guardedCall([this] { openPayment(); });
            // Enter is consumed here, so the grid itself never gets it; other keys go to the base
            // filter.
            return true;
        }
    }
    return TFrmGridList::eventFilter(watched, event);
}
