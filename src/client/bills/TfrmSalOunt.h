#pragma once
// The sale ("销售出库单"): goods delivered from a warehouse to a customer;
// its final audit posts them out of stock. Every line keeps the goods' cost
// price for the gross-profit reports.

#include "TfrmTradeBill.h"

class TfrmSalOunt : public TfrmTradeBill {
    Q_OBJECT
public:
    explicit TfrmSalOunt(QWidget* parent = nullptr);

    QAction* aXzdd;  // "选择订单(&Z)"
    QAction* aSkgc;  // "收款过程(&H)"
    QAction* aKhXx;  // "客户资料(&K)"

    void aReferExecute() override;
    void aSkgcExecute();

protected:
    void FillLine(const QVariantMap& goods) override;
};
