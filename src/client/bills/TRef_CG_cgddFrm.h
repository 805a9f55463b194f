#pragma once
// Reference to purchase orders ("引用采购订单"), narrowed to a vendor.

#include "TRefOrderFrm.h"

class TRef_CG_cgddFrm : public TRefOrderFrm {
    Q_OBJECT
public:
    explicit TRef_CG_cgddFrm(QWidget* parent = nullptr);
    void btnPartnerClick() override;
};
