#pragma once
// Tokens lately found live (a sign-in, or a call the store confirmed),
// remembered while they are used and for ten minutes after: the connection
// loop asks it, without a store round, which share of the memory budget a
// large body counts against, and large answers need not ask the store each
// time. Only that share depends on it, never a right.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class LiveTokens {
public:
    // Whether the token was found live and used within the last ten minutes.
    bool known(const std::string& token) const;
    // A token just given out, or just used in a call that succeeded (only
    // a known one is refreshed).
    void remember(const std::string& token);
    void refresh(const std::string& token);
    void forget(const std::string& token);
    // known(), else asks `isLive` and remembers a live answer.
    bool check(const std::string& token, const std::function<bool(const std::string&)>& isLive);

private:
    using Clock = std::chrono::steady_clock;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Clock::time_point> seen_;
};

}  // namespace server
