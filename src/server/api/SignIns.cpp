/*
 * Keeps sign-ins in a SignInStore under the SHA-256 of their token, falling back to an in-memory
 * store, and slows password guessing. start makes a token and its password mark, and find turns a
 * token back into its user. Sign-ins kept from before a restart go through the restore check
 * before they stand. passwordChanged, end and sweep remove sign-ins. claimTry and recordSuccess
 * build the same throttle key, so they must receive the same account, user code and address.
 */
#include "SignIns.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>

#include "accounts/MemorySignInStore.h"

namespace server {

// A null store falls back to memory, so store_ is never null.
SignIns::SignIns(std::unique_ptr<SignInStore> store)
    : store_(store ? std::move(store) : std::make_unique<MemorySignInStore>()) {}

SignIns::~SignIns() = default;

// Yields 64 hex characters. The store only ever sees this key.
std::string SignIns::keyOf(const std::string& token) {
    return QCryptographicHash::hash(QByteArrayView(token.data(), qsizetype(token.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string SignIns::passwordMark(const std::string& token, const std::string& account, int userId,
                                  const std::string& storedPassword) {
    // The fields are joined with newlines so they cannot run into one another: account "a1" with
    // user 2 hashes differently from account "a" with user 12.
    const std::string text = token + '\n' + account + '\n' + std::to_string(userId) + '\n' + storedPassword;
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string SignIns::start(SignedInUser user, const std::string& storedPassword) {
    quint32 bits[4];
    // Four 32-bit values give 16 bytes, which becomes a 32-character hex token.
    QRandomGenerator::system()->generate(std::begin(bits), std::end(bits));
    const std::string token = QByteArray(reinterpret_cast<const char*>(bits), sizeof bits).toHex().toStdString();
    user.passwordMark = passwordMark(token, user.account, user.userId, storedPassword);
    store_->add(keyOf(token), user, kIdleLimit);
    return token;
}

std::optional<SignedInUser> SignIns::find(const std::string& token) {
    if (token.empty()) return std::nullopt;
    const std::string key = keyOf(token);
    bool restored = false;
    std::optional<SignedInUser> user = store_->use(key, kIdleLimit, restored);
    // An unknown token, or one the store did not restore, is returned as the store found it.
    if (!user || !restored) return user;
    // Kept from before a restart: it stands only as the account set is now.
    std::optional<SignedInUser> now = restoreCheck_ ? restoreCheck_(token, *user) : user;
    if (!now) {
        store_->remove(key);
        return std::nullopt;
    }
    store_->confirm(key, *now);
    return now;
}

void SignIns::passwordChanged(const std::string& account, int userId, const std::string& ownToken,
                              const std::string& storedPassword) {
    // An empty ownToken keeps nothing, so every sign-in of the user is removed.
    const std::string keep = ownToken.empty() ? std::string() : keyOf(ownToken);
    store_->removeUser(account, userId, keep);
    // The mark depends on the stored password, so the kept sign-in gets a new one.
    if (!keep.empty()) store_->setPasswordMark(keep, passwordMark(ownToken, account, userId, storedPassword));
}

bool SignIns::isLive(const std::string& token) { return !token.empty() && store_->isLive(keyOf(token), kIdleLimit); }

void SignIns::end(const std::string& token) {
    if (!token.empty()) store_->remove(keyOf(token));
}

std::vector<std::string> SignIns::workstationsOn(const std::string& account) {
    return store_->workstationsOn(account, kIdleLimit);
}

void SignIns::sweep(std::chrono::seconds idle) {
    store_->removeIdle(idle);
    // Failures are forgotten after a quiet hour.
    store_->forgetFailuresBefore(std::chrono::hours(1));
}

std::string SignIns::throttleKey(const std::string& account, const std::string& userCode, const std::string& address) {
    // The user code is upper-cased, so "abc" and "ABC" share one failure count.
    return account + '\n' + QString::fromStdString(userCode).toUpper().toStdString() + '\n' + address;
}

std::chrono::milliseconds SignIns::claimTry(const std::string& account, const std::string& userCode,
                                            const std::string& address) {
    using namespace std::chrono;
    return store_->claimTry(throttleKey(account, userCode, address), [](const SignInStore::Failures& f) {
        // Five failures give a 1 s delay, seven give 4 s, and eleven or more give 64 s, which is
        // capped at 60 s.
        if (f.count < kFreeFailures) return milliseconds(0);
        // One second after the fifth failure, doubling with each further one, at most a minute.
        const int extra = std::min(f.count - kFreeFailures, 6);
        const auto delay = std::min<milliseconds>(seconds(1) * (1 << extra), seconds(60));
        // The time since the last failure counts against the delay. At five failures with 300 ms
        // elapsed, 700 ms remain.
        return f.since >= delay ? milliseconds(0) : delay - f.since;
    });
}

void SignIns::recordSuccess(const std::string& account, const std::string& userCode, const std::string& address) {
    store_->clearFailures(throttleKey(account, userCode, address));
}

}  // namespace server
