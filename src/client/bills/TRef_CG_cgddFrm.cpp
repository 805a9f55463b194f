/*
 * The purchase-order reference, filtering on GYSID. Its partner is chosen with the vendor picker
 * in simple mode.
 */
#include "TRef_CG_cgddFrm.h"

#include "registers/TfrmGysHelp.h"

#include <memory>

TRef_CG_cgddFrm::TRef_CG_cgddFrm(QWidget* parent)
    : TRefOrderFrm(QStringLiteral("供 应 商:"), QStringLiteral("GYSID"), parent) {
    setObjectName(QStringLiteral("Ref_CG_cgddFrm"));
    setWindowTitle(QStringLiteral("引用采购订单"));
}

void TRef_CG_cgddFrm::btnPartnerClick() {
    auto picker = std::make_unique<TfrmGysHelp>(this);
    picker->FSimpleMode = true;
    picker->exec();
    // Taken only when the picker reports a selection with a non-empty ID. Cancelling leaves the
    // current partner in place.
    if (picker->FSimpleSelected && !picker->FSimpleID.isEmpty())
        SetPartner(picker->FSimpleID.toLongLong(), picker->FSimpleName);
}
