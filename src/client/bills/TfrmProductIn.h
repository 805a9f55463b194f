#pragma once
// The production receipt ("产品进仓单"): finished goods into a warehouse,
// with batch number and handler; its final audit posts them into stock.

#include "TfrmStockBill.h"

namespace platform {
class DBEdit;
}

class TfrmProductIn : public TfrmStockBill {
    Q_OBJECT
public:
    explicit TfrmProductIn(QWidget* parent = nullptr);
    platform::DBEdit* edPh;

protected:
    void NewHeader(platform::ClientDataSet& header) override;
};
