#pragma once
// Thin RAII wrappers over the SQLite C API used by the server.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqlError : public std::runtime_error {
public:
    // code: the engine's (extended) result code; 0 when the error is our own.
    explicit SqlError(const std::string& message, int code = 0, bool structureRefused = false)
        : std::runtime_error(message), code_(code), structureRefused_(structureRefused) {}
    int code() const { return code_; }
    // The server ran short of something (file handles, memory, disk, the
    // write lock): the request was sound and may succeed later.
    bool isResourceFailure() const;
    // The statement was refused because it changes the database's structure.
    bool structureRefused() const { return structureRefused_; }

private:
    int code_;
    bool structureRefused_ = false;
};

class Statement;

// The request this thread serves and its session's cancel mark: statements
// run under a Deadline on this thread stop once the client's cancel call
// covers the request's number, or once the client has hung up.
class CancelScope {
public:
    struct Watch {
        const std::atomic<std::uint64_t>* upTo = nullptr;  // the session's cancel mark
        std::uint64_t call = 0;                             // this request's number (0: never cancelled)
        const std::atomic<bool>* gone = nullptr;            // the client hung up
        bool raised() const {
            return (gone && gone->load(std::memory_order_relaxed)) ||
                   (upTo && call > 0 && upTo->load(std::memory_order_relaxed) >= call);
        }
    };
    explicit CancelScope(Watch watch);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;
    static Watch current();

private:
    Watch previous_;
};

class SqliteDb {
public:
    enum class Mode { ReadWrite, ReadOnly };
    // Opens (creating when allowed) a database and applies the house settings:
    // WAL, full synchronous commits, busy timeout, foreign functions.
    SqliteDb(const std::string& path, Mode mode = Mode::ReadWrite, bool create = false);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    void exec(std::string_view sql);
    // Prepared statements are kept per connection and reused by SQL text.
    Statement prepare(std::string_view sql);
    int changes() const;
    std::string errorMessage() const;

    // While on, statements run for a client: they read AppUser.uPassword as
    // null, may not change it, and may not create, alter or drop anything but
    // the report work tables ("rpt_..."), nor attach other databases.
    void setClientMode(bool on) { clientMode_ = on; }
    bool clientMode() const { return clientMode_; }
    // Statements running past the deadline are interrupted (they fail with
    // SQLITE_INTERRUPT); clearDeadline() lifts it.
    // A request's cancel flag (see CancelScope) stops them as well.
    void setDeadline(std::chrono::steady_clock::time_point deadline);
    void clearDeadline();
    bool deadlinePassed() const { return deadlinePassed_; }

private:
    friend class Statement;
    void giveBack(std::string sql, sqlite3_stmt* stmt);

    static int onProgress(void* self);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::chrono::steady_clock::time_point deadline_{};
    bool deadlinePassed_ = false;
    CancelScope::Watch cancel_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    bool clientMode_ = false;
};

// Client mode for the scope of one request.
class ClientModeScope {
public:
    explicit ClientModeScope(SqliteDb& db) : db_(db), was_(db.clientMode()) { db_.setClientMode(true); }
    ~ClientModeScope() { db_.setClientMode(was_); }
    ClientModeScope(const ClientModeScope&) = delete;
    ClientModeScope& operator=(const ClientModeScope&) = delete;

private:
    SqliteDb& db_;
    bool was_;
};

class Statement {
public:
    // An uncached statement.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    sqlite3_stmt* handle() const { return stmt_; }
    // Steps once: true while a row is available.
    bool step();
    void reset();

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, long long value);
    Statement& bindDouble(int index, double value);
    Statement& bindNull(int index);
    Statement& bindBlob(int index, const void* data, int size);

    int columnCount() const;
    long long columnInt(int i) const;
    std::string columnText(int i) const;
    bool columnIsNull(int i) const;

private:
    friend class SqliteDb;
    Statement(SqliteDb* owner, std::string sql, sqlite3_stmt* stmt);

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    SqliteDb* owner_ = nullptr;  // set when the statement goes back to its connection's cache
    std::string sql_;
};

// A deadline for the statements run while it lives.
class Deadline {
public:
    Deadline(SqliteDb& db, std::chrono::milliseconds budget) : db_(db) {
        db_.setDeadline(std::chrono::steady_clock::now() + budget);
    }
    ~Deadline() { db_.clearDeadline(); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    SqliteDb& db_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left without commit().
class WriteTransaction {
public:
    explicit WriteTransaction(SqliteDb& db);
    ~WriteTransaction();
    void commit();

private:
    SqliteDb& db_;
    bool open_ = false;
};

}  // namespace server
