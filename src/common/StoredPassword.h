#pragma once
// Passwords are kept as salted, slow hashes in AppUser.uPassword:
// "pbkdf2$<iterations>$<salt>$<hash>" (PBKDF2-HMAC-SHA256, base64 without
// padding), at most 50 characters so that it fits the column. An empty
// column means that the user has no password yet.

#include <QString>

namespace shopdesk {

// The stored form of a password; an empty password stays empty.
QString hashPassword(const QString& password);
// Whether `password` matches the stored column. An empty column matches only
// an empty password; a column not in the hashed form is compared as plain text
// (rows written before passwords were hashed).
bool verifyPassword(const QString& password, const QString& stored);
// Whether the column is in the hashed form (or empty).
bool isHashedPassword(const QString& stored);

}  // namespace shopdesk
