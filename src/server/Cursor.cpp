#include "Cursor.h"

#include <sqlite3.h>

namespace server {

Cursor::Cursor(ConnectionLease lease, const std::string& sql) : lease_(std::move(lease)) {
    // A cursor runs a client's query for its whole life (a statement may be
    // compiled again while it steps).
    lease_.db().setClientMode(true);
    stmt_.emplace(lease_.db().prepare(sql));
    if (!sqlite3_stmt_readonly(stmt_->handle())) throw SqlError("the statement returns no rows");
    hasRow_ = stmt_->step();
    fields_ = describeColumns(stmt_->handle(), hasRow_);
    if (sqlite3_column_count(stmt_->handle()) == 0) throw SqlError("the statement returns no rows");
    lastUsed_ = std::chrono::steady_clock::now();
}

Cursor::~Cursor() {
    stmt_.reset();
    lease_.db().setClientMode(false);
}

bool Cursor::fetch(int count, QJsonArray& rows) {
    int sent = 0;
    while (hasRow_ && (count <= 0 || sent < count)) {
        rows.append(rowToJson(stmt_->handle(), fields_));
        ++sent;
        hasRow_ = stmt_->step();
    }
    lastUsed_ = std::chrono::steady_clock::now();
    if (!hasRow_) stmt_.reset();  // ends the read transaction at once
    return !hasRow_;
}

}  // namespace server
