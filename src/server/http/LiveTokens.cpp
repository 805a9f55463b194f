/*
 * Keeps a map from each token to when it was last found live or used, under one mutex. known()
 * answers from the map alone, check() falls back to the caller's probe, and remember() bounds the
 * map by sweeping stale entries or, failing that, emptying it.
 */
#include "LiveTokens.h"

namespace server {

namespace {
constexpr std::chrono::minutes kRemembered{10};
constexpr std::size_t kMostRemembered = 20000;
}  // namespace

bool LiveTokens::known(const std::string& token) const {
    if (token.empty()) return false;
    std::lock_guard lock(mutex_);
    const auto it = seen_.find(token);
    // An entry older than ten minutes counts as unknown, but it stays in the map until remember()
    // sweeps it or forget() erases it.
    return it != seen_.end() && Clock::now() - it->second < kRemembered;
}

bool LiveTokens::check(const std::string& token, const std::function<bool(const std::string&)>& isLive) {
    if (token.empty()) return false;
    if (known(token)) return true;
    if (!isLive(token)) return false;
    remember(token);
    return true;
}

void LiveTokens::refresh(const std::string& token) {
    if (token.empty()) return;
    std::lock_guard lock(mutex_);
    if (const auto it = seen_.find(token); it != seen_.end()) it->second = Clock::now();
}

void LiveTokens::forget(const std::string& token) {
    std::lock_guard lock(mutex_);
    seen_.erase(token);
}

void LiveTokens::remember(const std::string& token) {
    if (token.empty()) return;
    std::lock_guard lock(mutex_);
    if (seen_.size() >= kMostRemembered) {
        const Clock::time_point now = Clock::now();
        std::erase_if(seen_, [&](const auto& entry) { return now - entry.second >= kRemembered; });
        if (seen_.size() >= kMostRemembered) seen_.clear();
    }
    seen_[token] = Clock::now();
}

}  // namespace server
