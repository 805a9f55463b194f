#pragma once
// The vendor register ("供应商资料").

#include "TPartnerRegister.h"

class TfrmVendCust : public TPartnerRegister {
    Q_OBJECT
public:
    explicit TfrmVendCust(QWidget* parent = nullptr);
};
