/*
 * Keeps the users who must change their password as rows of ServerPasswordReset, one per UserID.
 * prepare makes the table under a set lock in its own transaction. mark, clear and pending each
 * run a single statement on the caller's connection.
 */
#include "PasswordResets.h"

#include "db/DbConnection.h"
#include "jetsql/Translator.h"

namespace server {

void PasswordResets::prepare(DbConnection& db) {
    // Servers opening the set at once make the table one after the other.
    WriteTransaction tx(db);
    db.lockSetForTransaction("serverpasswordreset");
    db.exec("CREATE TABLE IF NOT EXISTS ServerPasswordReset (UserID INTEGER PRIMARY KEY)");
    tx.commit();
}

void PasswordResets::mark(DbConnection& db, int userId) {
    // Marking a user twice leaves one row.
    auto st = db.prepare("INSERT INTO ServerPasswordReset (UserID) VALUES (?) ON CONFLICT (UserID) DO NOTHING");
    st->bind(1, static_cast<long long>(userId));
    st->step();
}

void PasswordResets::clear(DbConnection& db, int userId) {
    auto st = db.prepare("DELETE FROM ServerPasswordReset WHERE UserID = ?");
    st->bind(1, static_cast<long long>(userId));
    st->step();
}

bool PasswordResets::pending(DbConnection& db, int userId) {
    auto st = db.prepare("SELECT 1 FROM ServerPasswordReset WHERE UserID = ?");
    st->bind(1, static_cast<long long>(userId));
    // Returns true only when a row for the user exists.
    return st->step();
}

}  // namespace server
