#pragma once
// Where live sign-ins and the count of wrong passwords are kept: in a file
// beside the registry (FileSignInStore, account sets in files: one server, its
// sign-ins kept across a restart), in the server's memory alone
// (MemorySignInStore), or in the registry's PostgreSQL database
// (PgSignInStore), where every server on the same database sees them. A
// sign-in is found by a hash of its token; the token itself is never stored.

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
    // `restored` is raised for a sign-in read back from storage by a new
    // process and not yet confirmed: the caller checks it against its account
    // set before trusting it.
    virtual std::optional<SignedInUser> use(const std::string& key, Idle limit, bool& restored) = 0;
    // A restored sign-in found still good, with the user as the account set
    // holds it now.
    virtual void confirm(const std::string& key, const SignedInUser& user) {
        (void)key;
        (void)user;
    }
    // The sign-in's mark of the password it was made with (a store that
    // restores sign-ins keeps it to tell a password changed meanwhile).
    virtual void setPasswordMark(const std::string& key, const std::string& mark) {
        (void)key;
        (void)mark;
    }
    // The same without counting a use.
    virtual bool isLive(const std::string& key, Idle limit) = 0;
    virtual void remove(const std::string& key) = 0;
    // Removes every sign-in of the user to the account set but `keepKey`.
    virtual void removeUser(const std::string& account, int userId, const std::string& keepKey) = 0;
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
