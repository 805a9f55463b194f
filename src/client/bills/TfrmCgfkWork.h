#pragma once
// The list of payments to vendors ("采购付款单总表").

#include "TfrmComDczb.h"

class TfrmCgfkWork : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmCgfkWork(QWidget* parent = nullptr);
};
