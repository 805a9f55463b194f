#pragma once
// One open database (an account set, or the server's registry): a pool of
// connections, its schema and its Jet translator.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SchemaCache.h"

namespace jetsql {
class Translator;
}

namespace server {

class SqliteDb;
class AccountSet;

// A connection taken from the pool; given back when the lease ends.
class ConnectionLease {
public:
    ConnectionLease(std::shared_ptr<AccountSet> owner, std::unique_ptr<SqliteDb> db);
    ~ConnectionLease();
    ConnectionLease(ConnectionLease&&) noexcept;
    ConnectionLease& operator=(ConnectionLease&&) = delete;
    SqliteDb& db() { return *db_; }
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

    ConnectionLease acquire();
    const SchemaCache& schema() const { return *schema_; }
    jetsql::Translator& translator() { return *translator_; }
    // After CREATE/DROP TABLE: reread the schema, forget cached translations.
    void schemaChanged(SqliteDb& db);

private:
    friend class ConnectionLease;
    void release(std::unique_ptr<SqliteDb> db);

    std::string name_;
    std::string path_;
    std::shared_ptr<SchemaCache> schema_;
    std::unique_ptr<jetsql::Translator> translator_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqliteDb>> idle_;
};

}  // namespace server
