#pragma once
// Reference to sales orders ("引用销售订单"), narrowed to a customer.

#include "TRefOrderFrm.h"

class TRef_XS_xsddFrm : public TRefOrderFrm {
    Q_OBJECT
public:
    explicit TRef_XS_xsddFrm(QWidget* parent = nullptr);
    void btnPartnerClick() override;
};
