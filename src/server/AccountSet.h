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

#include "SchemaCache.h"

namespace jetsql {
class Translator;
}

namespace server {

class SqliteDb;
class AccountSet;

// The account set is being deleted (or was): it serves no more work.
class AccountSetClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A connection taken from the pool; given back when the lease ends.
class ConnectionLease {
public:
    ConnectionLease(std::shared_ptr<AccountSet> owner, std::unique_ptr<SqliteDb> db);
    ~ConnectionLease();
    ConnectionLease(ConnectionLease&&) noexcept;
    ConnectionLease& operator=(ConnectionLease&&) = delete;
    SqliteDb& db() { return *db_; }
    const AccountSet* owner() const { return owner_.get(); }
    // The connection is in an unknown state: close it instead of pooling it.
    void discard() { discard_ = true; }

private:
    std::shared_ptr<AccountSet> owner_;
    std::unique_ptr<SqliteDb> db_;
    bool discard_ = false;
};

class AccountSet : public std::enable_shared_from_this<AccountSet> {
public:
    // Opens an existing database file.
    AccountSet(std::string name, std::string path);
    ~AccountSet();

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }

    // A connection for one piece of work; throws AccountSetClosed once the set
    // is closed.
    ConnectionLease acquire();

    // Open/closed state: close() refuses new work and drops pooled
    // connections; waitIdle() waits until every lease has ended; reopen()
    // undoes close() when the caller gives up.
    void close();
    void reopen();
    bool waitIdle(std::chrono::milliseconds timeout);

    const SchemaCache& schema() const { return *schema_; }
    jetsql::Translator& translator() { return *translator_; }
    // After CREATE/DROP TABLE: reread the schema, forget cached translations.
    void schemaChanged(SqliteDb& db);

private:
    friend class ConnectionLease;
    void release(std::unique_ptr<SqliteDb> db, bool discard);

    std::string name_;
    std::string path_;
    std::shared_ptr<SchemaCache> schema_;
    std::unique_ptr<jetsql::Translator> translator_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqliteDb>> idle_;
    bool closed_ = false;
    int active_ = 0;  // leases not yet ended
    std::condition_variable idleChanged_;
};

}  // namespace server
