#pragma once
// The material return ("退料单"): material given back into a warehouse; its
// final audit posts it into stock. Lines can be copied from requisitions; an
// employee code typed as the person becomes the employee's name.

#include "TfrmStockBill.h"

class TfrmStockTl : public TfrmStockBill {
    Q_OBJECT
public:
    explicit TfrmStockTl(QWidget* parent = nullptr);
    void sZbDataChange(platform::Field* field) override;
};
