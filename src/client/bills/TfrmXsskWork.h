#pragma once
// The list of receipts from customers ("销售收款单总表").

#include "TfrmComDczb.h"

class TfrmXsskWork : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmXsskWork(QWidget* parent = nullptr);
};
