#pragma once
// The registry of account sets (table Act_UJSys) and their open databases.
// Where the databases live is the AccountStore's business: SQLite files
// under the data root (the default), or schemas of one PostgreSQL database
// (a server started with --database postgresql://...). The data root holds
// the server's own files either way (log, staging of backups and uploads):
//
//   <root>/registry.db               the account list (SQLite)
//   <root>/data/ZrData.mdb           the template of new account sets (SQLite)
//   <root>/data/<AccountNo>/ZrData.mdb
//   <root>/data/Backup/, <root>/data/Staging/

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "TableCopy.h"

namespace server {

class AccountSet;
class AccountStore;
class ConnectionBudget;

// The number names no listed account set.
class UnknownAccountSet : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Work on the account set did not end in time: it was left as it was.
class AccountSetBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AccountRegistry {
public:
    // Creates the folders, the registry and the template when missing; with an
    // empty registry also the demo account set "001" (unless told not to). With `database` (a
    // libpq connection string or postgresql:// address) the registry and the
    // account sets are kept in that PostgreSQL database instead.
    AccountRegistry(std::string dataRoot, std::string database = {}, bool makeDemo = true);
    ~AccountRegistry();

    const std::string& dataRoot() const { return root_; }
    std::shared_ptr<AccountSet> registry() { return registry_; }

    // The open account set; throws UnknownAccountSet when the number is not
    // in the list, std::runtime_error naming the cause when its database
    // cannot be opened. On PostgreSQL an open set is checked against the
    // database again once kRecheck has passed since the last check: a set
    // another server deleted or restored meanwhile is then opened afresh
    // (or refused), so it is seen here within kRecheck.
    static constexpr std::chrono::seconds kRecheck{2};
    std::shared_ptr<AccountSet> open(const std::string& accountNo);
    // The same, checked against the database now (for sign-in: a set
    // deleted by another server is refused at once).
    std::shared_ptr<AccountSet> openChecked(const std::string& accountNo);
    bool isListed(const std::string& accountNo);
    // Every listed account set's number, in order.
    std::vector<std::string> listed();
    // Account sets open now.
    std::size_t openCount();
    // The number as the list spells it, found without regard to letter case
    // ("" when not listed).
    std::string listedAs(const std::string& accountNo);

    // Creates the account set's database from the template. False (and nothing
    // changed) when the database already exists. Throws on an invalid number.
    // `sysPasswordHash` (not empty): the stored form of the new set's SYS
    // password, written before anyone can reach the set.
    bool create(const std::string& accountNo, const std::string& sysPasswordHash = {});
    // Removes a listed account set's folder: closes the set first (new work
    // is refused), lets closing() end what holds its connections for long
    // (open cursors), and waits up to `wait` for running work to end. Throws
    // UnknownAccountSet for a number not in the list and AccountSetBusy
    // (the set reopened, nothing removed) when work does not end in time.
    void remove(const std::string& accountNo, const std::function<void(AccountSet&)>& closing = {},
                std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Writes a consistent copy of the account set's database to targetPath
    // (an SQLite file on either engine), while others go on writing.
    void backup(const std::string& accountNo, const std::string& targetPath, const TableCopy::Progress& progress = {});
    // Puts a database file in place as the account set's database; false when
    // one exists already (left unchanged). Throws when the file is no database.
    bool restore(const std::string& accountNo, const std::string& sourcePath, const TableCopy::Progress& progress = {});
    // The name of a listed account set ("" when it has none or is not listed).
    std::string accountName(const std::string& accountNo);
    // Whether the account sets are kept in PostgreSQL.
    bool onPostgres() const { return onPostgres_; }

    // Serves the listed account set from `set` from now on (opened
    // elsewhere, e.g. on PostgreSQL; tests use it).
    void adopt(const std::string& accountNo, std::shared_ptr<AccountSet> set);

    // Bounds the PostgreSQL connections in use by the registry and every
    // account set, open or opened later (see ConnectionBudget).
    void limitConnections(std::shared_ptr<ConnectionBudget> budget);

    // Work every account set gets once opened (or adopted) and before it
    // serves anything: upgrades of its rows that need what the layers above
    // know (the balances' formulas). A failure leaves the set unopened, to
    // be tried again at the next opening. None by default.
    using Opening = std::function<void(AccountSet&)>;
    void onOpening(Opening opening);

    // Adds the account set to the list; false when it is listed already.
    bool list(const std::string& accountNo, const std::string& accountName);

    // The SQLite file of an account set and the template (the file store's
    // places, also when the sets are in PostgreSQL).
    std::string databasePath(const std::string& accountNo) const;
    std::string templatePath() const;
    // Where backups and uploads are staged: <root>/data/Staging (mode 0700).
    std::string stagingFolder() const;

    // Letters and digits only, and not the name of a folder the server keeps
    // beside the account sets: the number names a folder.
    static void validateAccountNo(const std::string& accountNo);

private:
    struct OpenSet {
        std::shared_ptr<AccountSet> set;
        long long identity = 0;  // AccountStore::identity when opened
        std::chrono::steady_clock::time_point checked;
        bool adopted = false;  // served as given, never checked
    };
    void ensureDemo();
    bool isListedLocked(const std::string& accountNo);
    // Whether the open set still is the listed one of the database.
    bool stillCurrentLocked(const std::string& accountNo, const OpenSet& open);
    long long identityLocked(const std::string& accountNo);
    std::shared_ptr<AccountSet> open(const std::string& accountNo, bool checkNow);
    std::string root_;
    bool onPostgres_ = false;
    std::unique_ptr<AccountStore> store_;
    std::shared_ptr<AccountSet> registry_;
    // Guards the map and every change to the folders of account sets.
    std::mutex mutex_;
    std::unordered_map<std::string, OpenSet> open_;
    std::shared_ptr<ConnectionBudget> budget_;
    Opening opening_;
};

}  // namespace server
