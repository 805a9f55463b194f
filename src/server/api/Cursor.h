#pragma once
// A query kept open on the server so that its rows can be fetched in packets.

#include <QJsonArray>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ResultReader.h"
#include "ServerLimits.h"
#include "accounts/AccountSet.h"
#include "db/DbStatement.h"

namespace server {

class AnswerMeter;

class Cursor {
public:
    // Prepares the statement and steps to its first row, within the time limit.
    // named: the result's columns as the statement names them (see describeColumns).
    Cursor(ConnectionLease lease, const std::string& sql, const ServerLimits& limits,
           const std::vector<jetsql::ResultColumn>* named = nullptr);
    ~Cursor();

    const std::vector<FieldDef>& fields() const { return fields_; }
    // Appends up to count rows (count <= 0: all rows), but no more than one
    // answer may carry, nor more than the meter finds room for (at least
    // one row); true when the last row was sent. cutBy() then names the
    // limit that ended the packet early ("rows", "bytes", "memory"), or is empty.
    bool fetch(int count, QJsonArray& rows, AnswerMeter* meter = nullptr);
    const std::string& cutBy() const { return cutBy_; }
    // Reads up to n rows ahead; when the result ends within them the
    // statement is finished and the connection given back.
    void readAhead(int n);
    bool atEnd() const { return !hasRow_ && ahead_.empty(); }
    // Read by the sessions under their lock while a fetch may end it.
    bool holdsConnection() const { return holding_.load(); }
    // Holds a PostgreSQL connection (of the server's bounded number).
    bool holdsPgConnection() const;

    const AccountSet* accountSet() const { return set_; }
    std::mutex& mutex() { return mutex_; }
    // Read by the sessions' sweep under their lock while a fetch may write it.
    std::chrono::steady_clock::time_point lastUsed() const { return lastUsed_.load(); }

private:
    struct Row {
        QJsonArray values;
        std::size_t bytes;
    };
    Row readRow() const;
    // Runs fn under the time limit; a statement stopped by it is a LimitHit.
    template <typename Fn>
    void timed(Fn fn);
    void finish();

    const AccountSet* set_;
    ServerLimits limits_;
    std::optional<ConnectionLease> lease_;  // released after the statement is finalized
    std::unique_ptr<DbStatement> stmt_;
    std::vector<FieldDef> fields_;
    std::deque<Row> ahead_;
    bool hasRow_ = false;
    std::string cutBy_;
    std::mutex mutex_;
    std::atomic<std::chrono::steady_clock::time_point> lastUsed_;
    std::atomic<bool> holding_{true};
};

}  // namespace server
