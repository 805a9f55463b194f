/*
 * Savepoints run as plain statements through exec; WriteTransaction begins at construction and
 * rolls back when destroyed without commit().
 */
#include "DbConnection.h"

namespace server {

void DbConnection::savepoint(std::string_view name) { exec("SAVEPOINT " + std::string(name)); }
void DbConnection::release(std::string_view name) { exec("RELEASE SAVEPOINT " + std::string(name)); }
void DbConnection::rollbackTo(std::string_view name) { exec("ROLLBACK TO SAVEPOINT " + std::string(name)); }

WriteTransaction::WriteTransaction(DbConnection& db) : db_(db) {
    db_.begin();
    open_ = true;
}

WriteTransaction::~WriteTransaction() {
    if (!open_) return;
    try {
        db_.rollback();
    } catch (...) {}
}

void WriteTransaction::commit() {
    db_.commit();
    // Cleared only after commit succeeds, so a failed commit is still rolled back by the
    // destructor.
    open_ = false;
}

}  // namespace server
