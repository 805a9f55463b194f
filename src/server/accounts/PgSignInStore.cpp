/*
 * Keeps sign-ins and wrong-password counts in two PostgreSQL tables in schema shopdesk_signin,
 * shared by all servers on the database. Each call borrows a connection from the registry's
 * AccountSet. Expiry lives in the row: add sets expires to now() plus the limit, and use pushes it
 * on only when the last use is over a minute old. Reads filter on expires > now(), so isLive and
 * workstationsOn ignore their limit. All times are the database's now(), so servers' clocks need
 * not agree.
 */
#include "PgSignInStore.h"

#include <algorithm>

#include "AccountSet.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"

namespace server {

namespace {

// A sign-in's last use is written again once it is older than this.
constexpr const char* kTouchAfter = "interval '1 minute'";

// This is the raw count of d; every statement multiplies it by one second.
long long secondsOf(SignInStore::Idle d) { return static_cast<long long>(d.count()); }

}  // namespace

PgSignInStore::PgSignInStore(std::shared_ptr<AccountSet> registry) : registry_(std::move(registry)) {}

// Every statement uses IF NOT EXISTS, so calling this again is harmless. The lower(account) index
// serves workstationsOn's case-insensitive match.
void PgSignInStore::createTables(DbConnection& db) {
    db.exec("CREATE SCHEMA IF NOT EXISTS shopdesk_signin");
    db.exec(
        "CREATE TABLE IF NOT EXISTS shopdesk_signin.signin ("
        "tokenhash text PRIMARY KEY, account text NOT NULL, userid integer NOT NULL, usercode text NOT NULL, "
        "username text NOT NULL, groupname text NOT NULL, sys integer NOT NULL, workstation text NOT NULL, "
        "issued timestamptz NOT NULL, lastused timestamptz NOT NULL, expires timestamptz NOT NULL)");
    db.exec("CREATE INDEX IF NOT EXISTS ix_signin_account ON shopdesk_signin.signin (lower(account))");
    db.exec(
        "CREATE TABLE IF NOT EXISTS shopdesk_signin.signinfailure ("
        "userkey text PRIMARY KEY, failures integer NOT NULL, lastfailure timestamptz NOT NULL)");
}

void PgSignInStore::add(const std::string& key, const SignedInUser& user, Idle limit) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare(
        "INSERT INTO shopdesk_signin.signin (tokenhash, account, userid, usercode, username, groupname, sys, "
        "workstation, issued, lastused, expires) VALUES (?, ?, ?, ?, ?, ?, ?, ?, now(), now(), now() + ?::bigint * "
        "interval '1 second')");
    // For example, a limit of 1800 makes expires 30 minutes after issued.
    st->bind(1, key)
        .bind(2, user.account)
        .bind(3, static_cast<long long>(user.userId))
        .bind(4, user.userCode)
        .bind(5, user.userName)
        .bind(6, user.group)
        .bind(7, static_cast<long long>(user.sys ? 1 : 0))
        .bind(8, user.workstation)
        .bind(9, secondsOf(limit));
    st->step();
}

std::optional<SignedInUser> PgSignInStore::use(const std::string& key, Idle limit, bool& restored) {
    // Every server reads the one table: nothing is restored.
    restored = false;
    auto lease = registry_->acquire();
    SignedInUser user;
    bool stale = false;
    {
        // The last column is 1 when the last use is over a minute old. Expired rows are not
        // returned here, and they are deleted only by removeIdle.
        auto st =
            lease.db().prepare(std::string("SELECT account, userid, usercode, username, groupname, sys, workstation, "
                                           "(lastused < now() - ") +
                               kTouchAfter +
                               ")::integer FROM shopdesk_signin.signin "
                               "WHERE tokenhash = ? AND expires > now()");
        st->bind(1, key);
        if (!st->step()) return std::nullopt;
        user.account = st->columnText(0);
        user.userId = int(st->columnInt(1));
        user.userCode = st->columnText(2);
        user.userName = st->columnText(3);
        user.group = st->columnText(4);
        user.sys = st->columnInt(5) != 0;
        user.workstation = st->columnText(6);
        stale = st->columnInt(7) != 0;
    }
    // The limit is measured from the last write, not the last use. For example, with the row
    // written at t0 and used at t0+50 s, expires stays t0+limit, so that sign-in ends limit−50 s
    // after its use. A busy sign-in costs at most one write a minute.
    if (stale) {
        auto touch = lease.db().prepare(
            "UPDATE shopdesk_signin.signin SET lastused = now(), expires = now() + ?::bigint * interval '1 second' "
            "WHERE tokenhash = ?");
        touch->bind(1, secondsOf(limit)).bind(2, key);
        touch->step();
    }
    return user;
}

