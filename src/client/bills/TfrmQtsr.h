#pragma once
// The other-income bill ("其它收入"): money received into an account, split
// into lines by income category.

#include "TfrmMoneyBill.h"

class TfrmQtsr : public TfrmMoneyBill {
    Q_OBJECT
public:
    explicit TfrmQtsr(QWidget* parent = nullptr);
};
