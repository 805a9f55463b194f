#pragma once
// The payment-method register ("收付款方式资料").

#include "forms/TSimpleRegister.h"

class TfrmArapType : public TSimpleRegister {
    Q_OBJECT
public:
    explicit TfrmArapType(QWidget* parent = nullptr);
};
