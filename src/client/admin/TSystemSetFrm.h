#pragma once
// System settings: the company record of the account set with its number of
// audit levels, and this computer's default date range of the bill lists.

#include "forms/TfrmComEdit.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QSpinBox;

namespace platform {
class DBEdit;
class DBCheckBox;
class DBRadioGroup;
class DBSpinEdit;
}  // namespace platform

class TSystemSetFrm : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TSystemSetFrm(QWidget* parent = nullptr);

    platform::DBEdit *fLawMan, *fAddress, *fPostCode, *fWhich, *fTel, *fHomePage;
    // The cash menu and the money registers (shown from the next start).
    platform::DBCheckBox* fUseCash;
    // The till: the lowest line discount a cashier gives without the right,
    // and selling beyond the stock on hand (提示 0, 禁止 1, 允许 2).
    platform::DBSpinEdit* fMinDiscount;
    platform::DBRadioGroup* fStockMode;
    QComboBox* fAuditNum;  // 1 to 9 levels
    QWidget* TabSheet_Dates;
    QButtonGroup* rgDateRange;
    QSpinBox* seDay;
    QDateEdit *dtpDateA, *dtpDateB;
    int FOldAuditNum = 1;

    void FormShow() override;
    void btnOk_NewClick() override;

private:
    void setDateControls();
    void writeDates();
    bool changeAuditLevels(int levels);
};
