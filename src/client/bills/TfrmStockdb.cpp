/*
 * Configures the warehouse transfer with the sending warehouse DCCID, the receiving warehouse
 * DRCID, the purchase price JJ and no running total. New headers get DBTYPE CKDB, the btnOpt
 * toolbar action is hidden on show, and a post whose two warehouses are equal is refused.
 */
#include "TfrmStockdb.h"

#include "BillKinds.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "widgets/DataControls.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace {

TfrmStockBill::Layout transfer() {
    TfrmStockBill::Layout l;
    l.warehouseField = QStringLiteral("DCCID");
    l.warehouseLabel = QStringLiteral("调出仓");
    l.secondWarehouseField = QStringLiteral("DRCID");
    l.secondWarehouseLabel = QStringLiteral("调入仓");
    l.personLabel = QStringLiteral("经手人");
    l.priceField = QStringLiteral("JJ");
    return l;
}

}  // namespace

TfrmStockdb::TfrmStockdb(QWidget* parent)
    : TfrmStockBill(shopdesk::billKind("CKDB"), transfer(), Data->sCkdbzb, Data->sCkdb, parent) {
    setObjectName(QStringLiteral("frmStockdb"));
    setWindowTitle(QStringLiteral("仓库调拨单"));
    FBillKind = QStringLiteral("ckdb");
}

void TfrmStockdb::SetBillKind(const QString& kind) {
    TfrmStockBill::SetBillKind(kind);
    // Only the exact lower-case kind ckdb sets the title, which Label1 then repeats.
    if (kind == QLatin1String("ckdb")) {
        setWindowTitle(QStringLiteral("仓库调拨单"));
        Label1->setText(windowTitle());
    }
}

void TfrmStockdb::FormShow() {
    TfrmStockBill::FormShow();
    // no copy, export or reference on a transfer
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnOpt) a->setVisible(false);
}

void TfrmStockdb::NewHeader(platform::ClientDataSet& header) {
    // DBTYPE is the column that the transfers list names as its kind field.
    header.setValue(QStringLiteral("DBTYPE"), QStringLiteral("CKDB"));
}

// A transfer within one warehouse moves nothing and would only confuse the
// stock reports.
void TfrmStockdb::ZbBeforePost(platform::ClientDataSet& ds) {
    TfrmStockBill::ZbBeforePost(ds);
    // Different warehouse IDs post normally: DCCID 3 with DRCID 5 passes, while 3 with 3 warns and
    // aborts.
    if (ds.fieldByName(QStringLiteral("DCCID"))->asLargeInt() != ds.fieldByName(QStringLiteral("DRCID"))->asLargeInt())
        return;
    platform::DialogService::ask(QStringLiteral("'调出仓'与'调入仓'不能相同, 请重新录入!"), QStringLiteral("录入错误"),
                                 platform::MsgIcon::Warning, platform::Ok);
    // Focus returns to the sending warehouse before AbortOperation ends the post.
    lcCk->setFocus();
    throw platform::AbortOperation();
}
