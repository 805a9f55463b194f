#pragma once
// The order in which this server's connections to one database file start
// their write transactions. SQLite lets one writer in at a time; a writer
// that finds the lock taken waits in the engine's busy handler, which sleeps
// in growing steps and lets a newcomer in before an old waiter: with many
// tills paying at once, most payments pass in milliseconds and a few wait
// seconds. Behind the gate the server's writers queue and enter in their
// order of arrival. Writers of other processes still meet the busy handler.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace server {

class WriteGate {
public:
    // The gate of one database file, shared by every connection to it in this process.
    static std::shared_ptr<WriteGate> forFile(const std::string& path);

    // Waits for the turn of the caller, in order of arrival, until `until`;
    // `stop` is asked now and then whether to give up. False when the wait
    // ended without a turn.
    bool enter(std::chrono::steady_clock::time_point until, const std::function<bool()>& stop);
    // Lets the next writer in.
    void leave();
    // Writers waiting now.
    std::size_t waiting() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable turn_;
    std::deque<std::uint64_t> waiting_;
    std::uint64_t nextTicket_ = 0;
    bool held_ = false;
};

}  // namespace server
