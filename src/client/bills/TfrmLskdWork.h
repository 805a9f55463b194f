#pragma once
// The retail sales list ("POS单总表"): the sale opens read-only in the retail
// window; a sale can be deleted here.

#include "TfrmComDclbzb.h"

class TfrmLskdWork : public TfrmComDclbzb {
    Q_OBJECT
public:
    explicit TfrmLskdWork(QWidget* parent = nullptr);
};
