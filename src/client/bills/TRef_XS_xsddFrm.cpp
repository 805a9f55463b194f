/*
 * The sales-order reference, filtering on KHID. Its partner is chosen with the customer picker in
 * select mode.
 */
#include "TRef_XS_xsddFrm.h"

#include "registers/TfrmCust.h"

#include <memory>

TRef_XS_xsddFrm::TRef_XS_xsddFrm(QWidget* parent)
    : TRefOrderFrm(QStringLiteral("客    户"), QStringLiteral("KHID"), parent) {
    setObjectName(QStringLiteral("Ref_XS_xsddFrm"));
    setWindowTitle(QStringLiteral("引用销售订单"));
}

void TRef_XS_xsddFrm::btnPartnerClick() {
    auto picker = std::make_unique<TfrmCust>(this);
    picker->SetSelectMode(true);
    picker->exec();
    // Taken only when a customer was selected and has a non-empty ID; otherwise the current
    // partner stays.
    if (picker->FSelected && !picker->FSelectID.isEmpty())
        SetPartner(picker->FSelectID.toLongLong(), picker->FSelectName);
}
