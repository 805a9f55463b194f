#pragma once
// Another user's password set by the user manager through the server, which
// checks the right, stores only a hash and has that user choose their own at
// the next sign-in.

#include <QString>

// False when the server refused (the reason has been shown).
bool SetUserPassword(int userId, const QString& password);
