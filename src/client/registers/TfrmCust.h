#pragma once
// The customer register ("客户资料").

#include "TPartnerRegister.h"

class TfrmCust : public TPartnerRegister {
    Q_OBJECT
public:
    explicit TfrmCust(QWidget* parent = nullptr);
};
