/*
 * Keeps the list of account sets in a registry database (table Act_UJSys) and a map of the sets
 * opened so far, over a store that is PostgreSQL when a database is named and SQLite files under
 * the data root otherwise. open() hands out a shared AccountSet per number and, when the store is
 * shared by several servers, rechecks after kRecheck that the set is still listed and has the same
 * identity. One mutex guards the map, the opening hook, the connection budget and the create,
 * list, remove and restore steps. remove() closes a set, waits for its work to end, then drops its
 * database.
 */
#include "AccountRegistry.h"

#include <QDir>
#include <QString>
#include <cctype>
#include <stdexcept>

#include "AccountSet.h"
#include "PgAccountStore.h"
#include "SqliteAccountStore.h"
#include "db/DbConnection.h"
#include "db/DbLocation.h"
#include "schema/AccountSchema.h"

namespace server {

namespace {

// Folders under data/ that validateAccountNo keeps from being used as account numbers.
constexpr const char* kBackupFolder = "Backup";
constexpr const char* kStagingFolder = "Staging";
constexpr const char* kDemoAccount = "001";

QString q(const std::string& s) { return QString::fromStdString(s); }

// Account numbers compare without regard to case (they are letters and
// digits), on either engine.
std::string byNumber() { return " WHERE lower(AccountNo) = lower(?)"; }

}  // namespace

AccountRegistry::AccountRegistry(std::string dataRoot, std::string database, bool makeDemo)
    : root_(std::move(dataRoot)), onPostgres_(!database.empty()) {
    QDir root(q(root_));
    // Making data/Backup makes data/ as well; root_ is then made absolute and cleaned, so every
    // path built from it is absolute.
    if (!root.mkpath(QStringLiteral("data/Backup")))
        throw std::runtime_error("cannot create the data folder under " + root_);
    root_ = QDir::cleanPath(root.absolutePath()).toStdString();
    if (onPostgres_)
        store_ = std::make_unique<PgAccountStore>(std::move(database));
    else
        store_ = std::make_unique<SqliteAccountStore>(root_);
    // The registry is an AccountSet with an empty number.
    registry_ = std::make_shared<AccountSet>("", store_->registryLocation());
    if (makeDemo) ensureDemo();
}

AccountRegistry::~AccountRegistry() = default;

std::string AccountRegistry::templatePath() const { return root_ + "/data/ZrData.mdb"; }

std::string AccountRegistry::stagingFolder() const { return root_ + "/data/" + kStagingFolder; }

std::string AccountRegistry::databasePath(const std::string& accountNo) const {
    return root_ + "/data/" + accountNo + "/ZrData.mdb";
}

// Creates and lists the demo set only when the registry lists no set at all.
void AccountRegistry::ensureDemo() {
    auto lease = registry_->acquire();
    auto count = lease.db().prepare("SELECT count(*) FROM Act_UJSys");
    if (count->step() && count->columnInt(0) > 0) return;

    store_->create(kDemoAccount, true);
    auto ins = lease.db().prepare(
        "INSERT INTO Act_UJSys(CompanyCode, AccountNo, AccountName, CompanyName) VALUES (?, ?, ?, ?)");
    ins->bind(1, schema::kCompanyCode).bind(2, kDemoAccount).bind(3, "演示帐套").bind(4, "演示商店");
    try {
        ins->step();
    } catch (const SqlError& e) {
        // another server on the same database listed it first
        if (e.kind() != SqlError::Kind::Unique) throw;
    }
}

// Letters and digits, 1 to 50 of them: "A-1" and "" are refused, and so are "backup" or "STAGING",
// which would name the server's own folders.
void AccountRegistry::validateAccountNo(const std::string& accountNo) {
    if (accountNo.empty()) throw std::invalid_argument("the account number is empty");
    if (accountNo.size() > 50) throw std::invalid_argument("the account number is longer than 50 characters");
    for (unsigned char c : accountNo)
        if (!std::isalnum(c))
            throw std::invalid_argument("the account number may hold letters and digits only: " + accountNo);
    if (QString::fromStdString(accountNo).compare(QLatin1String(kBackupFolder), Qt::CaseInsensitive) == 0 ||
        QString::fromStdString(accountNo).compare(QLatin1String(kStagingFolder), Qt::CaseInsensitive) == 0)
        throw std::invalid_argument("the account number names a folder of the server: " + accountNo);
}

bool AccountRegistry::isListed(const std::string& accountNo) {
    std::lock_guard lock(mutex_);
    return isListedLocked(accountNo);
}

// Reads without the mutex; rows with a NULL number are skipped.
std::vector<std::string> AccountRegistry::listed() {
    std::vector<std::string> numbers;
    auto lease = registry_->acquire();
    auto st = lease.db().prepareOnce("SELECT AccountNo FROM Act_UJSys ORDER BY AccountNo");
    while (st->step())
        if (!st->columnIsNull(0)) numbers.push_back(st->columnText(0));
    return numbers;
}

std::size_t AccountRegistry::openCount() {
    std::lock_guard lock(mutex_);
    return open_.size();
}

// Caller holds mutex_. Matching ignores case, so "ab1" finds "AB1".
bool AccountRegistry::isListedLocked(const std::string& accountNo) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare("SELECT 1 FROM Act_UJSys" + byNumber());
    st->bind(1, accountNo);
    return st->step();
}

