#pragma once
// The warehouse register ("仓库资料").

#include "TSimpleRegister.h"

class TfrmStockCode : public TSimpleRegister {
    Q_OBJECT
public:
    explicit TfrmStockCode(QWidget* parent = nullptr);
};
