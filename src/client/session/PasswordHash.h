#pragma once
// The stored password form (StoredPassword.h) under the names the session
// code uses.

#include <QString>

namespace session {

// The stored form of a password; an empty password stays empty.
QString HashPassword(const QString& password);
// Whether `password` matches the stored column. An empty column matches only
// an empty password; a column not in the hashed form is compared as plain text
// (rows written before passwords were hashed).
bool VerifyPassword(const QString& password, const QString& stored);
// Whether the column is in the hashed form (or empty).
bool IsHashedPassword(const QString& stored);

}  // namespace session
