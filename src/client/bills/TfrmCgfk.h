#pragma once
// A payment to a vendor ("采购付款单"): settles purchase receipts and returns, or pays in advance.
// "查看购进单" (Ctrl+H) opens the bill of the current line.

#include "TfrmSettleBill.h"

class TfrmCgfk : public TfrmSettleBill {
    Q_OBJECT
public:
    explicit TfrmCgfk(QWidget* parent = nullptr);
    // The bill the current line settles, read-only; a return's line opens the return.
};
