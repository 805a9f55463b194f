#pragma once
// The requisition ("领料单"): material issued from a warehouse to a person;
// its final audit posts it out of stock. Its kind ("ll") gives the bill
// number's prefix and is kept in the header.

#include "TfrmStockBill.h"

class TfrmStockLl : public TfrmStockBill {
    Q_OBJECT
public:
    explicit TfrmStockLl(QWidget* parent = nullptr);
    void SetBillKind(const QString& kind) override;
};
