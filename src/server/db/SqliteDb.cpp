/*
 * Implements DbConnection over one SQLite handle. Opening it applies WAL, full synchronous
 * commits, the busy timeout, the translator's functions and an authorizer that enforces client
 * rules only while clientMode() holds. Statements are compiled one at a time, kept in a cache
 * keyed by their text plus a client or trusted prefix, and handed back to that cache when their
 * SqliteStatement is destroyed. Engine failures become SqlError kinds through extended result
 * codes, and an authorizer refusal passes its reason to fail() through thread-local variables.
 * Writers first queue on a WriteGate shared per file, limited by the busy timeout, the request's
 * deadline and its cancel, before BEGIN IMMEDIATE; commit and rollback leave the gate, and a
 * progress handler stops statements once the deadline passes or a cancel is raised.
 */
#include "SqliteDb.h"
#include "WriteGate.h"

#include <sqlite3.h>

#include <algorithm>

#include "jetsql/Translator.h"

namespace server {

namespace {

// Why the authorizer last refused a statement on this thread.
thread_local const char* t_refusal = nullptr;
// compile and exec clear t_refusal before each call, so a reason left over from an earlier
// statement is never reported for an unrelated SQLITE_AUTH.
thread_local bool t_structure = false;  // the refusal was of a structure change

// "UNIQUE constraint failed: HP.BH, HP.CK" -> ["BH", "CK"].
std::vector<std::string> uniqueColumns(std::string_view message) {
    std::vector<std::string> columns;
    constexpr std::string_view marker = "constraint failed: ";
    const auto at = message.find(marker);
    if (at == std::string_view::npos) return columns;
    std::string_view rest = message.substr(at + marker.size());
    while (!rest.empty()) {
        const auto comma = rest.find(", ");
        std::string_view part = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        // A part naming an index is skipped. Every other part keeps only the text after its last
        // dot, so a bare column name passes through unchanged.
        if (part.empty() || part.starts_with("index ")) continue;
        const auto dot = part.rfind('.');
        columns.emplace_back(dot == std::string_view::npos ? part : part.substr(dot + 1));
    }
    return columns;
}

// Always throws. A null handle means there was no memory for one. A SQLITE_AUTH with a pending
// authorizer reason becomes Refused or StructureRefused carrying that reason, which is consumed so
// it is reported only once. Everything else is classified by error().
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    if (!db) throw SqlError(what + ": out of memory", SqlError::Kind::Resource);
    const int code = sqlite3_extended_errcode(db);
    if (code == SQLITE_AUTH && t_refusal) {
        const char* why = t_refusal;
        t_refusal = nullptr;
        throw SqlError(why, t_structure ? SqlError::Kind::StructureRefused : SqlError::Kind::Refused,
                       std::to_string(code));
    }
    throw SqliteDb::error(what + ": " + sqlite3_errmsg(db), code);
}

bool sameName(const char* a, const char* b) { return a && sqlite3_stricmp(a, b) == 0; }
// Work tables are those whose names start with rpt_ in any case, so "RPT_Totals" qualifies.
bool isWorkTable(const char* name) { return name && sqlite3_strnicmp(name, "rpt_", 4) == 0; }

int authorize(void* self, int action, const char* a1, const char* a2, const char* /*dbName*/, const char* /*trigger*/) {
    // Outside client mode every action is allowed. In client mode the password column reads as
    // NULL (SQLITE_IGNORE), updating it is denied, and every case that reaches break falls through
    // to the structure refusal at the end.
    if (!static_cast<SqliteDb*>(self)->clientMode()) return SQLITE_OK;
    switch (action) {
    case SQLITE_READ: return sameName(a1, "AppUser") && sameName(a2, "uPassword") ? SQLITE_IGNORE : SQLITE_OK;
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
    case SQLITE_DETACH: break;
    case SQLITE_PRAGMA:
        // Reading pragmas only (the schema cache reads table_info after a work table is made).
        if (a2 == nullptr || sameName(a1, "table_info") || sameName(a1, "table_xinfo") || sameName(a1, "index_list") ||
            sameName(a1, "index_info"))
            return SQLITE_OK;
        break;
    default: return SQLITE_OK;
    }
    t_refusal = "changing the structure of the account set is not allowed (only rpt_ work tables may be made)";
    t_structure = true;
    return SQLITE_DENY;
}

}  // namespace

