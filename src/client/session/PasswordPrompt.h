#pragma once
// What the password prompts share (signing in, the SYS password asked before
// an account set is deleted, changing one's own password): the masked edit
// and the reading of the server's answer to a password.

class QLineEdit;
class QString;
class QWidget;

namespace platform {
class ServerError;
}

namespace session {

// A masked edit named `name`; `maxLength` 0 keeps the edit's own limit.
QLineEdit* NewPasswordEdit(QWidget* parent, const QString& name, int maxLength = 0);

// The server turned the password down: a wrong one, or too many wrong ones
// in a row (the server then refuses every try for a while).
bool IsPasswordRefusal(const platform::ServerError& error);

}  // namespace session
