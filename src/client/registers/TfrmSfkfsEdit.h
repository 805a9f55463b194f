#pragma once
// The payment-method editor: name and default account.

#include "forms/TfrmComEdit.h"

namespace platform {
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class TfrmSfkfsEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmSfkfsEdit(QWidget* parent = nullptr);
    platform::DBEdit* edMC;
    platform::DBLookupComboBox* cbZH;  // "缺省帐户"

    void FormShow() override;
    void sDataChange(platform::Field* field) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
