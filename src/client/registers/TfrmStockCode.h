#pragma once
// The warehouse register ("仓库资料").

#include "forms/TSimpleRegister.h"

class TfrmStockCode : public TSimpleRegister {
    Q_OBJECT
public:
    explicit TfrmStockCode(QWidget* parent = nullptr);
};
