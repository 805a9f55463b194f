#pragma once
// Restore: the number and name the restored account set gets.

#include <QDialog>

class QLineEdit;
class QPushButton;

class THuiFZTFrm : public QDialog {
    Q_OBJECT
public:
    explicit THuiFZTFrm(QWidget* parent = nullptr);

    QLineEdit *edtAccountNo, *edtAccountName;
    QPushButton *btnRestore, *btnCancel;

    void btnRestoreClick();
};
