#pragma once
// A query kept open on the server so that its rows can be fetched in packets.

#include <QJsonArray>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AccountSet.h"
#include "ResultReader.h"
#include "SqliteDb.h"

namespace server {

class Cursor {
public:
    // Prepares the statement and steps to its first row.
    Cursor(ConnectionLease lease, const std::string& sql);
    ~Cursor();

    const std::vector<FieldDef>& fields() const { return fields_; }
    // Appends up to count rows (count <= 0: all rows); true when the last row was sent.
    bool fetch(int count, QJsonArray& rows);
    bool atEnd() const { return !hasRow_; }

    const AccountSet* accountSet() const { return lease_.owner(); }
    std::mutex& mutex() { return mutex_; }
    // Read by the sessions' sweep under their lock while a fetch may write it.
    std::chrono::steady_clock::time_point lastUsed() const { return lastUsed_.load(); }

private:
    ConnectionLease lease_;            // released after the statement is finalized
    std::optional<Statement> stmt_;
    std::vector<FieldDef> fields_;
    bool hasRow_ = false;
    std::mutex mutex_;
    std::atomic<std::chrono::steady_clock::time_point> lastUsed_;
};

}  // namespace server
