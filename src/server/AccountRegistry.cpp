/*
 * Keeps the server's data root: a registry database listing the account sets, a template database,
 * and one folder per account set under data/ holding its database. The constructor makes the
 * folders, builds the registry when it is missing, rebuilds the template when its schema is older
 * than kSchemaVersion, and lists a demo set when the registry lists none. Putting a database in
 * place (create, restore) and listing it (list) are separate calls; open, adopt and remove refuse
 * a number that is not listed. Opened sets are cached in open_ under mutex_, and remove closes a
 * cached set and waits for its leases before deleting the folder.
 */
#include "AccountRegistry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cctype>
#include <stdexcept>

#include "AccountSet.h"
#include "SqliteDb.h"
#include "StagingFile.h"
#include "schema/AccountSchema.h"

namespace server {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Consistent copy of a live database with the online backup API, in one
// step: the whole copy is read from one snapshot, so writers (which go on
// meanwhile, the database being in WAL mode) never make it start over. The
// copy is created for the server's user alone.
void copyDatabase(const std::string& from, const std::string& to) {
    SqliteDb src(from, SqliteDb::Mode::ReadOnly);
    // The target is created with O_EXCL and mode 0600 before SQLite opens it, so the new file gets
    // those permissions; an existing target is opened as it is and its content replaced by the
    // copy.
    if (!QFileInfo::exists(q(to))) {
        const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw SqliteDb::error("cannot create " + to, SQLITE_CANTOPEN);
        ::close(fd);
    }
    sqlite3* dst = nullptr;
    // No SQLITE_OPEN_CREATE: the file must already exist, which the step above ensures.
    if (sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may leave the handle null when it cannot allocate one; a non-null handle
        // must still be closed after a failure.
        std::string msg = dst ? sqlite3_errmsg(dst) : "out of memory";
        sqlite3_close(dst);
        throw SqliteDb::error("cannot create " + to + ": " + msg, SQLITE_CANTOPEN);
    }
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src.handle(), "main");
    if (!b) {
        std::string msg = sqlite3_errmsg(dst);
        sqlite3_close(dst);
        throw SqlError("backup failed: " + msg);
    }
    int rc;
    do {
        // A page count of -1 copies every remaining page in one step; BUSY or LOCKED retries after
        // 5 ms, and any other code ends the loop.
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(5);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // sqlite3_backup_finish leaves the copy's outcome on the destination connection, so its
    // message and extended code are read before that connection is closed.
    sqlite3_backup_finish(b);
    std::string msg = sqlite3_errmsg(dst);
    const int code = sqlite3_extended_errcode(dst);
    sqlite3_close(dst);
    if (rc != SQLITE_DONE) throw SqliteDb::error("backup failed: " + msg, code);
}

// Builds a database in a temporary file and moves it into place, so that a
// crash never leaves a half-made database under the final name.
template <typename Fill>
void buildDatabase(const std::string& path, Fill fill) {
    // A leftover ".building" file from an earlier crash is removed first.
    const std::string tmp = path + ".building";
    QFile::remove(q(tmp));
    {
        // The connection lives in this block so it is closed before the file is renamed.
        SqliteDb db(tmp, SqliteDb::Mode::ReadWrite, true);
        // In DELETE journal mode the committed database is one file with no journal beside it when
        // it is moved.
        db.exec("PRAGMA journal_mode=DELETE");
        WriteTransaction tx(db);
        // If fill throws, commit is never reached and the exception leaves before the rename, so
        // the final name is untouched.
        fill(db);
        tx.commit();
    }
    // QFile::rename fails when the target already exists, so callers remove or check the final
    // name first.
    if (!QFile::rename(q(tmp), q(path))) {
        QFile::remove(q(tmp));
        throw std::runtime_error("cannot move the new database into place: " + path);
    }
}

// Written to the template's user_version; a template with a lower value is rebuilt.
constexpr int kSchemaVersion = 3;
// These folders sit beside the account folders under data/, so validateAccountNo refuses their
// names as account numbers.
constexpr const char* kBackupFolder = "Backup";
constexpr const char* kStagingFolder = "Staging";

}  // namespace

template <typename Prepare>
bool AccountRegistry::placeDatabase(const std::string& accountNo, const std::string& source, Prepare prepare) {
    const std::string path = databasePath(accountNo);
    // An existing database is never overwritten: the call reports false and leaves it as it is.
    if (QFileInfo::exists(q(path))) return false;
    if (!QDir(q(root_)).mkpath(q("data/" + accountNo)))
        throw std::runtime_error("cannot create the folder of account set " + accountNo);
    const std::string tmp = path + ".building";
    QFile::remove(q(tmp));
    copyDatabase(source, tmp);
    try {
        prepare(tmp);
    } catch (...) {
        QFile::remove(q(tmp));
        throw;
    }
    // A failed move reports false, as an existing database does, after the partial copy is cleaned
    // up.
    if (!QFile::rename(q(tmp), q(path))) {
        StagingFile::removeWithCompanions(tmp);
        return false;
    }
    StagingFile::removeWithCompanions(tmp);  // what the engine may have left beside it
    return true;
}

