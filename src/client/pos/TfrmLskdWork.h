#pragma once
// The retail sales list ("POS单总表"): the sale opens read-only in the retail
// window; a sale can be deleted here. A retail sale has no audit: a paid
// sale is listed as audited, one on hold (or taken to a till) as not.

#include "bills/TfrmComDclbzb.h"

class TfrmLskdWork : public TfrmComDclbzb {
    Q_OBJECT
public:
    explicit TfrmLskdWork(QWidget* parent = nullptr);
    void TabStatusChange(int index) override;
};
