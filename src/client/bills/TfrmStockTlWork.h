#pragma once
// The material returns list ("退料单总表").

#include "TfrmComDczb.h"

class TfrmStockTlWork : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmStockTlWork(QWidget* parent = nullptr);
};
