#pragma once
// The money-account register ("帐户资料").

#include "forms/TSimpleRegister.h"

class TfrmArapZh : public TSimpleRegister {
    Q_OBJECT
public:
    explicit TfrmArapZh(QWidget* parent = nullptr);
};