// The number as spelled in the registry, or empty when it is not listed.
std::string AccountRegistry::listedAs(const std::string& accountNo) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare("SELECT AccountNo FROM Act_UJSys WHERE lower(AccountNo) = lower(?)");
    st->bind(1, accountNo);
    return st->step() && !st->columnIsNull(0) ? st->columnText(0) : std::string();
}

std::string AccountRegistry::accountName(const std::string& accountNo) {
    auto lease = registry_->acquire();
    auto st = lease.db().prepare("SELECT AccountName FROM Act_UJSys" + byNumber());
    st->bind(1, accountNo);
    return st->step() && !st->columnIsNull(0) ? st->columnText(0) : std::string();
}

long long AccountRegistry::identityLocked(const std::string& accountNo) {
    // Zero when no other server shares the store, so stillCurrentLocked then compares 0 with 0.
    if (!store_->sharedByServers()) return 0;
    auto lease = registry_->acquire();
    return store_->identity(lease.db(), accountNo);
}

bool AccountRegistry::stillCurrentLocked(const std::string& accountNo, const OpenSet& open) {
    return isListedLocked(accountNo) && identityLocked(accountNo) == open.identity;
}

std::shared_ptr<AccountSet> AccountRegistry::open(const std::string& accountNo) { return open(accountNo, false); }

std::shared_ptr<AccountSet> AccountRegistry::openChecked(const std::string& accountNo) { return open(accountNo, true); }

std::shared_ptr<AccountSet> AccountRegistry::open(const std::string& accountNo, bool checkNow) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    auto it = open_.find(accountNo);
    // Erasing the entry does not end the old set: holders of its shared pointer keep using it.
    if (it != open_.end()) {
        // Only servers sharing a database change its sets behind this one's back.
        if (!store_->sharedByServers() || it->second.adopted || (!checkNow && now - it->second.checked < kRecheck))
            return it->second.set;
        if (stillCurrentLocked(accountNo, it->second)) {
            it->second.checked = now;
            return it->second.set;
        }
        // Deleted, or deleted and restored, by another server: work that holds
        // the old set finishes on it, new work opens the set as it is now.
        open_.erase(it);
    }
    // The number is checked before any query or path is built from it.
    validateAccountNo(accountNo);
    if (!isListedLocked(accountNo)) throw UnknownAccountSet("unknown account set: " + accountNo);
    if (!store_->exists(accountNo))
        throw std::runtime_error("the database of account set " + accountNo + " is missing");
    const long long identity = identityLocked(accountNo);
    auto set = std::make_shared<AccountSet>(accountNo, store_->location(accountNo));
    // as the set's own upgrades at its making: outside the connections' bound
    if (opening_) opening_(*set);
    set->limitConnections(budget_);
    open_.emplace(accountNo, OpenSet{set, identity, now});
    return set;
}

// Marked adopted with identity 0, so open() returns it without rechecks; any entry already open
// under that number is replaced.
void AccountRegistry::adopt(const std::string& accountNo, std::shared_ptr<AccountSet> set) {
    std::lock_guard lock(mutex_);
    if (!isListedLocked(accountNo)) throw UnknownAccountSet("unknown account set: " + accountNo);
    if (opening_) opening_(*set);
    set->limitConnections(budget_);
    open_[accountNo] = OpenSet{std::move(set), 0, std::chrono::steady_clock::now(), true};
}

