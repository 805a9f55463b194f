/*
 * Wraps one SQLite connection per SqliteDb, with a per-connection cache of prepared statements and
 * an authorizer that holds client requests to a restricted set of actions. A Statement is either
 * uncached, or taken out of its connection's cache by SqliteDb::prepare and handed back by its
 * destructor through giveBack. The authorizer and fail() share a thread-local refusal reason, so
 * the error thrown from a failed prepare says why the statement was refused. A Deadline and the
 * thread's CancelScope feed a progress handler that interrupts long or cancelled statements.
 * WriteTransaction rolls back unless commit() succeeds.
 */
#include "SqliteDb.h"

#include <sqlite3.h>

#include "jetsql/Translator.h"

namespace server {

namespace {

// Why the authorizer last refused a statement on this thread.
thread_local const char* t_refusal = nullptr;
// Set together with t_refusal by every denial, so fail() can mark the SqlError as a refused
// structure change.
thread_local bool t_structure = false;  // the refusal was of a structure change

// Always throws. An authorizer denial shows up as SQLITE_AUTH; the recorded reason is used once
// and then cleared, so a later SQLITE_AUTH cannot repeat an old reason.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    if (!db) throw SqlError(what + ": out of memory", SQLITE_NOMEM);
    const int code = sqlite3_extended_errcode(db);
    if (code == SQLITE_AUTH && t_refusal) {
        const char* why = t_refusal;
        t_refusal = nullptr;
        throw SqlError(why, code, t_structure);
    }
    throw SqlError(what + ": " + sqlite3_errmsg(db), code);
}

bool sameName(const char* a, const char* b) { return a && sqlite3_stricmp(a, b) == 0; }
bool isWorkTable(const char* name) { return name && sqlite3_strnicmp(name, "rpt_", 4) == 0; }

// Runs while a statement is compiled and does nothing outside client mode. Actions not listed
// (SELECT, INSERT, DELETE, functions, transactions) are allowed; the structure cases that break
// out of the switch fall through to the denial at the end.
int authorize(void* self, int action, const char* a1, const char* a2, const char* /*dbName*/, const char* /*trigger*/) {
    if (!static_cast<SqliteDb*>(self)->clientMode()) return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
        // SQLITE_IGNORE makes the column read as NULL instead of failing the whole query.
        return sameName(a1, "AppUser") && sameName(a2, "uPassword") ? SQLITE_IGNORE : SQLITE_OK;
    case SQLITE_UPDATE:
        if (sameName(a1, "AppUser") && sameName(a2, "uPassword")) {
            t_refusal = "passwords are changed through the password call only";
            t_structure = false;
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_ALTER_TABLE:  // a2 is the table
        // For these actions the table is a1, except ALTER TABLE, which gives it in a2; e.g. CREATE
        // TABLE rpt_sales passes, CREATE TABLE Goods is denied.
        if (isWorkTable(action == SQLITE_ALTER_TABLE ? a2 : a1)) return SQLITE_OK;
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:  // a2 is the table
        if (isWorkTable(a2)) return SQLITE_OK;
        break;
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        break;
    case SQLITE_PRAGMA:
        // Reading pragmas only (the schema cache reads table_info after a work table is made).
        if (a2 == nullptr || sameName(a1, "table_info") || sameName(a1, "table_xinfo") ||
            sameName(a1, "index_list") || sameName(a1, "index_info"))
            return SQLITE_OK;
        break;
    default:
        return SQLITE_OK;
    }
    t_refusal = "changing the structure of the account set is not allowed (only rpt_ work tables may be made)";
    t_structure = true;
    return SQLITE_DENY;
}

}  // namespace

// Extended codes carry the primary code in the low byte: SQLITE_IOERR_WRITE (778) & 0xff gives
// SQLITE_IOERR (10).
bool SqlError::isResourceFailure() const {
    switch (code_ & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL: return true;
    default: return false;
    }
}

namespace {
thread_local CancelScope::Watch t_cancel;
}

// Scopes nest: each saves the thread's previous watch and puts it back when it ends.
CancelScope::CancelScope(Watch watch) : previous_(t_cancel) { t_cancel = watch; }
CancelScope::~CancelScope() { t_cancel = previous_; }
CancelScope::Watch CancelScope::current() { return t_cancel; }

// Takes the cancel watch of the calling thread now, so the Deadline must be made on the thread
// that serves the request. The handler runs every 2000 virtual machine steps.
void SqliteDb::setDeadline(std::chrono::steady_clock::time_point deadline) {
    deadline_ = deadline;
    deadlinePassed_ = false;
    cancel_ = CancelScope::current();
    sqlite3_progress_handler(db_, 2000, &SqliteDb::onProgress, this);
}

void SqliteDb::clearDeadline() {
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    deadlinePassed_ = false;
    cancel_ = {};
}

// A non-zero return interrupts the statement with SQLITE_INTERRUPT. deadlinePassed_ is set only on
// timeout, which tells a timeout apart from a cancel.
int SqliteDb::onProgress(void* self) {
    auto* db = static_cast<SqliteDb*>(self);
    if (db->cancel_.raised()) return 1;
    if (std::chrono::steady_clock::now() < db->deadline_) return 0;
    db->deadlinePassed_ = true;
    return 1;
}

