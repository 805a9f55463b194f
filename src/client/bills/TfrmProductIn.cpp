/*
 * Builds the production receipt on the shared stock-bill page, with the warehouse and handler
 * labels and JJ as the line price field. On top of that it adds a batch-number editor and stamps
 * each new header with the bill type "CJ".
 */
#include "TfrmProductIn.h"

#include "BillKinds.h"

#include "BillHeaderFields.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

namespace {

TfrmStockBill::Layout productReceipt() {
    TfrmStockBill::Layout l;
    l.warehouseLabel = QStringLiteral("进仓仓库");
    l.personLabel = QStringLiteral("经手人");
    l.priceField = QStringLiteral("JJ");
    l.unitFromGoods = false;
    l.prefixFromKind = true;
    return l;
}

}  // namespace

TfrmProductIn::TfrmProductIn(QWidget* parent)
    : TfrmStockBill(shopdesk::billKind("CPJC"), productReceipt(), Data->sCpjczb, Data->sCpjc, parent) {
    setObjectName(QStringLiteral("frmProductIn"));
    setWindowTitle(QStringLiteral("产品进仓单"));
    // Set in the constructor so it is in place before NewHeader writes it into a new header's
    // BillType.
    FBillKind = QStringLiteral("CJ");
    // The batch number takes row 0, column 2 of the header panel.
    edPh = BillHeaderFields(Panel3, Panel3Layout, Data->sCpjczb)
               .edit("edPh", QStringLiteral("批号"), QStringLiteral("PH"), 0, 2);
}

void TfrmProductIn::NewHeader(platform::ClientDataSet& header) {
    header.setValue(QStringLiteral("BillType"), FBillKind);
}
