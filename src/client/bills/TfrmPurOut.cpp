/*
 * Builds the purchase return on the shared trade-bill page: a vendor partner and a cash-paid
 * amount with its payment account. There is no invoice type and no payment term. New lines keep
 * any price the clerk has already entered.
 */
#include "TfrmPurOut.h"

#include "BillKinds.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

namespace {

TfrmTradeBill::Layout purchaseReturn() {
    TfrmTradeBill::Layout l;
    l.vendor = true;
    l.warehouseLabel = QStringLiteral("退货仓");
    l.paidField = QStringLiteral("XFJE");
    l.paidLabel = QStringLiteral("现付金额");
    l.accountLabel = QStringLiteral("付款账户");
    l.accountMissing = QStringLiteral("付款账户不能为空！");
    l.amountTitle = QStringLiteral("金额");
    return l;
}

}  // namespace

TfrmPurOut::TfrmPurOut(QWidget* parent)
    : TfrmTradeBill(shopdesk::billKind("CGTH"), purchaseReturn(), Data->sCgthzb, Data->sCgth, parent) {
    setObjectName(QStringLiteral("frmPurOut"));
    setWindowTitle(QStringLiteral("采购退货单"));
}

// A price typed before the goods code is kept.
void TfrmPurOut::FillLine(const QVariantMap& goods) {
    FillGoodsColumns(goods);
    // A price of 0 counts as none entered: DJ 0 becomes the goods' JJ, while DJ 12.5 stays 12.5.
    if (FMxDataSet->fieldByName(QStringLiteral("DJ"))->asFloat() == 0)
        FMxDataSet->setValue(QStringLiteral("DJ"), goods.value(QStringLiteral("JJ")));
}
