/*
 * Forwards the session's password names to the shopdesk stored-password functions and adds no
 * logic of its own.
 */
#include "PasswordHash.h"

#include "StoredPassword.h"

namespace session {

QString HashPassword(const QString& password) { return shopdesk::hashPassword(password); }
bool IsHashedPassword(const QString& stored) { return shopdesk::isHashedPassword(stored); }
bool VerifyPassword(const QString& password, const QString& stored) {
    return shopdesk::verifyPassword(password, stored);
}

}  // namespace session
