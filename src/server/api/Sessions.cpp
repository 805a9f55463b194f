/*
 * Keeps each client session's sign-in token and open cursors in one map guarded by one mutex, and
 * holds their number within ServerLimits. A session is created on first use as unsigned; sign()
 * moves it into the signed kind, and each kind makes room by evicting its idlest member. addCursor
 * files a cursor under its session with an id carrying this process's random mark, first evicting
 * least recently used cursors per session, per account set, overall and, for PostgreSQL cursors,
 * per held connection. Every method that removes something moves it into a local declared before
 * the lock, so destructors run after the mutex is released.
 */
#include "Sessions.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "Cursor.h"

namespace server {

Sessions::Sessions(const ServerLimits& limits) : limits_(limits) {
    // The mark is eight hex digits, zero padded, plus a dash: 0x3f gives "0000003f-", so cursor
    // ids from another process run are told apart by madeHere.
    const quint32 bits = QRandomGenerator::system()->generate();
    mark_ = QByteArray::number(bits, 16).rightJustified(8, '0').toStdString() + "-";
}

bool Sessions::madeHere(const std::string& cursorId) const { return cursorId.rfind(mark_, 0) == 0; }

// Under the lock: when `allowed` or more cursors match, takes the least
// recently used of them out of its session.
template <typename Match>
std::shared_ptr<Cursor> Sessions::evictOldest(std::size_t allowed, Match match) {
    // One pass finds both the count of matching cursors and the oldest one; at most one cursor is
    // taken per call, so only a set already at `allowed` drops to one below it, leaving room for
    // the cursor about to be added.
    std::size_t count = 0;
    Session* owner = nullptr;
    std::map<std::string, std::shared_ptr<Cursor>>::iterator oldest;
    for (auto& [sid, s] : sessions_) {
        for (auto it = s.cursors.begin(); it != s.cursors.end(); ++it) {
            if (!match(s, *it->second)) continue;
            ++count;
            if (!owner || it->second->lastUsed() < oldest->second->lastUsed()) {
                owner = &s;
                oldest = it;
            }
        }
    }
    if (count < allowed || !owner) return nullptr;
    // Returned rather than destroyed here, since the caller holds the lock.
    std::shared_ptr<Cursor> evicted = std::move(oldest->second);
    owner->cursors.erase(oldest);
    return evicted;
}

void Sessions::makeRoomLocked(bool signedIn, std::size_t cap, const std::string& keep,
                              std::unique_ptr<Session>& evicted) {
    // The whole map is smaller than the cap, so neither kind can be full.
    if (sessions_.size() < cap) return;
    std::size_t count = 0;
    auto idlest = sessions_.end();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
        // Skips sessions of the other kind and the session being made or signed, so it never
        // evicts itself.
        if (it->second.token.empty() == signedIn || it->first == keep) continue;
        ++count;
        if (idlest == sessions_.end() || it->second.lastUsed < idlest->second.lastUsed) idlest = it;
    }
    if (count < cap || idlest == sessions_.end()) return;
    evicted = std::make_unique<Session>(std::move(idlest->second));
    sessions_.erase(idlest);
}

Session& Sessions::sessionLocked(const std::string& id, std::unique_ptr<Session>& evicted) {
    auto found = sessions_.find(id);
    if (found != sessions_.end()) return found->second;
    // A new session is not signed in yet: it makes room among its own kind.
    makeRoomLocked(false, std::max<std::size_t>(limits_.unsignedSessions, 1), id, evicted);
    Session& s = sessions_[id];
    s.id = id;
    s.lastUsed = std::chrono::steady_clock::now();
    return s;
}

void Sessions::sign(const std::string& id, const std::string& token) {
    std::unique_ptr<Session> evicted, evictedSigned;  // destroyed outside the lock
    std::lock_guard lock(mutex_);
    Session& s = sessionLocked(id, evicted);
    s.lastUsed = std::chrono::steady_clock::now();
    // Only the first sign-in of a session counts against the signed cap; re-signing or clearing
    // the token makes no room.
    if (s.token.empty() && !token.empty())
        makeRoomLocked(true, std::max<std::size_t>(limits_.sessions, 1), id, evictedSigned);
    s.token = token;
}