SqliteDb::SqliteDb(const std::string& path, Mode mode, bool create) : path_(path) {
    // NOMUTEX: SQLite does not serialize this connection, so one thread may use it at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && mode == Mode::ReadWrite) flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; its message is read before
        // the handle is closed.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqlError("cannot open database " + path + ": " + msg, code);
    }
    // Extended codes are on, so code() holds values such as SQLITE_IOERR_WRITE, which
    // isResourceFailure masks.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 10000);
    // WAL and synchronous are set only on writable connections.
    if (mode == Mode::ReadWrite) {
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
    }
    exec("PRAGMA foreign_keys=OFF");
    jetsql::registerFunctions(db_);
    sqlite3_set_authorizer(db_, authorize, this);
}

SqliteDb::~SqliteDb() {
    // Cached statements are finalized before the connection closes.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close_v2(db_);
}

void SqliteDb::exec(std::string_view sql) {
    char* err = nullptr;
    std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw SqlError(msg, sqlite3_extended_errcode(db_));
    }
}

Statement SqliteDb::prepare(std::string_view sql) {
    // Client statements are compiled under the client rules, so they are kept apart.
    std::string key = (clientMode_ ? "c:" : "t:") + std::string(sql);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        sqlite3_stmt* stmt = it->second;
        // Removed from the cache so that no two live Statements share one handle; the destructor
        // puts it back.
        cache_.erase(it);
        return Statement(this, std::move(key), stmt);
    }
    // Compiles through the uncached constructor to get its single-statement check, then takes the
    // handle so that fresh's destructor does not finalize it.
    Statement fresh(db_, sql);
    sqlite3_stmt* stmt = fresh.stmt_;
    fresh.stmt_ = nullptr;
    return Statement(this, std::move(key), stmt);
}

void SqliteDb::giveBack(std::string sql, sqlite3_stmt* stmt) {
    constexpr size_t kMaxCached = 128;
    // Reset and cleared so the next user starts with no row and no bound values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Holds at most 128 statements; a duplicate arises when the same SQL was prepared twice at
    // once, and the second copy returned is finalized.
    if (cache_.size() >= kMaxCached || cache_.count(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    cache_.emplace(std::move(sql), stmt);
}

int SqliteDb::changes() const { return sqlite3_changes(db_); }

std::string SqliteDb::errorMessage() const { return sqlite3_errmsg(db_); }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    const char* tail = nullptr;
    // Cleared so that only a refusal made while compiling this statement is reported.
    t_refusal = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &stmt_, &tail) != SQLITE_OK) fail(db, "SQL error");
    // sqlite3_prepare_v2 succeeds with no statement when the text is empty or holds only comments.
    if (!stmt_) throw SqlError("empty statement");
    if (tail) {
        std::string_view rest(tail, sql.data() + sql.size() - tail);
        // Only blanks and semicolons may follow: "SELECT 1;\n" passes, "SELECT 1; DROP TABLE x"
        // throws.
        if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw SqlError("only one statement is allowed per request");
        }
    }
}

Statement::Statement(SqliteDb* owner, std::string sql, sqlite3_stmt* stmt)
    : db_(owner->handle()), stmt_(stmt), owner_(owner), sql_(std::move(sql)) {}

Statement::~Statement() {
    if (!stmt_) return;
    if (owner_) owner_->giveBack(std::move(sql_), stmt_);
    else sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), owner_(other.owner_), sql_(std::move(other.sql_)) {
    // Only the moved-to object finalizes or gives back the handle.
    other.stmt_ = nullptr;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other code throws, among them SQLITE_INTERRUPT from a deadline or cancel.
    fail(db_, "SQL error");
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Statement& Statement::bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end after the call.
    sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}
Statement& Statement::bind(int i, long long v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
}
Statement& Statement::bindDouble(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
}
Statement& Statement::bindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
}
Statement& Statement::bindBlob(int i, const void* data, int size) {
    sqlite3_bind_blob(stmt_, i, data, size, SQLITE_TRANSIENT);
    return *this;
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
long long Statement::columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
std::string Statement::columnText(int i) const {
    const auto* p = sqlite3_column_text(stmt_, i);
    // NULL reads as an empty string; columnIsNull tells the two apart. The length keeps embedded
    // zero bytes.
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, i)) : std::string();
}
bool Statement::columnIsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

WriteTransaction::WriteTransaction(SqliteDb& db) : db_(db) {
    // IMMEDIATE takes the write lock at once, so a busy database fails here, after the busy
    // timeout, rather than partway through the writes.
    db_.exec("BEGIN IMMEDIATE");
    open_ = true;
}

WriteTransaction::~WriteTransaction() {
    if (open_) {
        try {
            // Errors are swallowed because this may run while an exception unwinds.
            db_.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void WriteTransaction::commit() {
    // When COMMIT throws, open_ stays true and the destructor rolls back.
    db_.exec("COMMIT");
    open_ = false;
}

}  // namespace server
