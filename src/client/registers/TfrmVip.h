#pragma once
// The member register ("会员管理(VIP)") and its cards.

#include "TPartnerRegister.h"

class TfrmVip : public TPartnerRegister {
    Q_OBJECT
public:
    explicit TfrmVip(QWidget* parent = nullptr);
    void FormCreate() override;
};
