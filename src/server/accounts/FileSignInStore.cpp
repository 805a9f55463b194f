/*
 * Keeps sign-ins twice: in an SQLite file (table signin, keyed by token hash, with wall-clock
 * lastused and expires) and in live_, the entries this process has used, timed by Clock. For a key
 * in live_, the memory copy decides whether the sign-in is live. The file lets sign-ins outlive a
 * restart: use() reads such a row back as an unconfirmed entry until confirm() is called.
 * fileMutex_ serialises all file work and mutex_ guards live_. Whenever both are held, fileMutex_
 * is taken first, and use() drops mutex_ before taking fileMutex_. Sign-in failures are counted by
 * failures_ in memory only.
 */
#include "FileSignInStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <set>

#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "db/SqliteDb.h"

namespace server {

namespace {

// A sign-in's last use is written to the file again once it is older than this.
constexpr std::chrono::minutes kTouchAfter{1};

// Wall-clock seconds, because the file's times must still mean something after a restart; the
// in-memory times use Clock.
long long wallNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long secondsOf(SignInStore::Idle d) { return static_cast<long long>(d.count()); }

bool sameAccount(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<DbConnection> openFile(const std::string& path) {
    // Made readable by the server's user alone before anything is written to it
    // (the engine gives its -wal and -shm files the same mode).
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    auto db = std::make_unique<SqliteDb>(path, SqliteDb::Mode::ReadWrite, true);
    // Run every time the file is opened, so a missing table is made.
    db->exec(
        "CREATE TABLE IF NOT EXISTS signin (tokenhash TEXT PRIMARY KEY, account TEXT NOT NULL, userid INTEGER NOT "
        "NULL, usercode TEXT NOT NULL, username TEXT NOT NULL, groupname TEXT NOT NULL, sys INTEGER NOT NULL, "
        "workstation TEXT NOT NULL, passwordmark TEXT NOT NULL, issued INTEGER NOT NULL, lastused INTEGER NOT NULL, "
        "expires INTEGER NOT NULL)");
    return db;
}

}  // namespace

FileSignInStore::FileSignInStore(const std::string& path) : path_(path) {}

FileSignInStore::~FileSignInStore() = default;

DbConnection& FileSignInStore::file() {
    // Opened on first use under fileMutex_. If opening throws, db_ stays empty and the next call
    // tries again.
    if (!db_) db_ = openFile(path_);
    return *db_;
}

void FileSignInStore::add(const std::string& key, const SignedInUser& user, Idle limit) {
    std::lock_guard fileLock(fileMutex_);
    const long long now = wallNow();
    // OR REPLACE: adding an existing key overwrites its row. expires is now plus the limit, so a
    // 1800-second limit ends the row 1800 seconds after issue.
    auto st = file().prepare(
        "INSERT OR REPLACE INTO signin (tokenhash, account, userid, usercode, username, groupname, sys, workstation, "
        "passwordmark, issued, lastused, expires) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st->bind(1, key)
        .bind(2, user.account)
        .bind(3, static_cast<long long>(user.userId))
        .bind(4, user.userCode)
        .bind(5, user.userName)
        .bind(6, user.group)
        .bind(7, static_cast<long long>(user.sys ? 1 : 0))
        .bind(8, user.workstation)
        .bind(9, user.passwordMark)
        .bind(10, now)
        .bind(11, now)
        .bind(12, now + secondsOf(limit));
    st->step();
    const auto steadyNow = Clock::now();
    std::lock_guard lock(mutex_);
    // A sign-in made by this process needs no confirmation.
    live_[key] = Live{user, steadyNow, steadyNow, true};
}

std::optional<SignedInUser> FileSignInStore::readKept(const std::string& key) {
    auto st = file().prepare(
        "SELECT account, userid, usercode, username, groupname, sys, workstation, passwordmark, expires FROM signin "
        "WHERE tokenhash = ?");
    st->bind(1, key);
    if (!st->step()) return std::nullopt;
    // Expired rows are deleted when found. The select is reset first so that its statement is done
    // before the delete runs.
    if (st->columnInt(8) <= wallNow()) {
        st->reset();
        auto gone = file().prepare("DELETE FROM signin WHERE tokenhash = ?");
        gone->bind(1, key);
        gone->step();
        return std::nullopt;
    }
    SignedInUser user;
    user.account = st->columnText(0);
    user.userId = int(st->columnInt(1));
    user.userCode = st->columnText(2);
    user.userName = st->columnText(3);
    user.group = st->columnText(4);
    user.sys = st->columnInt(5) != 0;
    user.workstation = st->columnText(6);
    user.passwordMark = st->columnText(7);
    return user;
}

// Slides the file's expiry forward from this use. Callers hold fileMutex_.
void FileSignInStore::writeUse(const std::string& key, Idle limit) {
    const long long now = wallNow();
    auto st = file().prepare("UPDATE signin SET lastused = ?, expires = ? WHERE tokenhash = ?");
    st->bind(1, now).bind(2, now + secondsOf(limit)).bind(3, key);
    st->step();
}

std::optional<SignedInUser> FileSignInStore::use(const std::string& key, Idle limit, bool& restored) {
    restored = false;
    bool ended = false;
    {
        std::unique_lock lock(mutex_);
        auto it = live_.find(key);
        if (it != live_.end()) {
            const auto now = Clock::now();
            // Within the limit: the use is recorded in memory. restored stays true until confirm()
            // marks an entry read back from the file.
            if (now - it->second.lastUsed <= limit) {
                it->second.lastUsed = now;
                restored = !it->second.confirmed;
                SignedInUser user = it->second.user;
                // At most one file write per kTouchAfter: a use at 30 seconds after the last write
                // skips it, one at 61 seconds writes.
                const bool touch = now - it->second.written >= kTouchAfter;
                // Taken now, so that the other requests of this minute do not write too.
                if (touch) it->second.written = now;
                lock.unlock();
                if (touch) {
                    std::lock_guard fileLock(fileMutex_);
                    try {
                        writeUse(key, limit);
                    } catch (const SqlError&) {
                        // The sign-in stands; the file keeps an older last use until the next write.
                    }
                }
                return user;
            }
            // Idle too long: dropped from memory here, and its row is deleted below under
            // fileMutex_, taken only after mutex_ is released.
            live_.erase(it);
            ended = true;
        }
    }
    std::lock_guard fileLock(fileMutex_);
    if (ended) {
        auto gone = file().prepare("DELETE FROM signin WHERE tokenhash = ?");
        gone->bind(1, key);
        gone->step();
        return std::nullopt;
    }
    {
        // Another request with the token may have read it back meanwhile.
        std::lock_guard lock(mutex_);
        // Needed because mutex_ was released: another request may have read the row back in the
        // meantime.
        if (auto it = live_.find(key); it != live_.end()) {
            it->second.lastUsed = Clock::now();
            restored = !it->second.confirmed;
            return it->second.user;
        }
    }
    // Not seen by this process: a sign-in kept from before a restart.
    auto user = readKept(key);
    if (!user) return std::nullopt;
    // Unlike the touch path, a failing write here throws to the caller before the entry enters
    // live_.
    writeUse(key, limit);
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    // Unconfirmed: later uses report restored until confirm() is called.
    live_[key] = Live{*user, now, now, false};
    restored = true;
    return user;
}

// Does nothing for a key this process holds no entry for.
void FileSignInStore::confirm(const std::string& key, const SignedInUser& user) {
    std::lock_guard lock(mutex_);
    auto it = live_.find(key);
    if (it == live_.end()) return;
    it->second.user = user;
    it->second.confirmed = true;
}

void FileSignInStore::setPasswordMark(const std::string& key, const std::string& mark) {
    std::lock_guard fileLock(fileMutex_);
    {
        std::lock_guard lock(mutex_);
        // The file row is updated even when no entry is in memory, so a later read back gets the
        // new mark.
        if (auto it = live_.find(key); it != live_.end()) it->second.user.passwordMark = mark;
    }
    auto st = file().prepare("UPDATE signin SET passwordmark = ? WHERE tokenhash = ?");
    st->bind(1, mark).bind(2, key);
    st->step();
}

bool FileSignInStore::isLive(const std::string& key, Idle limit) {
    {
        std::lock_guard lock(mutex_);
        auto it = live_.find(key);
        // For a known key, memory alone decides; the file is not read.
        if (it != live_.end()) return Clock::now() - it->second.lastUsed <= limit;
    }
    // Kept from before a restart and not used since: live until `use` finds otherwise.
    std::lock_guard fileLock(fileMutex_);
    auto st = file().prepare("SELECT 1 FROM signin WHERE tokenhash = ? AND expires > ?");
    st->bind(1, key).bind(2, wallNow());
    return st->step();
}

void FileSignInStore::remove(const std::string& key) {
    std::lock_guard fileLock(fileMutex_);
    {
        std::lock_guard lock(mutex_);
        live_.erase(key);
    }
    auto st = file().prepare("DELETE FROM signin WHERE tokenhash = ?");
    st->bind(1, key);
    st->step();
}

void FileSignInStore::removeUser(const std::string& account, int userId, const std::string& keepKey) {
    std::lock_guard fileLock(fileMutex_);
    {
        std::lock_guard lock(mutex_);
        for (auto it = live_.begin(); it != live_.end();) {
            // keepKey is spared in memory and in the file alike, so the caller's own sign-in
            // survives.
            if (it->first != keepKey && it->second.user.account == account && it->second.user.userId == userId)
                it = live_.erase(it);
            else
                ++it;
        }
    }
    auto st = file().prepare("DELETE FROM signin WHERE account = ? AND userid = ? AND tokenhash <> ?");
    st->bind(1, account).bind(2, static_cast<long long>(userId)).bind(3, keepKey);
    st->step();
}

// Yields one workstation per live sign-in of the account, so a workstation with two sign-ins
// appears twice. mutex_ is held while the rows are stepped.
std::vector<std::string> FileSignInStore::workstationsOn(const std::string& account, Idle limit) {
    std::lock_guard fileLock(fileMutex_);
    auto st = file().prepare("SELECT tokenhash, account, workstation, expires FROM signin");
    const long long wall = wallNow();
    const auto now = Clock::now();
    std::vector<std::string> out;
    std::lock_guard lock(mutex_);
    while (st->step()) {
        if (!sameAccount(st->columnText(1), account)) continue;
        // Those this process serves go by their use in memory (the file's is up to a minute old).
        auto it = live_.find(st->columnText(0));
        const bool live = it != live_.end() ? now - it->second.lastUsed <= limit : st->columnInt(3) > wall;
        if (live) out.push_back(st->columnText(2));
    }
    return out;
}

void FileSignInStore::removeIdle(Idle idle) {
    std::lock_guard fileLock(fileMutex_);
    std::set<std::string> serving;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        for (auto it = live_.begin(); it != live_.end();) {
            // Entries still in use are collected in `serving`, because their file rows may show a
            // lastused up to a minute old.
            if (now - it->second.lastUsed >= idle) {
                it = live_.erase(it);
            } else {
                serving.insert(it->first);
                ++it;
            }
        }
    }
    const long long wall = wallNow();
    // With idle at 30 minutes, a row last written 31 minutes ago is chosen but kept if memory saw
    // it used 10 seconds ago.
    auto idleRows = file().prepare("SELECT tokenhash FROM signin WHERE expires <= ? OR lastused <= ?");
    idleRows->bind(1, wall).bind(2, wall - secondsOf(idle));
    std::vector<std::string> gone;
    while (idleRows->step())
        if (serving.count(idleRows->columnText(0)) == 0) gone.push_back(idleRows->columnText(0));
    // Finishes the select before the write transaction starts.
    idleRows->reset();
    if (gone.empty()) return;
    // All deletions commit together.
    WriteTransaction tx(file());
    auto del = file().prepare("DELETE FROM signin WHERE tokenhash = ?");
    for (const std::string& key : gone) {
        del->reset();
        del->bind(1, key);
        del->step();
    }
    tx.commit();
}

std::chrono::milliseconds FileSignInStore::claimTry(const std::string& key, const WaitRule& waitFor) {
    // Failure counts are not written to the file, so a restart clears them.
    return failures_.claimTry(key, waitFor);
}

void FileSignInStore::clearFailures(const std::string& key) { failures_.clearFailures(key); }

void FileSignInStore::forgetFailuresBefore(Idle quiet) { failures_.forgetFailuresBefore(quiet); }

}  // namespace server
