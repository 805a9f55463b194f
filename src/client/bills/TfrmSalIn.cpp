/*
 * Builds the sales return on the shared trade-bill page: a customer partner and a cash-received
 * amount with its account. There is no invoice type and no term. It adds operations to copy lines
 * from a sale and to show the customer. New lines get a cost price and a selling price from the
 * goods.
 */
#include "TfrmSalIn.h"

#include "BillKinds.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

namespace {

TfrmTradeBill::Layout salesReturn() {
    TfrmTradeBill::Layout l;
    l.vendor = false;
    l.warehouseLabel = QStringLiteral("进货仓");
    l.paidField = QStringLiteral("XSJE");
    l.paidLabel = QStringLiteral("现收金额");
    l.accountLabel = QStringLiteral("收款账户");
    l.accountMissing = QStringLiteral("收款账户不能为空！");
    l.amountTitle = QStringLiteral("金额");
    return l;
}

}  // namespace

TfrmSalIn::TfrmSalIn(QWidget* parent)
    : TfrmTradeBill(shopdesk::billKind("XSTH"), salesReturn(), Data->sXsthzb, Data->sXsth, parent) {
    setObjectName(QStringLiteral("frmSalIn"));
    setWindowTitle(QStringLiteral("销售退货单"));
    // Ctrl+Z runs aReferExecute, which this page does not override, so no partner check is made
    // before copying.
    aYyXsd = AddOperation("aYyXsd", QStringLiteral("引用销售单(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                          [this] { aReferExecute(); });
    aKhXx = AddOperation("aKhXx", QStringLiteral("客户资料(&K)"), QKeySequence(Qt::CTRL | Qt::Key_K),
                         [this] { ShowCustomer(); });
}

void TfrmSalIn::FillLine(const QVariantMap& goods) {
    FillGoodsColumns(goods);
    FMxDataSet->setValue(QStringLiteral("CBDJ"), goods.value(QStringLiteral("JJ")));  // cost: the purchase price
    // The line price comes from the goods' JJJ, a separate field from the cost taken from JJ.
    FMxDataSet->setValue(QStringLiteral("DJ"), goods.value(QStringLiteral("JJJ")));
}