// One statement; cached ones go back to their connection when they end.
class SqliteStatement final : public DbStatement {
public:
    // Every statement is created with its owner. An empty key marks a one-off from prepareOnce,
    // which giveBack finalizes instead of caching.
    SqliteStatement(SqliteDb* owner, std::string key, sqlite3_stmt* stmt)
        : db_(owner->handle()), stmt_(stmt), owner_(owner), key_(std::move(key)) {}
    ~SqliteStatement() override {
        if (!owner_)
            sqlite3_finalize(stmt_);
        else
            owner_->giveBack(std::move(key_), stmt_);
    }

    DbStatement& bind(int i, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer need not outlive
        // the call.
        sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    DbStatement& bind(int i, long long v) override {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    DbStatement& bindDouble(int i, double v) override {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    DbStatement& bindNull(int i) override {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    DbStatement& bindBlob(int i, const void* data, std::size_t size) override {
        sqlite3_bind_blob64(stmt_, i, data, sqlite3_uint64(size), SQLITE_TRANSIENT);
        return *this;
    }

    bool step() override {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // fail is [[noreturn]], so every code other than ROW and DONE ends here in a throw.
        fail(db_, "SQL error");
    }
    void reset() override {
        sqlite3_reset(stmt_);
        // Clearing bindings as well means every parameter is NULL after reset(), matching the
        // PostgreSQL side.
        sqlite3_clear_bindings(stmt_);
    }
    bool readOnly() const override { return sqlite3_stmt_readonly(stmt_) != 0; }

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    std::string columnName(int i) const override {
        const char* name = sqlite3_column_name(stmt_, i);
        return name ? name : "";
    }
    Origin origin(int i) const override {
        Origin o;
        // This is SQLite's column metadata. Each name stays empty when SQLite gives none, for
        // example for an expression column.
        if (const char* t = sqlite3_column_table_name(stmt_, i)) o.table = t;
        if (const char* c = sqlite3_column_origin_name(stmt_, i)) o.column = c;
        if (const char* d = sqlite3_column_decltype(stmt_, i)) o.declared = d;
        return o;
    }

    Value valueType(int i) const override {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_NULL: return Value::Null;
        case SQLITE_INTEGER: return Value::Integer;
        case SQLITE_FLOAT: return Value::Float;
        case SQLITE_BLOB: return Value::Blob;
        default: return Value::Text;
        }
    }
    long long columnInt(int i) const override { return sqlite3_column_int64(stmt_, i); }
    double columnDouble(int i) const override { return sqlite3_column_double(stmt_, i); }
    std::string_view columnView(int i) const override {
        // Blob or text is chosen by the current type, so a blob is not converted to text. A
        // zero-length blob gives a null pointer and so an empty view.
        const void* p = sqlite3_column_type(stmt_, i) == SQLITE_BLOB
                            ? sqlite3_column_blob(stmt_, i)
                            : static_cast<const void*>(sqlite3_column_text(stmt_, i));
        if (!p) return {};
        // The size is read after the pointer, so it counts the same form (blob or text) that the
        // pointer refers to.
        return {static_cast<const char*>(p), std::size_t(sqlite3_column_bytes(stmt_, i))};
    }
    std::size_t columnBytes(int i) const override { return std::size_t(sqlite3_column_bytes(stmt_, i)); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    SqliteDb* owner_;  // set when the statement goes back to its connection's cache
    std::string key_;
};

SqlError SqliteDb::error(const std::string& message, int code) {
    using Kind = SqlError::Kind;
    Kind kind = Kind::Other;
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: kind = Kind::Unique; break;
    case SQLITE_CONSTRAINT_FOREIGNKEY: kind = Kind::ForeignKey; break;
    case SQLITE_CONSTRAINT_CHECK: kind = Kind::Check; break;
    case SQLITE_TOOBIG: kind = Kind::TooBig; break;
    case SQLITE_AUTH: kind = Kind::Refused; break;
    default:
        // Codes with no exact match are classified by their primary code in the low 8 bits, so for
        // example SQLITE_BUSY_SNAPSHOT counts as BUSY and becomes Resource.
        switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL: kind = Kind::Resource; break;
        case SQLITE_INTERRUPT: kind = Kind::Interrupted; break;
        default: break;
        }
    }
    SqlError e(message, kind, std::to_string(code));
    // Only unique violations carry column names, parsed from the engine's message.
    if (kind == Kind::Unique) e.withColumns(uniqueColumns(message));
    return e;
}

void SqliteDb::setDeadline(std::chrono::steady_clock::time_point deadline) {
    deadline_ = deadline;
    deadlinePassed_ = false;
    cancel_ = CancelScope::current();
    // The handler runs every 2000 virtual-machine steps. Its nonzero return interrupts the
    // statement, which fails with SQLITE_INTERRUPT and so becomes Interrupted.
    sqlite3_progress_handler(db_, 2000, &SqliteDb::onProgress, this);
}

void SqliteDb::clearDeadline() {
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    deadlinePassed_ = false;
    cancel_ = {};
}

int SqliteDb::onProgress(void* self) {
    auto* db = static_cast<SqliteDb*>(self);
    // A raised cancel is checked before the clock and leaves deadlinePassed_ false, so callers can
    // tell a cancel from a timeout.
    if (db->cancel_.raised()) return 1;
    if (std::chrono::steady_clock::now() < db->deadline_) return 0;
    db->deadlinePassed_ = true;
    return 1;
}

SqliteDb::SqliteDb(const std::string& path, Mode mode, bool create) : path_(path) {
    // NOMUTEX gives the handle no locking of its own, so it must not be used from two threads at
    // once.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && mode == Mode::ReadWrite) flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
        // sqlite3_open_v2 may hand back a handle even when it fails, and that handle must still be
        // closed; closing a null handle does nothing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error("cannot open database " + path + ": " + msg, code);
    }
    // With extended codes, error() sees for example SQLITE_CONSTRAINT_UNIQUE rather than plain
    // SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, int(std::chrono::duration_cast<std::chrono::milliseconds>(kBusyTimeout).count()));
    if (mode == Mode::ReadWrite) {
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
    }
    exec("PRAGMA foreign_keys=OFF");
    jetsql::registerFunctions(db_);
    // Installed last. authorize reads clientMode() on each call, so the same handle changes rules
    // without reinstalling.
    sqlite3_set_authorizer(db_, authorize, this);
}

// Borrowed handles are not closed by the destructor, and they get no settings and no authorizer.
SqliteDb::SqliteDb(sqlite3* handle, Borrowed) : db_(handle), owned_(false) {}

SqliteDb::~SqliteDb() {
    // The destructor leaves the gate first, so queued writers can go on, and finalizes cached
    // statements before closing the handle.
    leaveGate();
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_ && owned_) sqlite3_close_v2(db_);
}

