/*
 * Builds the other-income bill on the shared money-bill page. It uses receiving-side labels, the
 * income category title, the SR prefix and QTSR counter, and income set to true, so its header
 * total follows line changes.
 */
#include "TfrmQtsr.h"

#include "data/TData.h"

#include "BillKinds.h"

namespace {

TfrmMoneyBill::Layout income() {
    TfrmMoneyBill::Layout l;
    l.income = true;
    l.methodLabel = QStringLiteral("收款方式");
    l.accountLabel = QStringLiteral("收款账户");
    l.categoryTitle = QStringLiteral("收入类别");
    l.billPrefix = QStringLiteral("SR");
    l.counterKey = QStringLiteral("QTSR");
    return l;
}

}  // namespace

TfrmQtsr::TfrmQtsr(QWidget* parent)
    : TfrmMoneyBill(shopdesk::billKind("QTSR"), income(), Data->sQtsrzb, Data->sQtsr, parent) {
    setObjectName(QStringLiteral("frmQtsr"));
    setWindowTitle(QStringLiteral("其它收入"));
}
