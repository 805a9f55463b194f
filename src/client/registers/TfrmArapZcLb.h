#pragma once
// The income and expense category register ("收入支出类别资料").

#include "forms/TSimpleRegister.h"

class TfrmArapZcLb : public TSimpleRegister {
    Q_OBJECT
public:
    explicit TfrmArapZcLb(QWidget* parent = nullptr);
};
