#pragma once
// Client sessions: the chosen account set, provider filters and open cursors.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ServerLimits.h"

namespace server {

class AccountSet;
class Cursor;

struct Session {
    std::string id;
    std::string account;                         // set by ConnectAct
    std::string token;                           // the sign-in the session belongs to
    std::map<std::string, std::string> filters;  // lower-case provider name without its first letter -> Jet condition
    std::map<std::string, std::shared_ptr<Cursor>> cursors;
    std::chrono::steady_clock::time_point lastUsed;
    // The session's cancel call: calls numbered up to this one stop.
    std::shared_ptr<std::atomic<std::uint64_t>> cancelUpTo = std::make_shared<std::atomic<std::uint64_t>>(0);
};

class Sessions {
public:
    explicit Sessions(const ServerLimits& limits = {});

    // Runs fn on the session (created when new) under the sessions' lock.
    template <typename Fn>
    auto with(const std::string& id, Fn fn) {
        std::unique_ptr<Session> evicted;  // destroyed outside the lock
        std::lock_guard lock(mutex_);
        Session& s = sessionLocked(id, evicted);
        s.lastUsed = std::chrono::steady_clock::now();
        return fn(s);
    }

    // Keeps the cursor; when the session, its account set or the server holds
    // as many as allowed, the least recently used of them is closed first.
    std::string addCursor(const std::string& sessionId, std::shared_ptr<Cursor> cursor);
    std::shared_ptr<Cursor> cursor(const std::string& sessionId, const std::string& cursorId);
    void closeCursor(const std::string& sessionId, const std::string& cursorId);
    void drop(const std::string& sessionId);
    // Closes every cursor that reads the account set.
    void dropCursorsOf(const AccountSet& set);
    // Drops idle cursors and sessions.
    void sweep(std::chrono::seconds cursorIdle, std::chrono::seconds sessionIdle);

    std::size_t count();

    // Gives the session to a sign-in (its cursors and filters stay with the
    // caller to clear). Signed-in sessions are capped among themselves.
    void sign(const std::string& id, const std::string& token);

    // Whether a cursor id was given out by this server process. Ids carry a
    // random mark of the process, so that a cursor named at another server
    // (a till moved by its balancer) or before a restart is never taken for
    // one of this server's own.
    bool madeHere(const std::string& cursorId) const;

private:
    // The session (made when new: when the cap of sessions never signed in
    // is reached, the idlest of them is moved to `evicted` first).
    Session& sessionLocked(const std::string& id, std::unique_ptr<Session>& evicted);
    // Moves the idlest session of the kind (signed in or not) other than
    // `keep` to `evicted` when that kind holds `cap` or more.
    void makeRoomLocked(bool signedIn, std::size_t cap, const std::string& keep, std::unique_ptr<Session>& evicted);
    template <typename Match>
    std::shared_ptr<Cursor> evictOldest(std::size_t allowed, Match match);

    ServerLimits limits_;
    std::mutex mutex_;
    std::map<std::string, Session> sessions_;
    std::string mark_;  // this process's part of every cursor id
    unsigned long long nextCursor_ = 1;
};

}  // namespace server
