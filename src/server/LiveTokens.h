#pragma once
// Tokens lately found live, remembered for a minute: the connection loop
// asks it (without a store round) which share of the memory budget a large
// body counts against, and large answers need not ask the store each time.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class LiveTokens {
public:
    // Whether the token was found live within the last minute.
    bool known(const std::string& token) const;
    // known(), else asks `isLive` and remembers a live answer.
    bool check(const std::string& token, const std::function<bool(const std::string&)>& isLive);

private:
    using Clock = std::chrono::steady_clock;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Clock::time_point> seen_;
};

}  // namespace server
