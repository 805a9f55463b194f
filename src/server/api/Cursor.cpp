/*
 * Keeps one client query's statement and its leased connection open between fetches. The
 * constructor prepares the statement and steps to the first row. fetch first hands out rows read
 * ahead, then steps until the count or a server limit ends the packet. Every step runs in timed,
 * which turns a statement stopped by the deadline into a LimitHit. Past the last row, finish drops
 * the statement, then the lease, and clears holding_.
 */
#include "Cursor.h"

#include "AnswerMeter.h"
#include "db/DbConnection.h"

namespace server {

Cursor::Cursor(ConnectionLease lease, const std::string& sql, const ServerLimits& limits,
               const std::vector<jetsql::ResultColumn>* named)
    : set_(lease.owner()), limits_(limits), lease_(std::move(lease)), lastUsed_(std::chrono::steady_clock::now()) {
    // A cursor runs a client's query for its whole life (a statement may be
    // compiled again while it steps); the pool resets the mode when it is given back.
    lease_->db().setClientMode(true);
    stmt_ = lease_->db().prepareCursor(sql);
    if (!stmt_->readOnly()) throw SqlError("the statement returns no rows");
    timed([this] { hasRow_ = stmt_->step(); });
    fields_ = describeColumns(*stmt_, hasRow_, set_ ? &set_->schema() : nullptr, named);
    if (stmt_->columnCount() == 0) throw SqlError("the statement returns no rows");
    // An empty result gives its connection back at once, while fields_ stays for the answer.
    if (!hasRow_) finish();
}

Cursor::~Cursor() { finish(); }

template <typename Fn>
void Cursor::timed(Fn fn) {
    Deadline deadline(lease_->db(), limits_.statementTime);
    try {
        fn();
    } catch (const SqlError&) {
        if (!lease_->db().deadlinePassed()) throw;
        // A stopped statement is treated as ended; an SqlError from any other cause passes on
        // unchanged.
        hasRow_ = false;
        throw LimitHit("time", "the query ran longer than " + std::to_string(limits_.statementTime.count() / 1000.0) +
                                   " s and was stopped");
    }
}

Cursor::Row Cursor::readRow() const {
    std::size_t bytes = 2;
    // The size is estimated as each column's bytes grown by a third plus 4, and 2 for the row. A
    // row of two 30-byte columns counts 2 + 2 × (40 + 4) = 90.
    for (int i = 0; i < int(fields_.size()); ++i) bytes += stmt_->columnBytes(i) * 4 / 3 + 4;
    return {rowToJson(*stmt_, fields_), bytes};
}

void Cursor::finish() {
    stmt_.reset();  // ends the read transaction at once
    lease_.reset();
    holding_ = false;
}

bool Cursor::holdsPgConnection() const { return holding_.load() && set_ && set_->location().remote(); }

bool Cursor::fetch(int count, QJsonArray& rows, AnswerMeter* meter) {
    int sent = 0;
    std::size_t bytes = 0;
    cutBy_.clear();
    auto full = [&] {
        // The client's count ends a packet without naming a cut. The meter is asked only once a
        // row is in, so every packet carries at least one.
        if (count > 0 && sent >= count) return true;
        if (sent >= limits_.answerRows)
            cutBy_ = "rows";
        else if (bytes >= limits_.answerBytes)
            cutBy_ = "bytes";
        else if (meter && sent > 0 && !meter->reach(bytes))
            cutBy_ = "memory";
        return !cutBy_.empty();
    };
    while (!ahead_.empty() && !full()) {
        rows.append(ahead_.front().values);
        bytes += ahead_.front().bytes;
        ++sent;
        ahead_.pop_front();
    }
    if (hasRow_ && !full()) {
        timed([&] {
            // full() is checked before each row, so a packet may pass answerBytes by its last row.
            while (hasRow_ && !full()) {
                Row row = readRow();
                rows.append(row.values);
                bytes += row.bytes;
                ++sent;
                hasRow_ = stmt_->step();
            }
        });
    }
    if (!hasRow_) finish();
    // A packet that reaches a limit with the last row reports no cut.
    if (atEnd()) cutBy_.clear();
    lastUsed_ = std::chrono::steady_clock::now();
    return atEnd();
}

void Cursor::readAhead(int n) {
    // No answer limits apply here; the rows wait in ahead_ until a fetch sends them.
    if (!hasRow_) return;
    timed([&] {
        for (int i = 0; i < n && hasRow_; ++i) {
            ahead_.push_back(readRow());
            hasRow_ = stmt_->step();
        }
    });
    if (!hasRow_) finish();
}

}  // namespace server
