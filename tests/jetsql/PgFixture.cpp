/*
 * Opens PostgreSQL test databases for the engine-neutral tests. Each PgDb shares one database,
 * created once if missing, but works in a schema of its own that its destructor drops. Query
 * results come back as text in the same row format as the SQLite fixture. PgCatalog lists the
 * columns of the current schema's tables and matches names without regard to ASCII case.
 * copyRowsFrom uses such a catalog to fill tables that exist on both sides from a SQLite database,
 * inside one transaction.
 */
#include "PgFixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "jetsql/PostgresEmitter.h"

namespace jetsql::test {

namespace {

// The database is shared by every PgDb; the per-instance schema is what keeps tests apart.
constexpr const char* kTestDatabase = "shopdesk_jetsql";
// Advisory lock keys: database creation, extension set-up.
constexpr const char* kLockDatabase = "SELECT pg_advisory_lock(73501)";
// Advisory locks belong to the session, so each lock is released explicitly on the same
// connection, or when that connection closes.
constexpr const char* kUnlockDatabase = "SELECT pg_advisory_unlock(73501)";

// Drops server notices, which libpq would otherwise print to stderr, such as those raised by DROP
// SCHEMA ... CASCADE.
void ignoreNotice(void*, const char*) {}

// PQconnectdb returns an object even when it fails, so that object is freed before throwing.
PGconn* connect(const std::string& conninfo) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to PostgreSQL (" + conninfo + "): " + msg);
    }
    PQsetNoticeProcessor(c, ignoreNotice, nullptr);
    return c;
}

// Clears the result on every path, including throws; copying is deleted so a result is never
// cleared twice.
struct Result {
    PGresult* r;
    explicit Result(PGresult* res) : r(res) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

// Tuple results are accepted too, so a SELECT such as the advisory lock call passes; the error
// quotes at most 2000 characters of the SQL.
void run(PGconn* c, const std::string& sql) {
    Result res(PQexec(c, sql.c_str()));
    const auto st = PQresultStatus(res.r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string(PQresultErrorMessage(res.r)) + " in: " + sql.substr(0, 2000));
}

// Double-quotes a name, doubling inner quotes and lower-casing ASCII letters to match PostgreSQL's
// folding of unquoted names. For example, Ab"c becomes "ab""c".
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out + '"';
}

}  // namespace

// An empty value counts as unset.
const char* PgDb::conninfo() {
    const char* c = std::getenv("SHOPDESK_TEST_PG");
    return c && *c ? c : nullptr;
}

PgDb::PgDb() {
    const char* base = conninfo();
    if (!base) throw std::runtime_error("SHOPDESK_TEST_PG is not set");
    {
        // The test database sorts by pinyin; tests running at once make it once.
        PGconn* admin = connect(base);
        // On any failure the admin connection is closed, which also releases the lock if it is
        // still held.
        try {
            run(admin, kLockDatabase);
            Result r(PQexec(
                admin, (std::string("SELECT 1 FROM pg_database WHERE datname = '") + kTestDatabase + "'").c_str()));
            // The existence check and the CREATE both run under the lock, so concurrent processes
            // create the database only once.
            if (PQntuples(r.r) == 0)
                run(admin, std::string("CREATE DATABASE ") + kTestDatabase + " LOCALE_PROVIDER icu ICU_LOCALE '" +
                               kPostgresSortLocale + "' TEMPLATE template0");
            run(admin, kUnlockDatabase);
        } catch (...) {
            PQfinish(admin);
            throw;
        }
        PQfinish(admin);
    }
    conn_ = connect(std::string(base) + " dbname=" + kTestDatabase);
    static std::atomic<int> counter{0};
    // The process id plus a per-process counter keeps schema names distinct across and within
    // processes; for example, the third PgDb in process 4242 uses t_4242_3.
    schema_ = "t_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    try {
        // The own schema comes first on search_path, so unqualified tables are created and found
        // there, with public searched after it.
        run(conn_, "CREATE SCHEMA " + schema_ + "; SET search_path TO " + schema_ + ", public");
        run(conn_, kLockDatabase);
        run(conn_, postgresSetupSql());
        run(conn_, kUnlockDatabase);
    } catch (...) {
        PQfinish(conn_);
        throw;
    }
}

// Errors from the drop are ignored; CASCADE removes every table in the schema along with it.
PgDb::~PgDb() {
    if (!conn_) return;
    PGresult* r = PQexec(conn_, ("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE").c_str());
    PQclear(r);
    PQfinish(conn_);
}

void PgDb::exec(const std::string& sql) { run(conn_, sql); }

