#pragma once
// Signed-in users: random tokens bound to one account set and one user, ended
// by sign-out or after 12 idle hours; and the slowing of wrong passwords per
// account set and user.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct SignedInUser {
    std::string account;   // the account set the token is good for
    int userId = 0;
    std::string userCode;
    std::string userName;
    std::string group;     // AppUser.gName: the key of the group's rights
    bool sys = false;      // the built-in administrator
    std::string workstation;  // the computer name given at sign-in
};

class SignIns {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::hours kIdleLimit{12};
    static constexpr int kFreeFailures = 5;  // wrong passwords before the delay starts

    // A new token (128 random bits, hex) for the user.
    std::string start(const SignedInUser& user);
    // The user of a live token (its idle time starts again); none when the
    // token is unknown, ended or idle for longer than the limit.
    std::optional<SignedInUser> find(const std::string& token);
    // Whether the token is live, without counting this as a use.
    bool isLive(const std::string& token);
    void end(const std::string& token);
    // The workstations signed in to the account set now (one entry per live
    // sign-in, "" for a sign-in that named none).
    std::vector<std::string> workstationsOn(const std::string& account);
    // Ends every token idle for longer than `idle`.
    void sweep(std::chrono::seconds idle = kIdleLimit);

    // How long the user must still wait before the next try (zero: may try).
    std::chrono::milliseconds waitBeforeTry(const std::string& account, const std::string& userCode);
    void recordFailure(const std::string& account, const std::string& userCode);
    void recordSuccess(const std::string& account, const std::string& userCode);

private:
    struct Live {
        SignedInUser user;
        Clock::time_point lastUsed;
    };
    struct Failures {
        int count = 0;
        Clock::time_point last;
    };
    static std::string throttleKey(const std::string& account, const std::string& userCode);

    std::mutex mutex_;
    std::map<std::string, Live> live_;
    std::map<std::string, Failures> failures_;
};

}  // namespace server
