#include "TfrmProductIn.h"

#include "BillHeaderFields.h"
#include "BillWindows.h"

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
    l.counterKey = QStringLiteral("CPJC");
    return l;
}

}  // namespace

TfrmProductIn::TfrmProductIn(QWidget* parent)
    : TfrmStockBill(productReceipt(), Data->sCpjczb, Data->sCpjc, parent) {
    setObjectName(QStringLiteral("frmProductIn"));
    setWindowTitle(QStringLiteral("产品进仓单"));
    FBillKind = QStringLiteral("CJ");
    edPh = BillHeaderFields(Panel3, Panel3Layout, Data->sCpjczb).edit("edPh", QStringLiteral("批号"), QStringLiteral("PH"), 0, 2);
}

void TfrmProductIn::FormShow() {
    strZbTable = QStringLiteral("CPJCZB");
    strMxDetailTables = QStringLiteral("CPJC");
    FObjectName = QStringLiteral("mnuCpjc");
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbMustFields = QStringLiteral("DJBH; RQ; CKID;JSR");
    strMxMustFields = QStringLiteral("ABH");
    strSeqField = QStringLiteral("HH");
    TfrmStockBill::FormShow();
}

void TfrmProductIn::NewHeader(platform::ClientDataSet& header) {
    header.setValue(QStringLiteral("BillType"), FBillKind);
}

SHOPDESK_BILL_WINDOW_FACTORY(TfrmProductIn, CreateStockBill<TfrmProductIn>)
