#pragma once
// A user: code, name and group. The group list offers only the groups the
// signed-in user may hand out, and a new user has none until one is chosen;
// SYS is never edited. A password typed (twice alike) is set through the
// server once the row is stored, and the user changes it at the next sign-in;
// left empty, a new user has no password and a stored one keeps theirs.

#include "forms/TfrmComEdit.h"

namespace platform {
class DBComboBox;
class DBEdit;
}  // namespace platform

class QLineEdit;

class TfrmSysUserEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmSysUserEdit(QWidget* parent = nullptr);

    platform::DBEdit* edUName;
    platform::DBComboBox* cbGName;
    QLineEdit* edPassword;
    QLineEdit* edConfirm;

    void FormShow() override;
    void dsOnNewRecord(platform::ClientDataSet& dataSet) override;
    // SYS, the built-in administrator, is never edited here.
    void dsBeforeEdit(platform::ClientDataSet& dataSet) override;
    void SetDuplicateValue() override;
    void btnOk_NewClick() override;
    void btnInsert_NewClick() override;
    void dsBeforePost(platform::ClientDataSet& dataSet) override;
    void MyAfterApplyUpdates() override;
    // A password typed for one row never goes to another.
    void dsAfterScroll(platform::ClientDataSet& dataSet) override;

private:
    // False (after saying so) when the two password boxes differ.
    bool passwordsAgree();
};
