/*
 * Builds the masked password edit and decides whether a server error is a refusal of the password,
 * for the password prompts to share.
 */
#include "PasswordPrompt.h"

#include "net/ServerError.h"

#include <QLineEdit>

namespace session {

QLineEdit* NewPasswordEdit(QWidget* parent, const QString& name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    // Zero or a negative value leaves QLineEdit's default maximum length.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

bool IsPasswordRefusal(const platform::ServerError& error) {
    using Code = platform::ServerError::ErrorCode;
    // Any other error code gives false.
    return error.code() == Code::WrongPassword || error.code() == Code::Throttled;
}

}  // namespace session
