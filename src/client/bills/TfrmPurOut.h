#pragma once
// The purchase return ("采购退货单"): goods sent back to a vendor; its final
// audit posts them out of stock. Lines can be copied from purchase receipts.

#include "TfrmTradeBill.h"

class TfrmPurOut : public TfrmTradeBill {
    Q_OBJECT
public:
    explicit TfrmPurOut(QWidget* parent = nullptr);


protected:
    void FillLine(const QVariantMap& goods) override;
};
