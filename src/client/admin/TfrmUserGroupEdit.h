#pragma once
// Editor of a user group: its name and its department.

#include "forms/TfrmComEdit.h"

namespace platform {
class DBLookupComboBox;
}

class TfrmUserGroupEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmUserGroupEdit(QWidget* parent = nullptr);

    platform::DBLookupComboBox* cbBm;

    void FormShow() override;
    void MyAfterApplyUpdates() override;
    // A renamed group takes its users and its rights along, in one batch.
    void btnOk_NewClick() override;
};
