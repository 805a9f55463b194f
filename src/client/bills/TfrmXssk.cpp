/*
 * Builds the customer receipt window on the shared settlement bill. A local function fills the
 * settlement layout with the customer-side names of tables, fields, captions and bill codes. The
 * constructor passes that layout, the "XSSK" bill kind and the receipt's header and line data
 * sources to the base, then adds two actions.
 */
#include "TfrmXssk.h"

#include "registers/TfrmKhXx.h"

#include "OpenBillByType.h"

#include "BillKinds.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"

#include <QKeySequence>

namespace {

// The receipt settles sales bills (XSKDZB) and sales returns (XSTHZB) against customers (KH); the
// line's received and still-open amounts come from YSJE and aWSJE.
TfrmSettleBill::Layout settleLayout() {
    TfrmSettleBill::Layout l;
    l.vendor = false;
    l.partnerLabel = QStringLiteral("客户");
    l.partnerId = QStringLiteral("KHID");
    l.partnerName = QStringLiteral("aKHMC");
    l.types = {QStringLiteral("应收款"), QStringLiteral("预收款")};
    l.paidTitle = QStringLiteral("实收金额");
    l.lineNoTitle = QStringLiteral("销售单号");
    l.linePaid = QStringLiteral("YSJE");
    l.lineUnpaid = QStringLiteral("aWSJE");
    l.linePaidTitle = QStringLiteral("已收金额");
    l.lineUnpaidTitle = QStringLiteral("未收金额");
    l.lineThisTitle = QStringLiteral("本次收款");
    l.billTable = QStringLiteral("XSKDZB");
    l.returnTable = QStringLiteral("XSTHZB");
    l.billCode = QStringLiteral("XSKD");
    l.returnCode = QStringLiteral("XSTH");
    l.partnerTable = QStringLiteral("KH");
    l.openingTitle = QStringLiteral("期初应收");
    l.paidAtBill = QStringLiteral("XSJE");
    l.billPrefix = QStringLiteral("XS");
    l.counterKey = QStringLiteral("XSSK");
    return l;
}

}  // namespace

TfrmXssk::TfrmXssk(QWidget* parent)
    : TfrmSettleBill(shopdesk::billKind("XSSK"), settleLayout(), Data->sXsskzb, Data->sXssk, parent) {
    setObjectName(QStringLiteral("frmXssk"));
    setWindowTitle(QStringLiteral("销售收款单"));
    AddOperation("aShowBill", QStringLiteral("查看销售单(&H)"), QKeySequence(Qt::CTRL | Qt::Key_H),
                 [this] { ShowSettledBill(); });
    // The action is kept in aKhXx; it shows the customer of the current header record.
    aKhXx = AddOperation("aKhXx", QStringLiteral("客户资料(&K)"), QKeySequence(Qt::CTRL | Qt::Key_K),
                         [this] { TfrmKhXx::showCustomerOf(this, *FZbDataSet); });
}
