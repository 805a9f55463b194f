#pragma once
// The PostgreSQL connections one server keeps open at once over all its
// account sets and its list, in use or idle: every running request holds one,
// and so does every open cursor until its rows are read. Several servers
// share one PostgreSQL, whose max_connections must cover servers x this
// bound. A set that needs another connection when all are open first closes
// an idle one of another set; when none is idle it waits a while for one to
// come back, then is refused (a resource failure: "try again").

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

class AccountSet;

class ConnectionBudget {
public:
    ConnectionBudget(std::size_t max, std::chrono::milliseconds wait) : max_(max), wait_(wait) {}

    // Sets whose idle connections may be closed to make room for another's.
    void enlist(const std::shared_ptr<AccountSet>& set, std::size_t alreadyOpen);

    // Counts the change of connections and idle ones: read before looking
    // for an idle connection, handed to open() so that a connection given
    // back meanwhile is not missed.
    std::uint64_t generation();
    // Room for one more open connection (counted; give() when it closes).
    // False when a connection came back idle since `seen` (look for it
    // first); throws SqlError (Kind::Resource) when none came within the
    // wait, counted from `since`.
    bool open(const AccountSet* asking, std::uint64_t seen, std::chrono::steady_clock::time_point since);
    // A counted connection was closed.
    void give();
    // A connection was given back idle.
    void idle();

    std::size_t openCount();
    std::size_t max() const { return max_; }
    std::chrono::milliseconds wait() const { return wait_; }

private:
    const std::size_t max_;
    const std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t open_ = 0;
    std::uint64_t generation_ = 0;
    std::vector<std::weak_ptr<AccountSet>> sets_;
};

}  // namespace server
