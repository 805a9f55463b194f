#pragma once
// A bank deposit, drawing or transfer: date, handler, the account money
// leaves and the one it enters, voucher, amount. Both accounts the same is
// refused.

#include "forms/TfrmComEdit.h"

namespace platform {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class TfrmYhckqkEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmYhckqkEdit(QWidget* parent = nullptr);
    platform::DBDateEdit* edRQ;
    platform::DBComboBox* cbJSR;  // "经办人": staff names; a typed staff code becomes the name
    platform::DBLookupComboBox *cbZCZH, *cbZRZH;
    platform::DBEdit *edPH, *edJE, *edBZ;

    void FormShow() override;
    void dsOnNewRecord(platform::ClientDataSet& dataSet) override;
    void dsBeforePost(platform::ClientDataSet& dataSet) override;
    void sDataChange(platform::Field* field) override;
};
