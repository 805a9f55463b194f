#pragma once
// Where live sign-ins and the count of wrong passwords are kept: in the
// server's memory (MemorySignInStore, account sets in files: one server), or
// in the registry's PostgreSQL database (PgSignInStore), where every server
// on the same database sees them. A sign-in is found by a hash of its token; the
// token itself is never stored.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SignedInUser.h"

namespace server {

class SignInStore {
public:
    using Idle = std::chrono::seconds;

    virtual ~SignInStore() = default;

    virtual void add(const std::string& key, const SignedInUser& user, Idle limit) = 0;
    // The user of a sign-in used within the limit, counted as used now (a
    // shared store may record the use up to a minute coarsely); none when
    // the key is unknown, ended or idle for longer.
    virtual std::optional<SignedInUser> use(const std::string& key, Idle limit) = 0;
    // The same without counting a use.
    virtual bool isLive(const std::string& key, Idle limit) = 0;
    virtual void remove(const std::string& key) = 0;
    // The workstations of the live sign-ins to the account set (its number
    // compared without regard to case).
    virtual std::vector<std::string> workstationsOn(const std::string& account, Idle limit) = 0;
    // Removes every sign-in idle for `idle` or longer.
    virtual void removeIdle(Idle idle) = 0;

    // Tries in a row that did not sign in, for one account set, user code
    // and client address.
    struct Failures {
        int count = 0;
        std::chrono::milliseconds since{0};  // since the last of them
    };
    using WaitRule = std::function<std::chrono::milliseconds(const Failures&)>;
    // In one step, so that tries at the same moment cannot all pass one
    // check: the wait the rule gives for the failures so far; when none, the
    // try is counted as a failure at once (a right password clears it).
    virtual std::chrono::milliseconds claimTry(const std::string& key, const WaitRule& waitFor) = 0;
    virtual void clearFailures(const std::string& key) = 0;
    virtual void forgetFailuresBefore(Idle quiet) = 0;

protected:
    SignInStore() = default;
};

}  // namespace server
