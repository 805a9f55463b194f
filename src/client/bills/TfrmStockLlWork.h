#pragma once
// The requisitions list ("领用单时序薄"), kind "ll".

#include "TfrmComDczb.h"

class TfrmStockLlWork : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmStockLlWork(QWidget* parent = nullptr);
};

// What the main window's requisition opener does (no menu item is bound to it).
void mnuLlClick(QWidget* main);
