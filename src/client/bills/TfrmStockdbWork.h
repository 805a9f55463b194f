#pragma once
// The warehouse transfers list ("仓库调拨单总表"), kind "ckdb".

#include "TfrmComDczb.h"

class TfrmStockdbWork : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmStockdbWork(QWidget* parent = nullptr);
};