void AccountRegistry::onOpening(Opening opening) {
    std::lock_guard lock(mutex_);
    opening_ = std::move(opening);
}

// Applies to the registry, every open set, and, through budget_, sets opened later.
void AccountRegistry::limitConnections(std::shared_ptr<ConnectionBudget> budget) {
    std::lock_guard lock(mutex_);
    budget_ = budget;
    registry_->limitConnections(budget);
    for (auto& [no, open] : open_) open.set->limitConnections(budget);
}

// Validated before the lock is taken. Returns false when the store's create does, and adds nothing
// to Act_UJSys; list() does that. An empty hash leaves the SYS password as the new database has
// it.
bool AccountRegistry::create(const std::string& accountNo, const std::string& sysPasswordHash) {
    validateAccountNo(accountNo);
    std::lock_guard lock(mutex_);
    if (!store_->create(accountNo, false)) return false;
    if (!sysPasswordHash.empty()) {
        auto db = openDb(store_->location(accountNo));
        db->begin();
        // upper() matches a SYS user spelled in any case.
        auto st = db->prepare("UPDATE AppUser SET uPassword = ? WHERE upper(uCode) = 'SYS'");
        st->bind(1, sysPasswordHash);
        st->step();
        db->commit();
    }
    return true;
}

void AccountRegistry::remove(const std::string& accountNo, const std::function<void(AccountSet&)>& closing,
                             std::chrono::milliseconds wait) {
    validateAccountNo(accountNo);
    std::shared_ptr<AccountSet> set;
    {
        std::lock_guard lock(mutex_);
        // The lock is released before waiting, so other sets stay usable meanwhile.
        if (!isListedLocked(accountNo)) throw UnknownAccountSet("unknown account set: " + accountNo);
        auto it = open_.find(accountNo);
        if (it != open_.end()) set = it->second.set;
    }
    // Closed before anything is removed: work that starts now is refused, and
    // what runs may finish and is kept until the database goes.
    if (set) {
        set->close();
        if (closing) closing(*set);
        if (!set->waitIdle(wait)) {
            // On timeout the set is reopened and kept.
            set->reopen();
            throw AccountSetBusy("account set " + accountNo + " is still in use; nothing was deleted");
        }
    }
    std::lock_guard lock(mutex_);
    auto it = open_.find(accountNo);
    if (it != open_.end() && it->second.set != set) {
        // Opened meanwhile (a workstation signed in while this one waited):
        // its database is in use, so nothing is removed.
        throw AccountSetBusy("account set " + accountNo + " was opened again meanwhile; nothing was deleted");
    }
    if (it != open_.end()) open_.erase(it);
    set.reset();  // its pooled connections end before the database goes
    store_->drop(accountNo);
}

// Returns false when the number is already listed, in any case; the company name is stored empty.
bool AccountRegistry::list(const std::string& accountNo, const std::string& accountName) {
    validateAccountNo(accountNo);
    std::lock_guard lock(mutex_);
    if (isListedLocked(accountNo)) return false;
    auto lease = registry_->acquire();
    auto ins = lease.db().prepare(
        "INSERT INTO Act_UJSys(CompanyCode, AccountNo, AccountName, CompanyName) VALUES (?, ?, ?, '')");
    ins->bind(1, schema::kCompanyCode).bind(2, accountNo).bind(3, accountName);
    ins->step();
    return true;
}

void AccountRegistry::backup(const std::string& accountNo, const std::string& targetPath,
                             const TableCopy::Progress& progress) {
    validateAccountNo(accountNo);
    // The lease keeps the set from being deleted while it is copied.
    auto set = open(accountNo);
    auto lease = set->acquire();
    store_->backup(accountNo, targetPath, progress);
}

bool AccountRegistry::restore(const std::string& accountNo, const std::string& sourcePath,
                              const TableCopy::Progress& progress) {
    validateAccountNo(accountNo);
    // The file is checked before the lock is taken; the lock then keeps open, create, list and
    // remove from running during the restore.
    checkAccountSetFile(sourcePath);
    std::lock_guard lock(mutex_);
    return store_->restore(accountNo, sourcePath, progress);
}

}  // namespace server
