#pragma once
// A user: code, name and group. The group list offers only the groups the
// signed-in user may hand out, and a new user has none until one is chosen;
// SYS is never edited. A new user has no password until they set one.

#include "registers/TfrmComEdit.h"

namespace platform {
class DBComboBox;
class DBEdit;
}  // namespace platform

class TfrmSysUserEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmSysUserEdit(QWidget* parent = nullptr);

    platform::DBEdit* edUName;
    platform::DBComboBox* cbGName;

    void FormShow() override;
    void dsOnNewRecord(platform::ClientDataSet& dataSet) override;
    // SYS, the built-in administrator, is never edited here.
    void dsBeforeEdit(platform::ClientDataSet& dataSet) override;
    void SetDuplicateValue() override;
};
