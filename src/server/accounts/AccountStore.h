#pragma once
// Where the account sets' databases live, as the registry sees it: files
// under the data root (SqliteAccountStore) or schemas of one PostgreSQL
// database (PgAccountStore). The registry keeps the list of account sets,
// their open AccountSets and the locking; a store makes, drops, copies and
// places the databases themselves.

#include <string>

#include "TableCopy.h"
#include "db/DbLocation.h"

namespace server {

class DbConnection;

class AccountStore {
public:
    using CopyProgress = TableCopy::Progress;

    virtual ~AccountStore() = default;

    // The registry's own database (made when missing).
    virtual DbLocation registryLocation() = 0;
    // The account set's database, whether it exists or not.
    virtual DbLocation location(const std::string& accountNo) const = 0;
    virtual bool exists(const std::string& accountNo) = 0;
    // Other servers work on the same databases and may delete, restore or
    // create account sets behind this one's back.
    virtual bool sharedByServers() const { return false; }
    // What tells one making of the account set's database from the next (a
    // set deleted and restored by another server), read through a
    // connection to the registry; 0 when it is missing. Stores that only
    // one server uses answer 0 throughout.
    virtual long long identity(DbConnection& registry, const std::string& accountNo) {
        (void)registry;
        (void)accountNo;
        return 0;
    }

    // A new account set from the template (with the demo catalogue when
    // `demo`); false, and nothing changed, when its database exists.
    virtual bool create(const std::string& accountNo, bool demo) = 0;
    // Removes the account set's database (its connections are closed).
    virtual void drop(const std::string& accountNo) = 0;
    // A consistent copy of the account set as a new SQLite database file at
    // `targetPath`, taken while others write.
    virtual void backup(const std::string& accountNo, const std::string& targetPath, const CopyProgress& progress) = 0;
    // Puts an account-set database file (checked by checkAccountSetFile) in
    // place as the account set; false, and nothing changed, when its database
    // exists.
    virtual bool restore(const std::string& accountNo, const std::string& sourcePath, const CopyProgress& progress) = 0;

protected:
    AccountStore() = default;
};

// Throws std::runtime_error unless the SQLite file is a sound account-set
// database (the tables the sign-in, rights and company settings read, a SYS user).
void checkAccountSetFile(const std::string& path);

}  // namespace server
