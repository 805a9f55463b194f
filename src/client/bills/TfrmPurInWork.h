#pragma once
// The purchase receipts list ("采购入库单总表").

#include "TfrmComDclbzb.h"

class TfrmPurInWork : public TfrmComDclbzb {
    Q_OBJECT
public:
    explicit TfrmPurInWork(QWidget* parent = nullptr);
};
