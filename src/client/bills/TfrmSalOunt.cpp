/*
 * Builds the sales issue on the shared trade-bill page: a customer partner, an invoice type, a
 * collection term and a cash-received amount with its account. It adds three operations. One
 * copies lines from an order, but only once a partner is entered. One shows the collection history
 * of the current header through TfrmSettledBy. One shows the customer. New lines get a cost price
 * from JJ and a selling price from JJJ.
 */
#include "TfrmSalOunt.h"
#include "TfrmSettledBy.h"

#include "BillKinds.h"

#include "OpenBillByType.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

namespace {

TfrmTradeBill::Layout sale() {
    TfrmTradeBill::Layout l;
    l.vendor = false;
    l.invoiceType = true;
    l.warehouseLabel = QStringLiteral("进货仓");
    l.termField = QStringLiteral("SKQX");
    l.termLabel = QStringLiteral("收款期限");
    l.paidField = QStringLiteral("XSJE");
    l.paidLabel = QStringLiteral("现收金额");
    l.accountLabel = QStringLiteral("收款账户");
    l.accountMissing = QStringLiteral("收款账户不能为空！");
    l.amountTitle = QStringLiteral("价税合计");
    return l;
}

}  // namespace

TfrmSalOunt::TfrmSalOunt(QWidget* parent)
    : TfrmTradeBill(shopdesk::billKind("XSKD"), sale(), Data->sXskdzb, Data->sXskd, parent) {
    setObjectName(QStringLiteral("frmSalOunt"));
    setWindowTitle(QStringLiteral("销售出库单"));
    // Ctrl+Z, Ctrl+H and Ctrl+K run order selection, the collection history and the customer
    // details.
    aXzdd = AddOperation("aXzdd", QStringLiteral("选择订单(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                         [this] { aReferExecute(); });
    aSkgc = AddOperation("aSkgc", QStringLiteral("收款过程(&H)"), QKeySequence(Qt::CTRL | Qt::Key_H),
                         [this] { aSkgcExecute(); });
    aKhXx = AddOperation("aKhXx", QStringLiteral("客户资料(&K)"), QKeySequence(Qt::CTRL | Qt::Key_K),
                         [this] { ShowCustomer(); });
}

// Sales price and cost price (the purchase price) of the goods.
void TfrmSalOunt::FillLine(const QVariantMap& goods) {
    // The shared goods columns go in first; the two prices below then overwrite whatever they set
    // for CBDJ and DJ.
    FillGoodsColumns(goods);
    FMxDataSet->setValue(QStringLiteral("CBDJ"), goods.value(QStringLiteral("JJ")));  // cost: the purchase price
    FMxDataSet->setValue(QStringLiteral("DJ"), goods.value(QStringLiteral("JJJ")));
}

void TfrmSalOunt::aReferExecute() {
    // Without a partner entered, the base order selection is not run.
    if (PartnerEntered()) TfrmTradeBill::aReferExecute();
}

// Shows the collection history of the header row that is current when the action runs.
void TfrmSalOunt::aSkgcExecute() { TfrmSettledBy::ShowOf(this, Kind(), *FZbDataSet); }
