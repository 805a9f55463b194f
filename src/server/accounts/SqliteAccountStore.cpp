#include "SqliteAccountStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "StagingFile.h"
#include "db/SqliteDb.h"
#include "schema/AccountSchema.h"
#include "schema/TableDefs.h"

#include <utility>
#include <vector>

namespace server {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A restored file brings its rows, never code: its triggers and views are
// dropped before it is placed, with the search tables the server keeps (at
// the set's first opening the server makes them again, with their triggers,
// from the rows). A trigger planted in an uploaded file would otherwise run
// inside the server's own writes.
void stripCode(const std::string& path) {
    SqliteDb db(path);
    std::vector<std::pair<std::string, std::string>> objects;
    {
        auto st = db.prepare("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view')");
        while (st->step()) objects.emplace_back(st->columnText(0), st->columnText(1));
    }
    WriteTransaction tx(db);
    for (const auto& [type, name] : objects)
        db.exec((type == "view" ? "DROP VIEW " : "DROP TRIGGER ") + quotedName(name));
    for (const schema::detail::SearchDef& s : schema::detail::searchTables())
        db.exec("DROP TABLE IF EXISTS " + quotedName(std::string(s.table) + "_Search"));
    tx.commit();
}

// Consistent copy of a live database with the online backup API, in one
// step: the whole copy is read from one snapshot, so writers (which go on
// meanwhile, the database being in WAL mode) never make it start over. The
// copy is created for the server's user alone.
void copyDatabase(const std::string& from, const std::string& to) {
    SqliteDb src(from, SqliteDb::Mode::ReadOnly);
    if (!QFileInfo::exists(q(to))) {
        const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw SqliteDb::error("cannot create " + to, SQLITE_CANTOPEN);
        ::close(fd);
    }
    sqlite3* dst = nullptr;
    if (sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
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
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(5);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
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
    const std::string tmp = path + ".building";
    QFile::remove(q(tmp));
    {
        SqliteDb db(tmp, SqliteDb::Mode::ReadWrite, true);
        db.exec("PRAGMA journal_mode=DELETE");
        WriteTransaction tx(db);
        fill(db);
        tx.commit();
    }
    if (!QFile::rename(q(tmp), q(path))) {
        QFile::remove(q(tmp));
        throw std::runtime_error("cannot move the new database into place: " + path);
    }
}

constexpr int kSchemaVersion = 3;

}  // namespace

SqliteAccountStore::SqliteAccountStore(std::string root) : root_(std::move(root)) {}

std::string SqliteAccountStore::templatePath() const { return root_ + "/data/ZrData.mdb"; }

std::string SqliteAccountStore::databasePath(const std::string& accountNo) const {
    return root_ + "/data/" + accountNo + "/ZrData.mdb";
}

DbLocation SqliteAccountStore::location(const std::string& accountNo) const {
    return DbLocation::sqlite(databasePath(accountNo));
}

DbLocation SqliteAccountStore::registryLocation() {
    const std::string regPath = root_ + "/registry.db";
    if (!QFileInfo::exists(q(regPath))) buildDatabase(regPath, [](SqliteDb& db) { schema::createRegistryTables(db); });
    ensureTemplate();
    return DbLocation::sqlite(regPath);
}

void SqliteAccountStore::ensureTemplate() {
    const std::string path = templatePath();
    if (QFileInfo::exists(q(path))) {
        SqliteDb db(path, SqliteDb::Mode::ReadOnly);
        auto st = db.prepare("PRAGMA user_version");
        if (st->step() && st->columnInt(0) >= kSchemaVersion) return;
    }
    QFile::remove(q(path));
    buildDatabase(path, [](SqliteDb& db) {
        schema::createAccountTables(db);
        schema::seedTemplate(db);
        db.exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
    });
}

bool SqliteAccountStore::exists(const std::string& accountNo) { return QFileInfo::exists(q(databasePath(accountNo))); }

template <typename Prepare>
bool SqliteAccountStore::placeDatabase(const std::string& accountNo, const std::string& source, Prepare prepare) {
    const std::string path = databasePath(accountNo);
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
    if (!QFile::rename(q(tmp), q(path))) {
        StagingFile::removeWithCompanions(tmp);
        return false;
    }
    StagingFile::removeWithCompanions(tmp);  // what the engine may have left beside it
    return true;
}

bool SqliteAccountStore::create(const std::string& accountNo, bool demo) {
    return placeDatabase(accountNo, templatePath(), [demo](const std::string& tmp) {
        if (!demo) return;
        SqliteDb db(tmp);
        WriteTransaction tx(db);
        schema::seedDemo(db);
        tx.commit();
    });
}

void SqliteAccountStore::drop(const std::string& accountNo) {
    QDir dir(q(root_ + "/data/" + accountNo));
    if (dir.exists() && !dir.removeRecursively())
        throw std::runtime_error("cannot delete the folder of account set " + accountNo);
}

void SqliteAccountStore::backup(const std::string& accountNo, const std::string& targetPath, const CopyProgress&) {
    copyDatabase(databasePath(accountNo), targetPath);
}

bool SqliteAccountStore::restore(const std::string& accountNo, const std::string& sourcePath, const CopyProgress&) {
    return placeDatabase(accountNo, sourcePath, [](const std::string& tmp) { stripCode(tmp); });
}

void checkAccountSetFile(const std::string& path) {
    SqliteDb check(path, SqliteDb::Mode::ReadOnly);
    auto st = check.prepare("PRAGMA quick_check");
    if (!st->step() || st->columnText(0) != "ok") throw std::runtime_error("the file is not a sound database");
    // The tables the sign-in, the rights and the company settings read.
    auto t = check.prepare(
        "SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name) IN "
        "('appuser', 'appusergroup', 'companyinfo', 'sys_groupfuncright', 'sys_funcitem', 'maxbillno')");
    if (!t->step() || t->columnInt(0) != 6) throw std::runtime_error("the file is not an account-set database");
    auto sys = check.prepare("SELECT count(*) FROM AppUser WHERE uCode = 'SYS' COLLATE NOCASE");
    if (!sys->step() || sys->columnInt(0) == 0)
        throw std::runtime_error("the file is not an account-set database: it has no SYS user");
}

}  // namespace server
