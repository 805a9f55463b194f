#pragma once
// The income/expense category editor.

#include "forms/TfrmComEdit.h"

namespace platform {
class DBEdit;
class DBRadioGroup;
}  // namespace platform

class TfrmSrzclbEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmSrzclbEdit(QWidget* parent = nullptr);
    platform::DBEdit *edBH, *edMC, *edBZ;
    platform::DBRadioGroup* rgSRL;  // "收入类" / "支出类"

    void FormShow() override;
};
