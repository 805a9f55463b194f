/*
 * Wraps the server's database connection for the schema code. exec and Statement run SQL and
 * rethrow engine errors as std::runtime_error carrying the start of the SQL text. Savepoint rolls
 * back and releases unless commit() ran. hasRow and pgTrigger are one-step queries built on
 * Statement, and today formats the local date.
 */
#include "SqlExec.h"

#include <ctime>
#include <stdexcept>

#include "db/DbConnection.h"

namespace schema::detail {

namespace {

// The first 120 characters, or the whole text when it is shorter, since substr clamps the count.
std::string start(const std::string& sql) { return sql.substr(0, 120); }

}  // namespace

void exec(server::DbConnection& db, const std::string& sql) {
    try {
        db.exec(sql);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + " (in: " + start(sql) + ")");
    }
}

Statement::Statement(server::DbConnection& db, const char* sql) : sql_(sql) {
    try {
        // sql_ is set in the initializer list before this runs, so fail can quote it.
        stmt_ = db.prepareOnce(sql_);
    } catch (const std::exception& e) {
        fail(e);
    }
}

Statement::~Statement() = default;

void Statement::fail(const std::exception& e) const {
    throw std::runtime_error(std::string(e.what()) + " (in: " + start(sql_) + ")");
}

Statement& Statement::bind(int index, std::int64_t value) {
    stmt_->bind(index, static_cast<long long>(value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    stmt_->bindDouble(index, value);
    return *this;
}

Statement& Statement::bind(int index, const char* text) {
    stmt_->bind(index, std::string_view(text));
    return *this;
}

Statement& Statement::bindNull(int index) {
    stmt_->bindNull(index);
    return *this;
}

// fail is [[noreturn]], so the catch path needs no return value.
bool Statement::step() {
    try {
        return stmt_->step();
    } catch (const std::exception& e) {
        fail(e);
    }
}

// Steps until no row remains, then resets so the same statement can be bound and run again.
void Statement::run() {
    while (step()) {}
    reset();
}

void Statement::reset() { stmt_->reset(); }

std::int64_t Statement::columnInt(int index) const { return stmt_->columnInt(index); }

std::string Statement::columnText(int index) const { return stmt_->columnText(index); }

Savepoint::Savepoint(server::DbConnection& db, const char* name) : db_(db), name_(name) { db_.savepoint(name_); }

Savepoint::~Savepoint() {
    if (done_) return;
    // Undo everything since the savepoint; errors here cannot be reported.
    try {
        // Not committed: undo back to the savepoint, then release it so it does not stay open.
        db_.rollbackTo(name_);
        db_.release(name_);
    } catch (...) {}
}

void Savepoint::commit() {
    db_.release(name_);
    done_ = true;
}

bool hasRow(server::DbConnection& db, const char* sql) {
    Statement s(db, sql);
    return s.step();
}

PgTrigger pgTrigger(server::DbConnection& db, const char* table, const char* name) {
    // tgtype's lowest bit is TRIGGER_TYPE_ROW
    Statement s(db, "SELECT tgtype & 1 FROM pg_trigger WHERE tgrelid = to_regclass(?) AND tgname = ?");
    s.bind(1, table).bind(2, name);
    // No matching row means Missing; otherwise the lowest bit of tgtype picks per-row or
    // per-statement.
    if (!s.step()) return PgTrigger::Missing;
    return s.columnInt(0) ? PgTrigger::PerRow : PgTrigger::PerStatement;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    // Both fill the caller's tm rather than shared static storage; 16 bytes hold yyyy-mm-dd and
    // its terminator.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

}  // namespace schema::detail
