#pragma once
// Client sessions: the chosen account set, provider filters and open cursors.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace server {

class Cursor;

struct Session {
    std::string id;
    std::string account;                        // set by ConnectAct
    std::string token;                          // the sign-in the session belongs to
    std::map<std::string, std::string> filters; // lower-case provider name without its first letter -> Jet condition
    std::map<std::string, std::shared_ptr<Cursor>> cursors;
    std::chrono::steady_clock::time_point lastUsed;
};

class Sessions {
public:
    static constexpr size_t kMaxCursorsPerSession = 64;

    // Runs fn on the session (created when new) under the sessions' lock.
    template <typename Fn>
    auto with(const std::string& id, Fn fn) {
        std::lock_guard lock(mutex_);
        Session& s = sessions_[id];
        s.id = id;
        s.lastUsed = std::chrono::steady_clock::now();
        return fn(s);
    }

    std::string addCursor(const std::string& sessionId, std::shared_ptr<Cursor> cursor);
    std::shared_ptr<Cursor> cursor(const std::string& sessionId, const std::string& cursorId);
    void closeCursor(const std::string& sessionId, const std::string& cursorId);
    void drop(const std::string& sessionId);
    // Drops idle cursors and sessions.
    void sweep(std::chrono::seconds cursorIdle, std::chrono::seconds sessionIdle);

private:
    std::mutex mutex_;
    std::map<std::string, Session> sessions_;
    unsigned long long nextCursor_ = 1;
};

}  // namespace server
