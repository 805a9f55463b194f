#pragma once
// The list of bank deposits, drawings and transfers ("银行存款/取款单总表").

#include "forms/TSimpleRegister.h"

class TfrmArapYhck : public TSimpleRegister {
    Q_OBJECT
public:
    explicit TfrmArapYhck(QWidget* parent = nullptr);
    void FormCreate() override;
};
