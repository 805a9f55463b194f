/*
 * Builds the purchase receipt on the shared trade-bill page: a vendor partner, an invoice type, a
 * payment term and a cash-paid amount with its account. It adds two operations. One copies lines
 * from an order, and only once a vendor is entered. The other shows the payment history of the
 * current header through TfrmSettledBy. New lines are priced at the goods' JJ.
 */
#include "TfrmPurIn.h"
#include "TfrmSettledBy.h"

#include "BillKinds.h"

#include "OpenBillByType.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

namespace {

TfrmTradeBill::Layout purchaseReceipt() {
    TfrmTradeBill::Layout l;
    l.vendor = true;
    l.invoiceType = true;
    l.warehouseLabel = QStringLiteral("进货仓");
    l.termField = QStringLiteral("FKQX");
    l.termLabel = QStringLiteral("付款期限");
    l.paidField = QStringLiteral("XFJE");
    l.paidLabel = QStringLiteral("现付金额");
    l.accountLabel = QStringLiteral("付款账户");
    l.accountMissing = QStringLiteral("付款账户不能为空！");
    l.amountTitle = QStringLiteral("价税合计");
    return l;
}

}  // namespace

TfrmPurIn::TfrmPurIn(QWidget* parent)
    : TfrmTradeBill(shopdesk::billKind("CGSH"), purchaseReceipt(), Data->sCgshzb, Data->sCgsh, parent) {
    setObjectName(QStringLiteral("frmPurIn"));
    setWindowTitle(QStringLiteral("采购入库单"));
    // Ctrl+Z runs this page's aReferExecute, so the vendor check applies to it.
    aXzdd = AddOperation("aXzdd", QStringLiteral("选择订单"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                         [this] { aReferExecute(); });
    aFkgc = AddOperation("aFkgc", QStringLiteral("付款过程(&H)"), QKeySequence(Qt::CTRL | Qt::Key_H),
                         [this] { aFkgcExecute(); });
}

void TfrmPurIn::FillLine(const QVariantMap& goods) {
    FillGoodsColumns(goods);
    // The shared goods columns are filled first. The line price is then always replaced with the
    // goods' JJ, unlike the purchase return.
    FMxDataSet->setValue(QStringLiteral("DJ"), goods.value(QStringLiteral("JJ")));
}

void TfrmPurIn::aReferExecute() {
    // Without a partner entered, the base order selection is not run.
    if (PartnerEntered()) TfrmTradeBill::aReferExecute();
}

void TfrmPurIn::aFkgcExecute() { TfrmSettledBy::ShowOf(this, Kind(), *FZbDataSet); }
