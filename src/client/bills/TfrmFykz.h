#pragma once
// The expense bill ("费用开支"): money paid out of an account, split into
// lines by expense category.

#include "TfrmMoneyBill.h"

class TfrmFykz : public TfrmMoneyBill {
    Q_OBJECT
public:
    explicit TfrmFykz(QWidget* parent = nullptr);
};
