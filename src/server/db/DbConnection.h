#pragma once
// The server's view of one connection to an account set's database, the same
// for every engine (SqliteDb, PgDb). Statements are the engine's own SQL
// (the translator writes it for the connection's engine()); parameters are
// written "?" on every engine (PgDb turns them into $1, $2, ... outside
// quotes).
//
// A connection serves one thread at a time. Open one with openDb()
// (DbLocation.h) or take a pooled one from AccountSet::acquire().

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DbStatement.h"
#include "SqlError.h"

namespace jetsql {
enum class Engine;
}

namespace server {

class PgDb;
class SqliteDb;

// One column of a table or view as the engine describes it. PostgreSQL gives
// names as it folds them (lower case) and keeps the declared name and type
// of a table the translator made in the comments ("VARCHAR(8) Name"); SQLite
// gives them as declared and has no comments.
struct DescribedColumn {
    std::string table;
    std::string tableComment;
    std::string column;
    std::string declared;  // as SQLite would declare it: "VARCHAR(20)", "INTEGER" ...
    std::string comment;
};

// Work written once for each engine (statements whose text differs, such as
// triggers or the upgrade of an older set): the connection runs the part for
// its own engine, so a further engine cannot be left out unnoticed.
class EngineWork {
public:
    virtual ~EngineWork() = default;
    virtual void sqlite(SqliteDb& db) = 0;
    virtual void postgres(PgDb& db) = 0;
};

class DbConnection {
public:
    virtual ~DbConnection() = default;
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    virtual jetsql::Engine engine() const = 0;

    // Runs statements that return no rows (several, separated by ";").
    virtual void exec(std::string_view sql) = 0;
    // One statement, kept per connection and reused by its text.
    virtual std::unique_ptr<DbStatement> prepare(std::string_view sql) = 0;
    // One statement that is not kept (e.g. one that reads passwords).
    virtual std::unique_ptr<DbStatement> prepareOnce(std::string_view sql) = 0;
    // A query whose rows are read in packets over several calls: the engine
    // may fetch them in batches instead of all at once. The statement keeps
    // the connection busy until it ends.
    virtual std::unique_ptr<DbStatement> prepareCursor(std::string_view sql) { return prepare(sql); }
    // A statement about to run for many rows of values: kept, and prepared
    // by the engine at once (not only when its text comes again).
    virtual std::unique_ptr<DbStatement> prepareForRows(std::string_view sql) { return prepare(sql); }
    // Rows written by the last INSERT, UPDATE or DELETE.
    virtual long long changes() const = 0;

    // A write transaction: on SQLite it takes the write lock at once
    // (BEGIN IMMEDIATE). Savepoints nest inside it; the names are the
    // caller's (plain identifiers).
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    void savepoint(std::string_view name);
    void release(std::string_view name);
    void rollbackTo(std::string_view name);

    // While on, statements run for a client: AppUser.uPassword reads as
    // null and cannot be written, and nothing but the report work tables
    // ("rpt_...") may be created, altered or dropped. Off when a pooled
    // connection is taken.
    virtual void setClientMode(bool on) { clientMode_ = on; }
    bool clientMode() const { return clientMode_; }

    // Statements running past the deadline, or while the thread's CancelScope
    // is raised, stop with SqlError::Kind::Interrupted; deadlinePassed() then
    // tells the deadline from the cancel. clearDeadline() lifts it.
    virtual void setDeadline(std::chrono::steady_clock::time_point deadline) = 0;
    virtual void clearDeadline() = 0;
    virtual bool deadlinePassed() const = 0;

    // The connection cannot serve further work (lost, or left inside a
    // transaction): the pool closes it instead of keeping it.
    virtual bool broken() const { return false; }

    // What the engines do differently, asked of the connection.

    // The tables of the database (its current schema on PostgreSQL).
    virtual std::vector<std::string> tableNames() = 0;
    // Every column of the database's tables and views, table by table.
    virtual std::vector<DescribedColumn> describeColumns() = 0;
    // Unquoted names are kept in lower case (PostgreSQL): a quoted name
    // written by the server must be too.
    virtual bool foldsIdentifiers() const { return false; }
    // A read-only transaction that sees one state of the database throughout
    // (ended by "ROLLBACK").
    virtual void beginSnapshot() = 0;
    // Servers sharing one database take turns: a lock by name held to the
    // end of the transaction (`key` as given, or `name` within the account
    // set's schema). An SQLite file has one writer at a time already.
    virtual void lockForTransaction(std::string_view key) { (void)key; }
    virtual void lockSetForTransaction(std::string_view name) { (void)name; }
    // Makes what client mode needs in the database (a view on PostgreSQL;
    // SQLite's rules are the connection's own). Safe with other servers.
    virtual void prepareClientMode() {}
    // Runs the part of `work` written for this connection's engine.
    virtual void run(EngineWork& work) = 0;

protected:
    DbConnection() = default;

private:
    bool clientMode_ = false;
};

// Runs `onSqlite(SqliteDb&)` or `onPostgres(PgDb&)`, as the connection's engine is.
template <typename OnSqlite, typename OnPostgres>
void runOnEngine(DbConnection& db, OnSqlite onSqlite, OnPostgres onPostgres) {
    struct Work final : EngineWork {
        OnSqlite& s;
        OnPostgres& p;
        Work(OnSqlite& a, OnPostgres& b) : s(a), p(b) {}
        void sqlite(SqliteDb& d) override { s(d); }
        void postgres(PgDb& d) override { p(d); }
    } work(onSqlite, onPostgres);
    db.run(work);
}

// Client mode for the scope of one request.
class ClientModeScope {
public:
    explicit ClientModeScope(DbConnection& db) : db_(db), was_(db.clientMode()) { db_.setClientMode(true); }
    ~ClientModeScope() { db_.setClientMode(was_); }
    ClientModeScope(const ClientModeScope&) = delete;
    ClientModeScope& operator=(const ClientModeScope&) = delete;

private:
    DbConnection& db_;
    bool was_;
};

// A deadline for the statements run while it lives.
class Deadline {
public:
    Deadline(DbConnection& db, std::chrono::milliseconds budget) : db_(db) {
        db_.setDeadline(std::chrono::steady_clock::now() + budget);
    }
    ~Deadline() { db_.clearDeadline(); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    DbConnection& db_;
};

// begin() ... commit(), rolled back when left without commit().
class WriteTransaction {
public:
    explicit WriteTransaction(DbConnection& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

private:
    DbConnection& db_;
    bool open_ = false;
};

}  // namespace server
