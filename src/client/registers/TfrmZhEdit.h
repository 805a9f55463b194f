#pragma once
// The money-account editor: cash or bank, bank details, opening balance.
// The balance the money bills keep is shown as stored after a save.

#include "forms/TfrmComEdit.h"

namespace platform {
class DBEdit;
class DBRadioGroup;
}  // namespace platform

class TfrmZhEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmZhEdit(QWidget* parent = nullptr);
    platform::DBEdit *edMC, *edKHYH, *edYHZH, *edQCJE;
    platform::DBRadioGroup* rgYHL;  // "银行存款类" / "现金类"

    void FormShow() override;
    void sDataChange(platform::Field* field) override;
    void MyAfterApplyUpdates() override;
    // Bank and account number only for a bank account.
    void UpdateBankFields();
};
