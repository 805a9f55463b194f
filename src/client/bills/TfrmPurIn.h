#pragma once
// The purchase receipt ("采购入库单"): goods received from a vendor into a
// warehouse; its final audit posts them into stock.

#include "TfrmTradeBill.h"

class TfrmPurIn : public TfrmTradeBill {
    Q_OBJECT
public:
    explicit TfrmPurIn(QWidget* parent = nullptr);

    QAction* aXzdd;  // "选择订单"
    QAction* aFkgc;  // "付款过程(&H)"

    void aReferExecute() override;
    void aFkgcExecute();

protected:
    void FillLine(const QVariantMap& goods) override;
};
