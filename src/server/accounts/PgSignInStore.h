#pragma once
// Sign-ins in the registry's PostgreSQL database (tables signin and
// signinfailure), so that every server on the database checks, ends and
// counts them alike: a till may go on with its token at another server. They
// live in a schema of their own, "shopdesk_signin", beside the registry's
// "shopdesk": client statements on the account list run with "shopdesk" on
// their search_path, and a table name in Jet SQL cannot name a schema, so no
// client reads or forges a sign-in. Times are the database's clock, so the servers' clocks need not
// agree. Each check is one read by primary key; the last use is written only
// when the one stored is more than a minute old.

#include <memory>

#include "SignInStore.h"

namespace server {

class AccountSet;
class DbConnection;

class PgSignInStore final : public SignInStore {
public:
    // `registry`: the registry's open database (its connections reach the
    // store's schema by qualified names).
    explicit PgSignInStore(std::shared_ptr<AccountSet> registry);

    // The tables, when missing (inside the caller's transaction).
    static void createTables(DbConnection& db);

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
    std::shared_ptr<AccountSet> registry_;
};

}  // namespace server
