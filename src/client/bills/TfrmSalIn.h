#pragma once
// The sales return ("销售退货单"): goods taken back from a customer; its
// final audit posts them back into stock. Lines can be copied from sales.

#include "TfrmTradeBill.h"

class TfrmSalIn : public TfrmTradeBill {
    Q_OBJECT
public:
    explicit TfrmSalIn(QWidget* parent = nullptr);

    QAction* aYyXsd;  // "引用销售单(&Z)"
    QAction* aKhXx;   // "客户资料(&K)"


protected:
    void FillLine(const QVariantMap& goods) override;
};