jetsql::Engine SqliteDb::engine() const { return jetsql::Engine::Sqlite; }

std::vector<std::string> SqliteDb::tableNames() {
    auto st = prepareOnce("SELECT name FROM sqlite_master WHERE type = 'table'");
    std::vector<std::string> out;
    while (st->step()) out.push_back(st->columnText(0));
    return out;
}

std::vector<DescribedColumn> SqliteDb::describeColumns() {
    auto list = prepare("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%'");
    std::vector<std::string> names;
    while (list->step()) names.push_back(list->columnText(0));
    std::vector<DescribedColumn> out;
    for (const auto& name : names) {
        auto cols = prepare("PRAGMA table_info(\"" + name + "\")");
        while (cols->step()) {
            DescribedColumn c;
            c.table = name;
            c.column = cols->columnText(1);
            c.declared = cols->columnText(2);
            out.push_back(std::move(c));
        }
    }
    return out;
}

// A plain BEGIN takes no write lock and does not enter the gate; the snapshot starts with the
// first read.
void SqliteDb::beginSnapshot() { exec("BEGIN"); }

void SqliteDb::run(EngineWork& work) { work.sqlite(*this); }

void SqliteDb::exec(std::string_view sql) {
    char* err = nullptr;
    std::string text(sql);
    t_refusal = nullptr;
    // sqlite3_exec runs every statement in the text, unlike compile, which takes only one.
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        const int code = sqlite3_extended_errcode(db_);
        // An authorizer refusal is reported through fail so it carries its reason and its Refused
        // kind.
        if (code == SQLITE_AUTH && t_refusal) fail(db_, msg);
        throw error(msg, code);
    }
}