// The limit is ignored; expires already carries it.
bool PgSignInStore::isLive(const std::string& key, Idle) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare("SELECT 1 FROM shopdesk_signin.signin WHERE tokenhash = ? AND expires > now()");
    st->bind(1, key);
    return st->step();
}

void PgSignInStore::remove(const std::string& key) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare("DELETE FROM shopdesk_signin.signin WHERE tokenhash = ?");
    st->bind(1, key);
    st->step();
}

void PgSignInStore::removeUser(const std::string& account, int userId, const std::string& keepKey) {
    auto lease = registry_->acquire();
    // The account is matched exactly here, not through lower() as in workstationsOn.
    auto st =
        lease.db().prepare("DELETE FROM shopdesk_signin.signin WHERE account = ? AND userid = ? AND tokenhash <> ?");
    st->bind(1, account).bind(2, static_cast<long long>(userId)).bind(3, keepKey);
    st->step();
}

std::vector<std::string> PgSignInStore::workstationsOn(const std::string& account, Idle) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare(
        "SELECT workstation FROM shopdesk_signin.signin WHERE lower(account) = lower(?) AND expires > now()");
    st->bind(1, account);
    std::vector<std::string> out;
    while (st->step()) out.push_back(st->columnText(0));
    return out;
}

void PgSignInStore::removeIdle(Idle idle) {
    auto lease = registry_->acquire();
    // lastused may lag the real last use by up to a minute, so idle is measured from the last
    // write.
    auto st = lease.db().prepare(
        "DELETE FROM shopdesk_signin.signin WHERE expires <= now() OR lastused <= now() - ?::bigint * interval '1 "
        "second'");
    st->bind(1, secondsOf(idle));
    st->step();
}

// The row is locked from the read to the count, so servers sharing the
// database take tries one after another too.
std::chrono::milliseconds PgSignInStore::claimTry(const std::string& key, const WaitRule& waitFor) {
    auto lease = registry_->acquire();
    WriteTransaction tx(lease.db());
    // The zero row ensures FOR UPDATE always has a row to lock, even on a key's first try. A
    // concurrent insert of the same key waits on the primary key and then does nothing.
    auto made = lease.db().prepare(
        "INSERT INTO shopdesk_signin.signinfailure (userkey, failures, lastfailure) VALUES (?, 0, now()) "
        "ON CONFLICT (userkey) DO NOTHING");
    made->bind(1, key);
    made->step();
    auto read = lease.db().prepare(
        "SELECT failures, (extract(epoch FROM now() - lastfailure) * 1000)::bigint FROM shopdesk_signin.signinfailure "
        "WHERE userkey = ? FOR UPDATE");
    read->bind(1, key);
    Failures so{};
    // Elapsed time is clamped at 0. A freshly made row gives count 0 and about 0 ms.
    if (read->step()) so = {int(read->columnInt(0)), std::chrono::milliseconds(std::max(0LL, read->columnInt(1)))};
    read->reset();
    const std::chrono::milliseconds wait = waitFor(so);
    // As in the memory store, a try is counted only when no wait is returned. The lock is held
    // until commit.
    if (wait.count() == 0) {
        auto count = lease.db().prepare(
            "UPDATE shopdesk_signin.signinfailure SET failures = failures + 1, lastfailure = now() WHERE userkey = ?");
        count->bind(1, key);
        count->step();
    }
    tx.commit();
    return wait;
}

void PgSignInStore::clearFailures(const std::string& key) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare("DELETE FROM shopdesk_signin.signinfailure WHERE userkey = ?");
    st->bind(1, key);
    st->step();
}

void PgSignInStore::forgetFailuresBefore(Idle quiet) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare(
        "DELETE FROM shopdesk_signin.signinfailure WHERE lastfailure < now() - ?::bigint * interval '1 second'");
    st->bind(1, secondsOf(quiet));
    st->step();
}

}  // namespace server
