#pragma once
// The PostgreSQL side of DbConnection (libpq): one connection whose
// search_path starts with the account set's schema. Statements the server
// writes itself keep their "?" parameters (turned into $1, $2, ... here);
// a kept statement is prepared on the connection when its text comes a
// second time (most client statements carry their values in the text and
// come once: they run unprepared, in one trip).
//
// Deadlines and the client's cancel are watched while a statement runs: the
// connection waits on its socket in short slices and sends PostgreSQL a
// cancel request when either comes, so the statement fails with
// SqlError::Kind::Interrupted as it does on SQLite.
//
// Client mode: PostgreSQL has no authorizer. Each account schema S has a
// companion schema "S$client" holding a view of AppUser whose password
// column is always null and cannot be written (prepareClientView()); in
// client mode the search_path is "S$client", S, public, so every statement
// of a client, whatever its form, sees that view instead of the table.
// Structure changes are checked by the server before they run (the
// translator's statement kind and target: only rpt_ work tables).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CancelScope.h"
#include "DbConnection.h"
#include "DeclaredNames.h"

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace server {

class PgDb final : public DbConnection {
public:
    // Connects (UTF-8, the server's time zone) and sets the search_path to
    // the schema, then "public". Throws SqlError (Kind::Resource when the
    // server cannot be reached). `names` gives the key's columns of a
    // unique-key failure their declared case (null: as PostgreSQL folds them).
    PgDb(const std::string& conninfo, const std::string& schema, std::shared_ptr<const DeclaredNames> names = nullptr);
    ~PgDb() override;

    pg_conn* handle() const { return conn_; }
    const std::string& schema() const { return schema_; }
    // The companion schema of client mode: "<schema>$client".
    static std::string clientSchema(const std::string& schema);
    // Makes (or renews) the client mode's view of AppUser; nothing when the
    // schema has no AppUser table. Idempotent, safe with other servers.
    void prepareClientView();

    jetsql::Engine engine() const override;
    void exec(std::string_view sql) override;
    std::unique_ptr<DbStatement> prepare(std::string_view sql) override;
    std::unique_ptr<DbStatement> prepareOnce(std::string_view sql) override;
    std::unique_ptr<DbStatement> prepareCursor(std::string_view sql) override;
    std::unique_ptr<DbStatement> prepareForRows(std::string_view sql) override;
    long long changes() const override { return changes_; }

    void begin() override;
    void commit() override;
    void rollback() override;

    std::vector<std::string> tableNames() override;
    std::vector<DescribedColumn> describeColumns() override;
    bool foldsIdentifiers() const override { return true; }
    void beginSnapshot() override;
    void lockForTransaction(std::string_view key) override;
    void lockSetForTransaction(std::string_view name) override;
    void prepareClientMode() override { prepareClientView(); }
    void run(EngineWork& work) override;

    void setDeadline(std::chrono::steady_clock::time_point deadline) override;
    void clearDeadline() override;
    bool deadlinePassed() const override { return deadlinePassed_; }
    bool broken() const override;

    // For PgStatement.
    struct Result;
    struct TableNames {
        std::string table;
        std::vector<std::string> columns;  // by attribute number - 1
    };
    // Sends a statement and waits for its result within the deadline.
    // params: values (nullptr for null), lengths and formats (1: binary).
    Result run(const std::string& sql, const std::string& preparedName, int nParams, const char* const* values,
               const int* lengths, const int* formats);
    // Statements without parameters sent as one message (one trip); the last one's result.
    Result runScript(const std::string& sql);
    const TableNames* tableNames(unsigned oid);
    std::string nextCursorName();
    // Ends the connection's transaction without waiting for PostgreSQL's
    // answer (a read-only cursor's, whose rows are all read): the answer is
    // taken before the connection's next statement is sent, so the ROLLBACK
    // costs no trip of its own.
    void rollbackUnanswered();
    // Whether a transaction is open (after taking any outstanding answer).
    bool inTransaction();

private:
    void send(int sent, const char* what);
    Result wait();
    // Takes the answer of an unanswered ROLLBACK, if one is outstanding.
    void settle();
    void applySearchPath();
    std::string searchPath(bool client) const;
    SqlError error(pg_result* result) const;
    Result simple(const std::string& sql);

    pg_conn* conn_ = nullptr;
    pg_cancel* cancel_ = nullptr;
    std::string schema_;
    std::shared_ptr<const DeclaredNames> names_;
    std::unordered_map<std::string, std::string> prepared_;  // "?" text -> statement name
    std::unordered_set<std::string> seenOnce_;               // texts run once, unprepared
    std::unordered_map<unsigned, TableNames> tables_;
    unsigned long nextName_ = 0;
    long long changes_ = 0;
    enum class Path { Unknown, Server, Client } applied_ = Path::Unknown;
    bool appliedInTransaction_ = false;
    bool unanswered_ = false;  // a ROLLBACK sent, its answer not yet taken
    bool hasDeadline_ = false;
    bool deadlinePassed_ = false;
    std::chrono::steady_clock::time_point deadline_{};
    CancelScope::Watch watch_;
};

// A result of libpq, cleared when it ends.
struct PgDb::Result {
    pg_result* r = nullptr;
    Result() = default;
    explicit Result(pg_result* res) : r(res) {}
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept;
    ~Result();
};

// "?" parameters outside quotes become $1, $2, ...; n gets their count.
// A statement numbered already ($1 ... $n, as translations are) keeps its
// numbers, and n is the highest.
std::string numberParameters(std::string_view sql, int& n);

}  // namespace server
