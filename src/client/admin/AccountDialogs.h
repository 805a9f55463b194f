#pragma once
// The layout the small account-set dialogs share: a form of edits (an
// optional hint after an edit), an action button and "取消", Enter as Tab.

#include <QString>

class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace platform {
class DBEdit;
class DataSource;
}  // namespace platform

namespace accountdialogs {

QFormLayout* layOut(QDialog* dialog);
// Letters and digits only (the number names the set's folder on the server).
bool isAccountNumber(const QString& text);
platform::DBEdit* boundEdit(QFormLayout* form, platform::DataSource* source, const char* name, const char* field,
                            const char* label, const char* hint = nullptr);
QLineEdit* plainEdit(QFormLayout* form, const char* name, const char* label, const char* hint = nullptr);
// The number and the name of an account set as typed: both given, the number
// letters and digits only. Otherwise says what is wrong, puts the focus on
// the edit and returns false.
bool checkNumberAndName(QDialog* dialog, QLineEdit* number, QLineEdit* name);
// The default action button and "取消" (which rejects the dialog).
QPushButton* buttons(QDialog* dialog, const char* name, const char* caption, QPushButton** cancel);

}  // namespace accountdialogs
