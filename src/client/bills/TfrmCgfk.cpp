/*
 * Builds the vendor payment bill window. It is a TfrmSettleBill driven by a layout naming the
 * vendor fields, the receipt and return tables it settles, the paid and unpaid line fields with
 * their titles, and the number prefix and counter key. It adds a Ctrl+H operation that opens the
 * settled bill.
 */
#include "TfrmCgfk.h"

#include "OpenBillByType.h"

#include "BillKinds.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"

#include <QKeySequence>

namespace {

// Each call returns a fresh layout by value, consumed once by the base constructor.
TfrmSettleBill::Layout settleLayout() {
    TfrmSettleBill::Layout l;
    l.vendor = true;
    l.partnerLabel = QStringLiteral("供应商");
    l.partnerId = QStringLiteral("GYSID");
    l.partnerName = QStringLiteral("aGYSMC");
    // These are the same two names the payment list derives from FKLX values 1 and 2.
    l.types = {QStringLiteral("应付款"), QStringLiteral("预付款")};
    l.paidTitle = QStringLiteral("实付金额");
    l.lineNoTitle = QStringLiteral("采购单号");
    l.linePaid = QStringLiteral("YFJE");
    l.lineUnpaid = QStringLiteral("aWFJE");
    l.linePaidTitle = QStringLiteral("已付金额");
    l.lineUnpaidTitle = QStringLiteral("未付金额");
    l.lineThisTitle = QStringLiteral("本次付款");
    l.billTable = QStringLiteral("CGSHZB");
    l.returnTable = QStringLiteral("CGTHZB");
    l.billCode = QStringLiteral("CGSH");
    l.returnCode = QStringLiteral("CGTH");
    l.partnerTable = QStringLiteral("GYS");
    l.openingTitle = QStringLiteral("期初应付");
    l.paidAtBill = QStringLiteral("XFJE");
    l.billPrefix = QStringLiteral("CF");
    l.counterKey = QStringLiteral("CGFK");
    return l;
}

}  // namespace

TfrmCgfk::TfrmCgfk(QWidget* parent)
    : TfrmSettleBill(shopdesk::billKind("CGFK"), settleLayout(), Data->sCgfkzb, Data->sCgfk, parent) {
    setObjectName(QStringLiteral("frmCgfk"));
    setWindowTitle(QStringLiteral("采购付款单"));
    AddOperation("aShowBill", QStringLiteral("查看购进单(&H)"), QKeySequence(Qt::CTRL | Qt::Key_H),
                 [this] { ShowSettledBill(); });
}
