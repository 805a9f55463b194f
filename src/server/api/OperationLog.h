#pragma once
// The operation log of an account set (table AppLog): who did what, on which
// workstation, on what day and at what time. Only the server writes it; the
// client reads it and deletes old rows.
//
// What is logged: sign-in and sign-out, password changes, account-set work
// (create, delete, backup, restore), every change of users, groups and the
// company record (found by the table a change log writes), the server's own
// calls for rights, audit levels and log deletion, and the line a batch names
// under "operation" (bills log their audit, un-audit and delete this way, in
// the same transaction as the work); the till's actions beyond selling and
// the supervisors' approvals of them (TillChecks, the approval call).

#include <string>

class QDateTime;

namespace server {

class AccountSet;
class DbConnection;
struct SignedInUser;

class OperationLog {
public:
    // The operation column holds at most this many characters; longer texts are cut.
    static constexpr int kMaxOperation = 30;

    // One row inside the caller's transaction, dated now.
    static void write(DbConnection& db, const SignedInUser& user, const std::string& operation);
    // One row inside the caller's transaction, dated `at` and naming
    // `workstation` (a till's name) instead of the caller's own.
    static void write(DbConnection& db, const SignedInUser& user, const std::string& operation, const QDateTime& at,
                      const std::string& workstation);
    // One row in a transaction of its own.
    static void record(AccountSet& set, const SignedInUser& user, const std::string& operation);
    // The log line a write of `table` stands for (`deletes`: a delete
    // statement); empty when such writes are not logged.
    static std::string operationForTable(const std::string& table, bool deletes = false);
};

}  // namespace server
