/*
 * Configures the requisition through its Layout: the cost price JQJ under the title 成本价, a running
 * total, and the kind kept in CZY and used as the bill number's prefix. The window binds
 * Data->sLlzb and Data->sLl and starts with kind ll.
 */
#include "TfrmStockLl.h"

#include "BillKinds.h"

#include "data/TData.h"

namespace {

TfrmStockBill::Layout requisition() {
    TfrmStockBill::Layout l;
    l.warehouseLabel = QStringLiteral("领用仓");
    l.personLabel = QStringLiteral("领用人");
    l.priceField = QStringLiteral("JQJ");
    l.priceTitle = QStringLiteral("成本价");
    l.runningTotal = true;
    l.kindInCzy = true;
    l.prefixFromKind = true;
    return l;
}

}  // namespace

TfrmStockLl::TfrmStockLl(QWidget* parent)
    : TfrmStockBill(shopdesk::billKind("LL"), requisition(), Data->sLlzb, Data->sLl, parent) {
    setObjectName(QStringLiteral("frmStockLl"));
    setWindowTitle(QStringLiteral("领料单"));
    FBillKind = QStringLiteral("ll");
}

void TfrmStockLl::SetBillKind(const QString& kind) {
    TfrmStockBill::SetBillKind(kind);
    // The comparison ignores case, so LL also restores the requisition title.
    if (kind.compare(QLatin1String("ll"), Qt::CaseInsensitive) == 0) setWindowTitle(QStringLiteral("领料单"));
}
