#pragma once
// A receipt from a customer ("销售收款单"): settles sales and sales returns, or takes an advance.
// "查看销售单" (Ctrl+H) opens the bill of the current line; "客户资料" (Ctrl+K)
// shows the customer of the header.

#include "TfrmSettleBill.h"

class TfrmXssk : public TfrmSettleBill {
    Q_OBJECT
public:
    explicit TfrmXssk(QWidget* parent = nullptr);
    // The bill the current line settles, read-only; a return's line opens the return.

    QAction* aKhXx;  // "客户资料(&K)"
};
