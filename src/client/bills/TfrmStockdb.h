#pragma once
// The warehouse transfer ("仓库调拨单"): goods moved from a sending to a
// receiving warehouse; its final audit posts them out of the one and into
// the other. The two warehouses must differ.

#include "TfrmStockBill.h"

class TfrmStockdb : public TfrmStockBill {
    Q_OBJECT
public:
    explicit TfrmStockdb(QWidget* parent = nullptr);
    void SetBillKind(const QString& kind) override;
    void FormShow() override;
    void ZbBeforePost(platform::ClientDataSet& dataSet) override;

protected:
    void NewHeader(platform::ClientDataSet& header) override;
};