AccountRegistry::AccountRegistry(std::string dataRoot) : root_(std::move(dataRoot)) {
    QDir root(q(root_));
    // Creating data/Backup also creates data/, where every account folder goes.
    if (!root.mkpath(QStringLiteral("data/Backup")))
        throw std::runtime_error("cannot create the data folder under " + root_);
    // From here root_ is absolute and cleaned, so every path built from it is absolute.
    root_ = QDir::cleanPath(root.absolutePath()).toStdString();

    const std::string regPath = root_ + "/registry.db";
    // Unlike the template, the registry is built only when absent and is not checked against a
    // version.
    if (!QFileInfo::exists(q(regPath)))
        buildDatabase(regPath, [](SqliteDb& db) { schema::createRegistryTables(db.handle()); });
    registry_ = std::make_shared<AccountSet>("", regPath);
    // The template comes first because the demo set is copied from it.
    ensureTemplate();
    ensureDemo();
}

AccountRegistry::~AccountRegistry() = default;

std::string AccountRegistry::templatePath() const { return root_ + "/data/ZrData.mdb"; }

std::string AccountRegistry::stagingFolder() const { return root_ + "/data/" + kStagingFolder; }

std::string AccountRegistry::databasePath(const std::string& accountNo) const {
    return root_ + "/data/" + accountNo + "/ZrData.mdb";
}

// Only the template is rebuilt here; account databases already copied from it are not touched.
void AccountRegistry::ensureTemplate() {
    const std::string path = templatePath();
    if (QFileInfo::exists(q(path))) {
        SqliteDb db(path, SqliteDb::Mode::ReadOnly);
        auto st = db.prepare("PRAGMA user_version");
        if (st->step() && st->columnInt(0) >= kSchemaVersion) return;
    }
    // Removed first because buildDatabase cannot move the new file over an existing one.
    QFile::remove(q(path));
    buildDatabase(path, [](SqliteDb& db) {
        schema::createAccountTables(db.handle());
        schema::seedTemplate(db.handle());
        db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
    });
}

void AccountRegistry::ensureDemo() {
    auto lease = registry_->acquire();
    auto count = lease.db().prepare("SELECT count(*) FROM Act_UJSys");
    // The demo is added only while the registry lists no set at all.
    if (count->step() && count->columnInt(0) > 0) return;

    const std::string demo = "001";
    // The result is ignored: when folder 001 already holds a database it is kept and still listed
    // below.
    placeDatabase(demo, templatePath(), [](const std::string& tmp) {
        SqliteDb db(tmp);
        WriteTransaction tx(db);
        schema::seedDemo(db.handle());
        tx.commit();
    });
    auto ins = lease.db().prepare(
        "INSERT INTO Act_UJSys(CompanyCode, AccountNo, AccountName, CompanyName) VALUES (?, ?, ?, ?)");
    ins->bind(1, schema::kCompanyCode).bind(2, demo).bind(3, "演示帐套").bind(4, "演示商店");
    ins->step();
}

// An account number becomes a folder name, so it must be 1 to 50 characters, letters and digits
// only; "backup" or "STAGING" are refused because they match the server's folders regardless of
// case.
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

// The caller must already hold mutex_; isListed is the locking wrapper.
bool AccountRegistry::isListedLocked(const std::string& accountNo) {
    auto lease = registry_->acquire();
    // NOCASE: "abc" is found when "ABC" is listed.
    auto st = lease.db().prepare("SELECT 1 FROM Act_UJSys WHERE AccountNo = ? COLLATE NOCASE");
    st->bind(1, accountNo);
    return st->step();
}

std::shared_ptr<AccountSet> AccountRegistry::open(const std::string& accountNo) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(accountNo);
    // A cached set is returned before any validation; a new one is made only for a valid, listed
    // number whose database file exists.
    if (it != open_.end()) return it->second;
    validateAccountNo(accountNo);
    if (!isListedLocked(accountNo)) throw UnknownAccountSet("unknown account set: " + accountNo);
    const std::string path = databasePath(accountNo);
    if (!QFileInfo::exists(q(path))) throw std::runtime_error("the database of account set " + accountNo + " is missing");
    auto set = std::make_shared<AccountSet>(accountNo, path);
    open_.emplace(accountNo, set);
    return set;
}