// A statement that returns no rows gives an empty string. Float and numeric values are reprinted
// with %.15g, so a numeric 2.340 becomes 2.34.
std::string PgDb::rows(const std::string& sql) {
    Result res(PQexec(conn_, sql.c_str()));
    const auto st = PQresultStatus(res.r);
    if (st == PGRES_COMMAND_OK) return {};
    if (st != PGRES_TUPLES_OK) throw std::runtime_error(std::string(PQresultErrorMessage(res.r)) + " in: " + sql);
    std::string out;
    for (int row = 0; row < PQntuples(res.r); ++row) {
        if (row) out += ';';
        for (int col = 0; col < PQnfields(res.r); ++col) {
            if (col) out += '|';
            if (PQgetisnull(res.r, row, col)) {
                out += "NULL";
                continue;
            }
            const char* v = PQgetvalue(res.r, row, col);
            switch (PQftype(res.r, col)) {
            case 700:     // float4
            case 701:     // float8
            case 1700: {  // numeric
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.15g", std::strtod(v, nullptr));
                out += buf;
                break;
            }
            // Every other type, such as dates or booleans, is passed on as PostgreSQL's own text
            // output.
            default: out += v;
            }
        }
    }
    return out;
}

void PgDb::copyRowsFrom(sqlite3* db) {
    // SQLite's own tables (the goods' full-text search table and its parts)
    // have no counterpart here: only tables both databases hold are copied.
    std::vector<std::string> tables;
    {
        // The tables are matched case-insensitively through tableColumns, and only their names are
        // kept.
        PgCatalog here(conn_);
        std::vector<std::string> columns;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (here.tableColumns(name, columns)) tables.push_back(std::move(name));
        }
        sqlite3_finalize(st);
    }
    // All inserts share one transaction, so a failed row leaves none of the copy behind.
    run(conn_, "BEGIN");
    for (const std::string& t : tables) {
        sqlite3_stmt* st = nullptr;
        // Reading in rowid order inserts rows in the order SQLite stored them.
        if (sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t + "\" ORDER BY rowid").c_str(), -1, &st, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        const int n = sqlite3_column_count(st);
        std::string insert = "INSERT INTO " + quoted(t) + " (";
        for (int i = 0; i < n; ++i) insert += (i ? ", " : "") + quoted(sqlite3_column_name(st, i));
        insert += ") VALUES (";
        // Adds one placeholder per column; with three columns the list is ($1, $2, $3).
        for (int i = 0; i < n; ++i) insert += (i ? ", $" : "$") + std::to_string(i + 1);
        insert += ')';
        std::vector<std::string> values(static_cast<std::size_t>(n));
        std::vector<const char*> params(static_cast<std::size_t>(n));
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                const auto k = std::size_t(i);
                switch (sqlite3_column_type(st, i)) {
                // continue skips the assignment at the loop's end, so a NULL stays a null pointer,
                // which libpq sends as SQL NULL.
                case SQLITE_NULL: params[k] = nullptr; continue;
                case SQLITE_FLOAT: {
                    char buf[40];
                    // 17 significant digits are enough for a double to read back to the same
                    // value.
                    std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, i));
                    values[k] = buf;
                    break;
                }
                case SQLITE_BLOB: {
                    static constexpr char kHex[] = "0123456789abcdef";
                    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
                    // Builds bytea's hex input form, two digits per byte; bytes 0x0A and 0xFF give
                    // \x0aff.
                    values[k] = "\\x";
                    for (int b = 0; b < sqlite3_column_bytes(st, i); ++b) {
                        values[k] += kHex[p[b] >> 4];
                        values[k] += kHex[p[b] & 15];
                    }
                    break;
                }
                // Integers and texts are sent as SQLite's text rendering of the value.
                default: values[k] = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                }
                params[k] = values[k].c_str();
            }
            // Every parameter goes as text with no declared type, so PostgreSQL converts each one
            // to its target column's type.
            Result r(PQexecParams(conn_, insert.c_str(), n, nullptr, params.data(), nullptr, nullptr, 0));
            if (PQresultStatus(r.r) != PGRES_COMMAND_OK) {
                const std::string msg = PQresultErrorMessage(r.r);
                sqlite3_finalize(st);
                run(conn_, "ROLLBACK");
                throw std::runtime_error(msg + " in: " + insert);
            }
        }
        sqlite3_finalize(st);
    }
    run(conn_, "COMMIT");
}

void PgCatalog::refresh() {
    // Reads ordinary tables, views and partitioned tables of the current schema, skipping system
    // and dropped columns, in column order.
    Result r(PQexec(conn_,
                    "SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
                    " WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'v', 'p')"
                    " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum"));
    // The query is checked before tables_ is cleared, so a failed refresh keeps the previous map.
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK) throw std::runtime_error(PQresultErrorMessage(r.r));
    tables_.clear();
    // The map is rebuilt from scratch, so dropped tables disappear; names are stored as PostgreSQL
    // holds them.
    for (int i = 0; i < PQntuples(r.r); ++i) tables_[PQgetvalue(r.r, i, 0)].emplace_back(PQgetvalue(r.r, i, 1));
}

bool PgCatalog::tableColumns(std::string_view table, std::vector<std::string>& columns) const {
    // Lower-cases ASCII letters so that HZB finds the stored hzb. On a miss, columns is left
    // untouched.
    std::string lower(table);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const auto it = tables_.find(lower);
    if (it == tables_.end()) return false;
    columns = it->second;
    return true;
}

}  // namespace jetsql::test
