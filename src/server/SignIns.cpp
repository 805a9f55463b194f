/*
 * Tracks signed-in users by random token and throttles failed sign-ins, all under one mutex.
 * start() issues a token, find() and isLive() check it against the idle limit, end() drops it, and
 * sweep() clears idle tokens and old failure counts. Failures are counted per account and user
 * code: recordFailure() raises the count, waitBeforeTry() turns it into a delay and
 * recordSuccess() clears it.
 */
#include "SignIns.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>

namespace server {

std::string SignIns::start(const SignedInUser& user) {
    quint32 bits[4];
    // Four 32-bit words from the system generator give 128 random bits, hex-encoded into a
    // 32-character token.
    QRandomGenerator::system()->generate(std::begin(bits), std::end(bits));
    const std::string token =
        QByteArray(reinterpret_cast<const char*>(bits), sizeof bits).toHex().toStdString();
    std::lock_guard lock(mutex_);
    live_[token] = Live{user, Clock::now()};
    return token;
}

std::optional<SignedInUser> SignIns::find(const std::string& token) {
    if (token.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto it = live_.find(token);
    if (it == live_.end()) return std::nullopt;
    const auto now = Clock::now();
    // An expired token is erased on lookup, so later calls miss it even before sweep() runs.
    if (now - it->second.lastUsed > kIdleLimit) {
        live_.erase(it);
        return std::nullopt;
    }
    // A successful find renews the idle timer; isLive() only reads it.
    it->second.lastUsed = now;
    return it->second.user;
}

bool SignIns::isLive(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = live_.find(token);
    return it != live_.end() && Clock::now() - it->second.lastUsed <= kIdleLimit;
}

void SignIns::end(const std::string& token) {
    std::lock_guard lock(mutex_);
    live_.erase(token);
}

std::vector<std::string> SignIns::workstationsOn(const std::string& account) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    std::vector<std::string> out;
    // Accounts match without regard to case, and a workstation with two live tokens appears twice.
    for (const auto& [token, live] : live_)
        if (QString::fromStdString(live.user.account).compare(QString::fromStdString(account), Qt::CaseInsensitive) == 0 &&
            now - live.lastUsed <= kIdleLimit)
            out.push_back(live.user.workstation);
    return out;
}

void SignIns::sweep(std::chrono::seconds idle) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    for (auto it = live_.begin(); it != live_.end();) {
        if (now - it->second.lastUsed >= idle) it = live_.erase(it);
        else ++it;
    }
    // Failures are forgotten after a quiet hour.
    for (auto it = failures_.begin(); it != failures_.end();) {
        if (now - it->second.last > std::chrono::hours(1)) it = failures_.erase(it);
        else ++it;
    }
}

std::string SignIns::throttleKey(const std::string& account, const std::string& userCode) {
    // Upper-casing the user code makes "ab" and "AB" share one failure count.
    return account + '\n' + QString::fromStdString(userCode).toUpper().toStdString();
}

std::chrono::milliseconds SignIns::waitBeforeTry(const std::string& account, const std::string& userCode) {
    using namespace std::chrono;
    std::lock_guard lock(mutex_);
    auto it = failures_.find(throttleKey(account, userCode));
    if (it == failures_.end() || it->second.count < kFreeFailures) return milliseconds(0);
    // One second after the fifth failure, doubling with each further one, at most a minute.
    const int extra = std::min(it->second.count - kFreeFailures, 6);
    const auto delay = std::min<milliseconds>(seconds(1) * (1 << extra), seconds(60));
    const auto since = duration_cast<milliseconds>(Clock::now() - it->second.last);
    // The delay runs from the last failure, so only what remains is returned; e.g. a 4 s delay
    // with 1.5 s passed returns 2.5 s.
    return since >= delay ? milliseconds(0) : delay - since;
}

void SignIns::recordFailure(const std::string& account, const std::string& userCode) {
    std::lock_guard lock(mutex_);
    Failures& f = failures_[throttleKey(account, userCode)];
    ++f.count;
    f.last = Clock::now();
}

void SignIns::recordSuccess(const std::string& account, const std::string& userCode) {
    std::lock_guard lock(mutex_);
    // A success forgets every earlier failure for that account and code.
    failures_.erase(throttleKey(account, userCode));
}

}  // namespace server
