#pragma once
// Signed-in users: random tokens bound to one account set and one user, ended
// by sign-out or after 12 idle hours; and the slowing of wrong passwords per
// account set and user. What is kept lives in a SignInStore (a file beside
// the registry that outlives the process, the server's memory, or a table
// every server on one PostgreSQL database reads); the store sees a hash of
// each token, never the token.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/SignedInUser.h"

namespace server {

class SignInStore;

class SignIns {
public:
    static constexpr std::chrono::hours kIdleLimit{12};
    static constexpr int kFreeFailures = 5;  // wrong passwords before the delay starts

    // Without a store: in memory.
    explicit SignIns(std::unique_ptr<SignInStore> store = {});
    ~SignIns();

    // Judges a sign-in kept from before a restart as the account set is now:
    // the user as it holds them, or none when it no longer stands.
    using RestoreCheck = std::function<std::optional<SignedInUser>(const std::string& token, const SignedInUser& kept)>;
    void setRestoreCheck(RestoreCheck check) { restoreCheck_ = std::move(check); }

    // A new token (128 random bits, hex) for the user, whose password is
    // stored as `storedPassword` now.
    std::string start(SignedInUser user, const std::string& storedPassword);
    // The user of a live token (its idle time starts again); none when the
    // token is unknown, ended or idle for longer than the limit.
    std::optional<SignedInUser> find(const std::string& token);
    // Whether the token is live, without counting this as a use.
    bool isLive(const std::string& token);
    void end(const std::string& token);
    // After the user's password changed: ends their sign-ins but `ownToken`,
    // the user's own that made the change (empty when someone else did), which
    // goes on with the new password.
    void passwordChanged(const std::string& account, int userId, const std::string& ownToken,
                         const std::string& storedPassword);
    // The workstations signed in to the account set now (one entry per live
    // sign-in, "" for a sign-in that named none).
    std::vector<std::string> workstationsOn(const std::string& account);
    // Ends every token idle for `idle` or longer.
    void sweep(std::chrono::seconds idle = kIdleLimit);

    // Password tries are slowed per account set, user and client address:
    // one address guessing does not lock the shop's own workstations out.
    // How long this try must still wait (zero: it may go on, and it is
    // already counted as a failure until recordSuccess clears it).
    std::chrono::milliseconds claimTry(const std::string& account, const std::string& userCode,
                                       const std::string& address);
    void recordSuccess(const std::string& account, const std::string& userCode, const std::string& address);

    // The key a token is kept under (SHA-256, hex).
    static std::string keyOf(const std::string& token);
    // Tells the stored password a sign-in was made with from a later one,
    // and binds the sign-in to its user: a kept row pointed at another user
    // does not match. Made with the token, which is not kept, so a reader of
    // the kept sign-ins learns nothing of the password from it.
    static std::string passwordMark(const std::string& token, const std::string& account, int userId,
                                    const std::string& storedPassword);

private:
    static std::string throttleKey(const std::string& account, const std::string& userCode, const std::string& address);

    std::unique_ptr<SignInStore> store_;
    RestoreCheck restoreCheck_;
};

}  // namespace server
