#pragma once
// New account set: number, name and company name, bound to the row the
// account-set manager appended to its list.

#include <QDialog>

class QPushButton;

namespace platform {
class DBEdit;
class DataSource;
}  // namespace platform

class TNewZTFrm : public QDialog {
    Q_OBJECT
public:
    TNewZTFrm(platform::DataSource* source, QWidget* parent = nullptr);

    platform::DBEdit *edtAccountNo, *edtAccountName, *edtCompanyName;
    QPushButton *btnCreate, *btnCancel;

    void btnCreateClick();
};
