#pragma once
// Renames the account set of the manager's current row.

#include <QDialog>

class QPushButton;

namespace platform {
class DBEdit;
class DataSource;
}  // namespace platform

class TEditZTFrm : public QDialog {
    Q_OBJECT
public:
    TEditZTFrm(platform::DataSource* source, QWidget* parent = nullptr);

    platform::DBEdit* edtAccountName;
    QPushButton *btnOk, *btnCancel;

    void btnOkClick();
};
