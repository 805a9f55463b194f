#pragma once
// One open database (an account set, or the server's registry): a pool of
// connections, its schema and its Jet translator.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/DbLocation.h"
#include "schema/SchemaCache.h"

namespace jetsql {
class Translator;
}

namespace server {

class DbConnection;
class AccountSet;
class ConnectionBudget;

// The account set is being deleted (or was): it serves no more work.
class AccountSetClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A connection taken from the pool; given back when the lease ends.
class ConnectionLease {
public:
    // budget: the server's count of connections in use, which this lease
    // took one of (given back when it ends); none on SQLite.
    ConnectionLease(std::shared_ptr<AccountSet> owner, std::unique_ptr<DbConnection> db,
                    std::shared_ptr<ConnectionBudget> budget = nullptr);
    ~ConnectionLease();
    ConnectionLease(ConnectionLease&&) noexcept;
    ConnectionLease& operator=(ConnectionLease&&) = delete;
    DbConnection& db() { return *db_; }
    const AccountSet* owner() const { return owner_.get(); }
    // The connection is in an unknown state: close it instead of pooling it.
    void discard() { discard_ = true; }

private:
    std::shared_ptr<AccountSet> owner_;
    std::unique_ptr<DbConnection> db_;
    std::shared_ptr<ConnectionBudget> budget_;
    bool discard_ = false;
};

class AccountSet : public std::enable_shared_from_this<AccountSet> {
public:
    // Opens an existing database: an SQLite file, or a PostgreSQL schema
    // that holds the account-set tables.
    AccountSet(std::string name, DbLocation location);
    AccountSet(std::string name, std::string sqlitePath)
        : AccountSet(std::move(name), DbLocation::sqlite(std::move(sqlitePath))) {}
    ~AccountSet();

    const std::string& name() const { return name_; }
    const DbLocation& location() const { return location_; }
    // The SQLite file (empty on PostgreSQL).
    const std::string& path() const { return location_.path; }

    // A connection for one piece of work; throws AccountSetClosed once the set
    // is closed, SqlError (Kind::Resource) when the server's connections to
    // PostgreSQL are all in use and none comes back in time.
    ConnectionLease acquire();
    // On PostgreSQL: every lease takes one of the budget's connections. No
    // effect on SQLite.
    void limitConnections(std::shared_ptr<ConnectionBudget> budget);

    // Open/closed state: close() refuses new work and drops pooled
    // connections; waitIdle() waits until every lease has ended; reopen()
    // undoes close() when the caller gives up.
    void close();
    void reopen();
    bool waitIdle(std::chrono::milliseconds timeout);

    const SchemaCache& schema() const { return *schema_; }
    jetsql::Translator& translator() { return *translator_; }
    // After CREATE/DROP TABLE: reread the schema, forget cached translations.
    void schemaChanged(DbConnection& db);

private:
    friend class ConnectionLease;
    void release(std::unique_ptr<DbConnection> db, bool discard);

    std::string name_;
    DbLocation location_;
    std::shared_ptr<SchemaCache> schema_;
    std::unique_ptr<jetsql::Translator> translator_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<DbConnection>> idle_;
    std::shared_ptr<ConnectionBudget> budget_;
    bool closed_ = false;
    int active_ = 0;  // leases not yet ended
    std::condition_variable idleChanged_;
};

}  // namespace server
