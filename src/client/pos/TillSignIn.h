#pragma once
// Signing in at a till without the server. Every online sign-in keeps a
// verifier of the user's password (never the password) with the user's row
// and till items in the till's store of the account set; a till started
// while the server cannot be reached signs in against it, and signs in on
// the server once it answers again.

#include <QString>
#include <QStringList>
#include <functional>

class TillLocalStore;

// After an online sign-in (the session's user): keeps the user's verifier in
// the till's store of the account set, and drops users the server no longer
// has. Without a store yet it is kept in memory and written when the till
// first opens its store (StorePendingTillUser). Never throws: selling online
// does not depend on it.
void RememberTillUser(const QString& password);
// Writes the verifier an online sign-in of this run made into `store`.
void StorePendingTillUser(TillLocalStore& store);
// The account sets of the program folder whose till store knows a user and
// has opened online once.
QStringList OfflineAccountSets();
// For a till started offline: signs the session's user in on the server with
// `password` once it answers; a password the server turns down (changed
// since) is asked for again. True when signed in.
std::function<bool()> TillSignInAgain(const QString& password);
