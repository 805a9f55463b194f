#pragma once
// Sign-ins in the server's memory: for a server whose account sets are
// files (one server per data root). They end when the server stops.

#include <map>
#include <mutex>

#include "SignInStore.h"

namespace server {

class MemorySignInStore final : public SignInStore {
public:
    void add(const std::string& key, const SignedInUser& user, Idle limit) override;
    std::optional<SignedInUser> use(const std::string& key, Idle limit, bool& restored) override;
    bool isLive(const std::string& key, Idle limit) override;
    void remove(const std::string& key) override;
    void removeUser(const std::string& account, int userId, const std::string& keepKey) override;
    std::vector<std::string> workstationsOn(const std::string& account, Idle limit) override;
    void removeIdle(Idle idle) override;

    std::chrono::milliseconds claimTry(const std::string& key, const WaitRule& waitFor) override;
    void clearFailures(const std::string& key) override;
    void forgetFailuresBefore(Idle quiet) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Live {
        SignedInUser user;
        Clock::time_point lastUsed;
    };
    struct Failed {
        int count = 0;
        Clock::time_point last;
    };

    std::mutex mutex_;
    std::map<std::string, Live> live_;
    std::map<std::string, Failed> failures_;
};

}  // namespace server
