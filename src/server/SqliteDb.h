#pragma once
// Thin RAII wrappers over the SQLite C API used by the server.

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqlError : public std::runtime_error {
public:
    explicit SqlError(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
    // The engine's (extended) result code; 0 when the error is our own.
    int code() const { return code_; }
    // The server ran short of something (file handles, memory, disk, the
    // write lock): the request was sound and may succeed later.
    bool isResourceFailure() const;

private:
    int code_;
};

class Statement;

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

    // Statements running past the deadline are interrupted (they fail with
    // SQLITE_INTERRUPT); clearDeadline() lifts it.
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
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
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
