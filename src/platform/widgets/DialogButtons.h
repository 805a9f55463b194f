#pragma once
// The OK / Cancel row at the foot of a small dialog: both buttons on the
// right (btnOk, btnCancel), Cancel rejects the dialog; what OK does, and
// which button is the default, is the dialog's own business.

#include <QString>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;

namespace platform {

struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;  // starts with a stretch: put hints or check boxes at 0
};

DialogButtons addDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& okText = QStringLiteral("确定(&O)"),
                               const QString& cancelText = QStringLiteral("取消(&C)"));

}  // namespace platform