sqlite3_stmt* SqliteDb::compile(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    t_refusal = nullptr;
    // An empty or comment-only text compiles to a null statement. Only spaces and semicolons may
    // follow the first statement, so "SELECT 1;" passes but "SELECT 1; DELETE FROM t" is refused.
    if (sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, &tail) != SQLITE_OK) fail(db_, "SQL error");
    if (!stmt) throw SqlError("empty statement");
    if (tail) {
        std::string_view rest(tail, std::size_t(sql.data() + sql.size() - tail));
        if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
            sqlite3_finalize(stmt);
            throw SqlError("only one statement is allowed per request");
        }
    }
    return stmt;
}

std::unique_ptr<DbStatement> SqliteDb::prepare(std::string_view sql) {
    // Client statements are compiled under the client rules, so they are kept apart.
    std::string key = (clientMode() ? "c:" : "t:") + std::string(sql);
    // A hit is removed from the cache, so each cached statement has one holder at a time. A second
    // prepare of the same text while the first is still in use compiles a fresh statement.
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        sqlite3_stmt* stmt = it->second;
        cache_.erase(it);
        return std::make_unique<SqliteStatement>(this, std::move(key), stmt);
    }
    sqlite3_stmt* stmt = compile(sql);
    return std::make_unique<SqliteStatement>(this, std::move(key), stmt);
}

std::unique_ptr<DbStatement> SqliteDb::prepareOnce(std::string_view sql) {
    sqlite3_stmt* stmt = compile(sql);
    auto st = std::make_unique<SqliteStatement>(this, std::string(), stmt);
    return st;
}

void SqliteDb::giveBack(std::string key, sqlite3_stmt* stmt) {
    // The cache holds at most 128 statements. They are reset and unbound before caching, and a
    // statement whose key is already cached is finalized.
    constexpr size_t kMaxCached = 128;
    if (key.empty()) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (cache_.size() >= kMaxCached || cache_.count(key)) {
        sqlite3_finalize(stmt);
        return;
    }
    cache_.emplace(std::move(key), stmt);
}

long long SqliteDb::changes() const { return sqlite3_changes64(db_); }

void SqliteDb::begin() {
    if (!gate_) {
        // keyed by the file as the engine names it (absolute); a database
        // without a file (in memory, temporary) has no one to queue with
        const char* file = sqlite3_db_filename(db_, "main");
        // A database with no file gets a plain BEGIN IMMEDIATE without queuing.
        if (!file || !*file) {
            exec("BEGIN IMMEDIATE");
            return;
        }
        gate_ = WriteGate::forFile(file);
    }
    // As long as the engine's busy handler would wait, and never past the request's deadline.
    auto until = std::chrono::steady_clock::now() + kBusyTimeout;
    // The wait is the shorter of the busy timeout and the deadline. A default time_point means no
    // deadline: with a deadline 3 s away, the wait ends after 3 s, not 10.
    const bool deadlineSet = deadline_ != std::chrono::steady_clock::time_point{};
    if (deadlineSet) until = std::min(until, deadline_);
    const CancelScope::Watch cancel = CancelScope::current();
    // A failed wait is reported as Interrupted for a cancel or a passed deadline, and otherwise as
    // a Resource lock failure.
    if (!gate_->enter(until, [&cancel] { return cancel.raised(); })) {
        if (cancel.raised()) throw SqlError("interrupted", SqlError::Kind::Interrupted);
        if (deadlineSet && std::chrono::steady_clock::now() >= deadline_) {
            deadlinePassed_ = true;
            throw SqlError("interrupted", SqlError::Kind::Interrupted);
        }
        throw SqlError("database is locked", SqlError::Kind::Resource);
    }
    // Set before BEGIN so that the catch below can leave the gate again.
    inGate_ = true;
    try {
        exec("BEGIN IMMEDIATE");
    } catch (...) {
        leaveGate();
        throw;
    }
}

void SqliteDb::commit() {
    exec("COMMIT");  // when it fails the transaction stays open until the rollback
    // Reached only after COMMIT succeeds, so a failed commit keeps the gate until rollback().
    leaveGate();
}

void SqliteDb::rollback() {
    // The gate is left whether ROLLBACK succeeds or throws.
    try {
        exec("ROLLBACK");
    } catch (...) {
        leaveGate();
        throw;
    }
    leaveGate();
}

void SqliteDb::leaveGate() {
    // inGate_ makes a second call do nothing, so commit, rollback and the destructor can all call
    // it.
    if (!inGate_) return;
    inGate_ = false;
    gate_->leave();
}

}  // namespace server
