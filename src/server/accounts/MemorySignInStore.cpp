/*
 * Keeps sign-ins and wrong-password counts in two maps behind one mutex, keyed by the caller's
 * key. Sign-ins age by the steady clock from their last use: use both checks the idle limit and
 * refreshes the entry, while isLive only checks it. claimTry asks the caller's WaitRule for a wait
 * from the count so far and the time since the last counted try. It counts the try only when no
 * wait comes back. Nothing outlives the process.
 */
#include "MemorySignInStore.h"

#include <QString>

namespace server {

// The limit is not used here. Adding an existing key replaces its entry and restarts its idle
// time.
void MemorySignInStore::add(const std::string& key, const SignedInUser& user, Idle) {
    std::lock_guard lock(mutex_);
    live_[key] = Live{user, Clock::now()};
}

std::optional<SignedInUser> MemorySignInStore::use(const std::string& key, Idle limit, bool& restored) {
    restored = false;
    std::lock_guard lock(mutex_);
    auto it = live_.find(key);
    if (it == live_.end()) return std::nullopt;
    const auto now = Clock::now();
    // An entry idle for exactly the limit still counts as live here and in isLive, but
    // removeIdle's >= drops it.
    if (now - it->second.lastUsed > limit) {
        live_.erase(it);
        return std::nullopt;
    }
    // The limit therefore runs from the last use, not from add.
    it->second.lastUsed = now;
    return it->second.user;
}

bool MemorySignInStore::isLive(const std::string& key, Idle limit) {
    std::lock_guard lock(mutex_);
    auto it = live_.find(key);
    return it != live_.end() && Clock::now() - it->second.lastUsed <= limit;
}

void MemorySignInStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    live_.erase(key);
}

void MemorySignInStore::removeUser(const std::string& account, int userId, const std::string& keepKey) {
    std::lock_guard lock(mutex_);
    for (auto it = live_.begin(); it != live_.end();) {
        // The caller's own sign-in (keepKey) survives. The account is compared exactly here,
        // unlike workstationsOn.
        if (it->first != keepKey && it->second.user.account == account && it->second.user.userId == userId)
            it = live_.erase(it);
        else
            ++it;
    }
}

std::vector<std::string> MemorySignInStore::workstationsOn(const std::string& account, Idle limit) {
    // Accounts are matched case-insensitively. Expired entries are skipped but not erased, and a
    // workstation signed in twice is listed twice.
    const QString wanted = QString::fromStdString(account);
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    std::vector<std::string> out;
    for (const auto& [key, live] : live_)
        if (QString::fromStdString(live.user.account).compare(wanted, Qt::CaseInsensitive) == 0 &&
            now - live.lastUsed <= limit)
            out.push_back(live.user.workstation);
    return out;
}

void MemorySignInStore::removeIdle(Idle idle) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    for (auto it = live_.begin(); it != live_.end();) {
        if (now - it->second.lastUsed >= idle)
            it = live_.erase(it);
        else
            ++it;
    }
}

std::chrono::milliseconds MemorySignInStore::claimTry(const std::string& key, const WaitRule& waitFor) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // A key with no record asks the rule with count 0 and 0 ms elapsed.
    Failures so{};
    if (auto it = failures_.find(key); it != failures_.end())
        so = {it->second.count, std::chrono::duration_cast<std::chrono::milliseconds>(now - it->second.last)};
    const std::chrono::milliseconds wait = waitFor(so);
    // A refused try is not counted, so waiting it out does not lengthen the next wait.
    if (wait.count() > 0) return wait;
    Failed& f = failures_[key];
    ++f.count;
    f.last = now;
    return wait;
}

void MemorySignInStore::clearFailures(const std::string& key) {
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

void MemorySignInStore::forgetFailuresBefore(Idle quiet) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    for (auto it = failures_.begin(); it != failures_.end();) {
        // The comparison is strict: a record exactly `quiet` old stays.
        if (now - it->second.last > quiet)
            it = failures_.erase(it);
        else
            ++it;
    }
}

}  // namespace server
