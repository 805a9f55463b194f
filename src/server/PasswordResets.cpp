/*
 * Keeps the user IDs with a pending password reset in one table. prepare() creates it, mark() adds
 * an ID, clear() removes it and pending() checks for it.
 */
#include "PasswordResets.h"

#include "DbConnection.h"
#include "jetsql/Translator.h"

namespace server {

void PasswordResets::prepare(DbConnection& db) {
    // On PostgreSQL a transaction-scoped advisory lock, keyed on the schema-qualified table name,
    // makes concurrent CREATE TABLE IF NOT EXISTS run one at a time; COMMIT releases it.
    if (db.engine() == jetsql::Engine::Postgres) {
        // Servers opening the set at once make the table one after the other.
        db.exec(
            "BEGIN; SELECT pg_advisory_xact_lock(hashtext(current_schema() || '.serverpasswordreset')); "
            "CREATE TABLE IF NOT EXISTS ServerPasswordReset (UserID integer PRIMARY KEY); COMMIT");
        return;
    }
    db.exec("CREATE TABLE IF NOT EXISTS ServerPasswordReset (UserID INTEGER PRIMARY KEY)");
}

void PasswordResets::mark(DbConnection& db, int userId) {
    // ON CONFLICT DO NOTHING makes marking an already marked user a no-op.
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
    // step() reports whether a row came back, so any match means a reset is pending.
    return st->step();
}

}  // namespace server