std::size_t Sessions::count() {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

std::string Sessions::addCursor(const std::string& sessionId, std::shared_ptr<Cursor> cursor) {
    std::vector<std::shared_ptr<Cursor>> evicted;  // destroyed outside the lock
    std::unique_ptr<Session> evictedSession;
    std::lock_guard lock(mutex_);
    Session& s = sessionLocked(sessionId, evictedSession);
    // Clients that forget their cursors must not hold connections (and their
    // file handles) for ever: the oldest cursor gives way.
    const AccountSet* set = cursor->accountSet();
    // Per session first, then per account set, then overall; each may evict one cursor, and
    // nullptr entries are harmless in the vector.
    evicted.push_back(
        evictOldest(limits_.cursorsPerSession, [&](const Session& in, const Cursor&) { return &in == &s; }));
    evicted.push_back(
        evictOldest(limits_.cursorsPerAccount, [&](const Session&, const Cursor& c) { return c.accountSet() == set; }));
    evicted.push_back(evictOldest(limits_.cursors, [](const Session&, const Cursor&) { return true; }));
    // Each open cursor on PostgreSQL holds one of the server's bounded
    // connections until its rows are read.
    if (cursor->holdsPgConnection())
        evicted.push_back(evictOldest(limits_.cursorConnections,
                                      [](const Session&, const Cursor& c) { return c.holdsPgConnection(); }));
    // Counter under the mutex, so ids stay unique within this process.
    std::string id = mark_ + std::to_string(nextCursor_++);
    s.cursors.emplace(id, std::move(cursor));
    return id;
}

std::shared_ptr<Cursor> Sessions::cursor(const std::string& sessionId, const std::string& cursorId) {
    std::lock_guard lock(mutex_);
    auto s = sessions_.find(sessionId);
    if (s == sessions_.end()) return nullptr;
    // Touches the session even when the cursor is missing, keeping it from sweep and eviction.
    s->second.lastUsed = std::chrono::steady_clock::now();
    auto c = s->second.cursors.find(cursorId);
    return c == s->second.cursors.end() ? nullptr : c->second;
}

void Sessions::closeCursor(const std::string& sessionId, const std::string& cursorId) {
    std::shared_ptr<Cursor> closing;
    std::lock_guard lock(mutex_);
    auto s = sessions_.find(sessionId);
    if (s == sessions_.end()) return;
    auto c = s->second.cursors.find(cursorId);
    if (c == s->second.cursors.end()) return;
    // Moved out so the cursor is destroyed after the lock is released.
    closing = std::move(c->second);
    s->second.cursors.erase(c);
}

void Sessions::drop(const std::string& sessionId) {
    Session gone;
    std::lock_guard lock(mutex_);
    auto s = sessions_.find(sessionId);
    if (s == sessions_.end()) return;
    // Session and its cursors go out of scope after the lock is released.
    gone = std::move(s->second);
    sessions_.erase(s);
}

void Sessions::dropCursorsOf(const AccountSet& set) {
    std::vector<std::shared_ptr<Cursor>> closing;  // destroyed outside the lock
    std::lock_guard lock(mutex_);
    for (auto& [id, s] : sessions_) {
        for (auto c = s.cursors.begin(); c != s.cursors.end();) {
            // Matches by address, so only cursors on that exact AccountSet object are closed.
            if (c->second->accountSet() == &set) {
                closing.push_back(std::move(c->second));
                c = s.cursors.erase(c);
            } else {
                ++c;
            }
        }
    }
}

void Sessions::sweep(std::chrono::seconds cursorIdle, std::chrono::seconds sessionIdle) {
    std::vector<std::shared_ptr<Cursor>> closing;
    std::vector<Session> gone;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    for (auto s = sessions_.begin(); s != sessions_.end();) {
        for (auto c = s->second.cursors.begin(); c != s->second.cursors.end();) {
            const auto idle = now - c->second->lastUsed();
            // A cursor holding a PostgreSQL connection is closed after cursorHoldIdle even if
            // cursorIdle is longer, returning the connection to the budget.
            if (idle > cursorIdle || (idle > limits_.cursorHoldIdle && c->second->holdsPgConnection())) {
                closing.push_back(std::move(c->second));
                c = s->second.cursors.erase(c);
            } else {
                ++c;
            }
        }
        // A session idle longer than sessionIdle is removed with any cursors it still holds,
        // whatever their own idle time.
        if (now - s->second.lastUsed > sessionIdle) {
            gone.push_back(std::move(s->second));
            s = sessions_.erase(s);
        } else {
            ++s;
        }
    }
}

}  // namespace server