// Replaces any cached set for the number with the given one; the number must be listed.
void AccountRegistry::adopt(const std::string& accountNo, std::shared_ptr<AccountSet> set) {
    std::lock_guard lock(mutex_);
    if (!isListedLocked(accountNo)) throw UnknownAccountSet("unknown account set: " + accountNo);
    open_[accountNo] = std::move(set);
}

bool AccountRegistry::create(const std::string& accountNo) {
    validateAccountNo(accountNo);
    std::lock_guard lock(mutex_);
    // The template copy is placed but not listed; false when the set's database already exists.
    return placeDatabase(accountNo, templatePath(), [](const std::string&) {});
}

void AccountRegistry::remove(const std::string& accountNo, const std::function<void(AccountSet&)>& closing,
                             std::chrono::milliseconds wait) {
    validateAccountNo(accountNo);
    std::shared_ptr<AccountSet> set;
    {
        std::lock_guard lock(mutex_);
        if (!isListedLocked(accountNo)) throw UnknownAccountSet("unknown account set: " + accountNo);
        auto it = open_.find(accountNo);
        if (it != open_.end()) set = it->second;
    }
    // Closed before anything is removed: work that starts now is refused, and
    // what runs may finish and is kept until the folder goes.
    if (set) {
        set->close();
        if (closing) closing(*set);
        if (!set->waitIdle(wait)) {
            // On timeout the set serves work again and nothing is removed.
            set->reopen();
            throw AccountSetBusy("account set " + accountNo + " is still in use; nothing was deleted");
        }
    }
    std::lock_guard lock(mutex_);
    auto it = open_.find(accountNo);
    if (it != open_.end() && it->second != set) {
        // Opened meanwhile (a workstation signed in while this one waited):
        // its files are in use, so nothing is removed.
        throw AccountSetBusy("account set " + accountNo + " was opened again meanwhile; nothing was deleted");
    }
    // The cache entry goes before the folder, so a later open finds no cached set; the registry
    // row is left in place.
    if (it != open_.end()) open_.erase(it);
    QDir dir(q(root_ + "/data/" + accountNo));
    if (dir.exists() && !dir.removeRecursively())
        throw std::runtime_error("cannot delete the folder of account set " + accountNo);
}

bool AccountRegistry::list(const std::string& accountNo, const std::string& accountName) {
    validateAccountNo(accountNo);
    std::lock_guard lock(mutex_);
    // Already listed, case ignored: false and no second row; the company name is stored empty.
    if (isListedLocked(accountNo)) return false;
    auto lease = registry_->acquire();
    auto ins = lease.db().prepare(
        "INSERT INTO Act_UJSys(CompanyCode, AccountNo, AccountName, CompanyName) VALUES (?, ?, ?, '')");
    ins->bind(1, schema::kCompanyCode).bind(2, accountNo).bind(3, accountName);
    ins->step();
    return true;
}

void AccountRegistry::backup(const std::string& accountNo, const std::string& targetPath) {
    validateAccountNo(accountNo);
    // The lease keeps the set from being deleted while it is copied.
    auto set = open(accountNo);
    auto lease = set->acquire();
    copyDatabase(set->path(), targetPath);
}

bool AccountRegistry::restore(const std::string& accountNo, const std::string& sourcePath) {
    validateAccountNo(accountNo);
    {
        // The check connection is closed at the end of this block, before the lock is taken and
        // the file copied.
        SqliteDb check(sourcePath, SqliteDb::Mode::ReadOnly);
        auto st = check.prepare("PRAGMA quick_check");
        if (!st->step() || st->columnText(0) != "ok") throw std::runtime_error("the file is not a sound database");
        // The tables the sign-in, the rights and the company settings read.
        auto t = check.prepare(
            "SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name) IN "
            "('appuser', 'appusergroup', 'companyinfo', 'sys_groupfuncright', 'sys_funcitem', 'maxbillno')");
        // lower(name) ignores the table names' case; all six must be present for the count to be
        // 6.
        if (!t->step() || t->columnInt(0) != 6) throw std::runtime_error("the file is not an account-set database");
        auto sys = check.prepare("SELECT count(*) FROM AppUser WHERE uCode = 'SYS' COLLATE NOCASE");
        if (!sys->step() || sys->columnInt(0) == 0)
            throw std::runtime_error("the file is not an account-set database: it has no SYS user");
    }
    std::lock_guard lock(mutex_);
    // Restoring never replaces an existing database: false when the set already has one.
    return placeDatabase(accountNo, sourcePath, [](const std::string&) {});
}

}  // namespace server
