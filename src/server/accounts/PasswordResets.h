#pragma once
// Users whose password someone else set (the user manager): they must change
// it at their next sign-in. Kept by the server beside the account set's
// tables (ServerPasswordReset); no client statement writes it.

namespace server {

class DbConnection;

class PasswordResets {
public:
    // Creates the table when missing.
    static void prepare(DbConnection& db);
    // In the caller's transaction.
    static void mark(DbConnection& db, int userId);
    static void clear(DbConnection& db, int userId);
    static bool pending(DbConnection& db, int userId);
};

}  // namespace server
