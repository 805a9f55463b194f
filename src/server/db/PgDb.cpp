/*
 * Runs DbConnection's operations over one libpq connection. Every statement first takes the answer
 * of any ROLLBACK sent without waiting (settle()), then switches the search_path between its
 * server and client forms only when the wanted one differs from the one last set (applied_,
 * appliedInTransaction_). It then sends the statement asynchronously, and wait() polls the socket
 * in short slices so a deadline or a client cancel can send PostgreSQL a cancel request. prepare()
 * keys statements by their "?" text: a text's first run goes unnamed, its second prepares it under
 * a name. error() turns SQLSTATE codes into SqlError kinds.
 */
#include "PgDb.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "PgStatement.h"
#include "jetsql/Translator.h"

namespace server {

namespace {

// Installed as the notice processor, so notices are dropped instead of reaching libpq's default,
// which prints them to stderr.
void ignoreNotice(void*, const char*) {}

// Quotes an identifier, doubling embedded double quotes: a"b becomes "a""b". The name keeps its
// case and stays one identifier.
std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Quotes a string literal, doubling embedded single quotes: O'Neil becomes 'O''Neil'.
std::string quoteText(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + '\'';
}

// A case-insensitive prefix test after leading blanks; only sql is upper-cased, so word must be
// given in upper case. For example, "  insert 0 1" matches "INSERT".
bool startsWithWord(std::string_view sql, std::string_view word) {
    while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n' || sql.front() == '\t' || sql.front() == '\r'))
        sql.remove_prefix(1);
    if (sql.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(sql[i])) != word[i]) return false;
    return true;
}

// A column's type in the words SQLite's declarations use (the account-set
// tables' own come from their definitions: see SchemaCache). Text has no
// size here; a plain varchar is a date (texts are citext).
std::string declaredOfPostgres(const std::string& type) {
    // The length of "character varying" is 17, so "character varying(40)" yields "VARCHAR" +
    // "(40)" = "VARCHAR(40)".
    if (type == "bigint" || type == "integer") return "INTEGER";
    if (type == "smallint") return "SMALLINT";
    if (type == "double precision" || type == "real" || type == "numeric") return "DOUBLE";
    if (type == "bytea") return "BLOB";
    if (type == "character varying") return "DATETIME";
    if (type.starts_with("character varying(")) return "VARCHAR" + type.substr(17);
    return "TEXT";
}

// "Key (bh, ck)=(1, 2) already exists." -> ["bh", "ck"].
std::vector<std::string> keyColumns(const char* detail) {
    // A null detail, or one without "Key (" followed by ")=(", yields no columns.
    std::vector<std::string> out;
    if (!detail) return out;
    std::string_view d(detail);
    const auto open = d.find("Key (");
    if (open == std::string_view::npos) return out;
    const auto close = d.find(")=(", open);
    if (close == std::string_view::npos) return out;
    // The 5 skips "Key (". For the example above, list is "bh, ck", which is split at each ", ".
    std::string_view list = d.substr(open + 5, close - open - 5);
    while (!list.empty()) {
        const auto comma = list.find(", ");
        std::string_view part = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
        // Quoted names, which PostgreSQL reports for mixed-case columns, lose their quotes:
        // "\"Bh\"" becomes "Bh".
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"') part = part.substr(1, part.size() - 2);
        out.emplace_back(part);
    }
    return out;
}

}  // namespace

// The result already held is cleared before it is replaced. The self-move check keeps a result
// from being cleared and then kept.
PgDb::Result& PgDb::Result::operator=(Result&& o) noexcept {
    if (this != &o) {
        PQclear(r);
        r = o.r;
        o.r = nullptr;
    }
    return *this;
}

// PQclear does nothing on null, so a moved-from or empty Result ends without effect.
PgDb::Result::~Result() { PQclear(r); }

// For example, "SELECT ? WHERE a = '?' AND b = ?" becomes "SELECT $1 WHERE a = '?' AND b = $2",
// with n = 2. For 'it''s', the second quote closes the literal and the third reopens it, so the
// text stays quoted throughout.
std::string numberParameters(std::string_view sql, int& n) {
    n = 0;
    std::string out;
    out.reserve(sql.size() + 8);
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;  // a doubled quote closes and opens again
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$';
            // The count continues from the highest $n seen so far, so "$2 = ?" yields "$2 = $3"
            // and n = 3.
            out += std::to_string(++n);
        } else if (c == '$' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            // numbered already (a translated statement's parameters)
            int number = 0;
            out += c;
            // The cap keeps number from overflowing an int. Any further digits are still copied,
            // one at a time, by the last branch.
            while (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9' && number < 100000) {
                number = number * 10 + (sql[++i] - '0');
                out += sql[i];
            }
            n = std::max(n, number);
        } else {
            out += c;
        }
    }
    return out;
}

// "acct_001" gives "acct_001$client". Callers quote the result, because "$" is not accepted
// everywhere in a name.
std::string PgDb::clientSchema(const std::string& schema) { return schema + "$client"; }

PgDb::PgDb(const std::string& conninfo, const std::string& schema, std::shared_ptr<const DeclaredNames> names)
    : schema_(schema), names_(std::move(names)) {
    // The session speaks UTF-8 and tells dates in the server's own time zone,
    // as the SQLite side does.
    const char* keys[] = {"dbname", "client_encoding", "application_name", nullptr};
    const char* values[] = {conninfo.c_str(), "UTF8", "shopdesk-server", nullptr};
    // With expand_dbname set to 1, the dbname value is read as a whole libpq connection string, so
    // conninfo may name a host, a user and other settings.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // A null handle means libpq could not allocate one. PQfinish accepts null.
        const std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw SqlError("cannot connect to PostgreSQL: " + msg, SqlError::Kind::Resource, "08001");
    }
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    // Built once, so wait() can send a cancel request for the running statement without a new
    // connection.
    cancel_ = PQgetCancel(conn_);
    // A throwing constructor runs no destructor, so the cancel object and the connection are freed
    // here before the error passes on.
    try {
        simple("SET search_path TO " + searchPath(false));
    } catch (...) {
        PQfreeCancel(cancel_);
        PQfinish(conn_);
        throw;
    }
    // Recorded so that the first statement in server mode sends no second SET.
    applied_ = Path::Server;
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    try {
        if (!zone.isEmpty()) simple("SET TIME ZONE " + quoteText(zone.toStdString()));
    } catch (const SqlError&) {
        // A zone PostgreSQL does not know: the database's own stays.
    }
}

PgDb::~PgDb() {
    if (cancel_) PQfreeCancel(cancel_);
    if (conn_) PQfinish(conn_);
}

jetsql::Engine PgDb::engine() const { return jetsql::Engine::Postgres; }

std::vector<std::string> PgDb::tableNames() {
    auto st = prepareOnce("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()");
    std::vector<std::string> out;
    while (st->step()) out.push_back(st->columnText(0));
    return out;
}

// The tables of the schema first on the search_path, names in lower case.
std::vector<DescribedColumn> PgDb::describeColumns() {
    auto cols = prepare(
        "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), col_description(c.oid, a.attnum), "
        "obj_description(c.oid, 'pg_class') "
        "FROM pg_attribute a "
        "JOIN pg_class c ON c.oid = a.attrelid WHERE c.relnamespace = current_schema()::regnamespace "
        "AND c.relkind IN ('r', 'v', 'p') AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum");
    std::vector<DescribedColumn> out;
    while (cols->step()) {
        DescribedColumn c;
        c.table = cols->columnText(0);
        c.column = cols->columnText(1);
        c.declared = declaredOfPostgres(cols->columnText(2));
        if (!cols->columnIsNull(3)) c.comment = cols->columnText(3);
        if (!cols->columnIsNull(4)) c.tableComment = cols->columnText(4);
        out.push_back(std::move(c));
    }
    return out;
}

// Every statement of the transaction sees the data as of its first query, and writes are refused.
void PgDb::beginSnapshot() { exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); }

void PgDb::lockForTransaction(std::string_view key) {
    // A transaction-scoped advisory lock: it waits for any other holder of the same hash and is
    // released at COMMIT or ROLLBACK.
    auto lock = prepare("SELECT pg_advisory_xact_lock(hashtext(?))");
    lock->bind(1, key);
    lock->step();
}

void PgDb::lockSetForTransaction(std::string_view name) {
    // The current schema prefixes the name, so the same name in two account sets takes different
    // locks. The cast gives the parameter a text type for the concatenation.
    auto lock = prepare("SELECT pg_advisory_xact_lock(hashtext(current_schema() || '.' || CAST(? AS text)))");
    lock->bind(1, name);
    lock->step();
}

// Hands the work its PostgreSQL-specific entry point with this connection.
void PgDb::run(EngineWork& work) { work.postgres(*this); }

std::string PgDb::searchPath(bool client) const {
    // For schema acct_001 in client mode: "acct_001$client", "acct_001", public.
    return (client ? quoteName(clientSchema(schema_)) + ", " : std::string()) + quoteName(schema_) + ", public";
}

// Uses simple() and schema-qualified names throughout, so the statements do not depend on the
// search_path currently set.
void PgDb::prepareClientView() {
    // The columns of AppUser in their order, the password read as null.
    Result cols = simple(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
        "JOIN pg_class c ON c.oid = a.attrelid WHERE c.relnamespace = " +
        quoteText(quoteName(schema_)) +
        "::regnamespace AND c.relname = 'appuser' AND c.relkind = 'r' "
        "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    // No appuser table in the schema means there is no view to make. Unquoted AppUser is folded to
    // appuser, hence the lower-case name.
    if (PQntuples(cols.r) == 0) return;
    // Made already (by this server or another) for these columns: left alone,
    // as renewing it would wait for every transaction that reads it.
    Result made = simple(
        "SELECT count(*) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "WHERE c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = " +
        quoteText(clientSchema(schema_)) +
        ") AND c.relname = 'appuser' AND c.relkind = 'v' "
        "AND a.attnum > 0 AND NOT a.attisdropped");
    // A missing companion schema makes the subquery null and the count 0, so the view is made. An
    // equal column count is taken to mean the view is current.
    if (std::atoi(PQgetvalue(made.r, 0, 0)) == PQntuples(cols.r)) return;
    std::string select;
    for (int i = 0; i < PQntuples(cols.r); ++i) {
        const std::string name = PQgetvalue(cols.r, i, 0);
        if (!select.empty()) select += ", ";
        // A typed NULL keeps the view column's type equal to the table's. Because this column is
        // an expression, PostgreSQL refuses writes to it with 0A000, which error() reports as
        // Refused.
        if (name == "upassword")
            select += "NULL::" + std::string(PQgetvalue(cols.r, i, 1)) + " AS \"upassword\"";
        else
            select += quoteName(name);
    }
    const std::string view = quoteName(clientSchema(schema_)) + ".\"appuser\"";
    const std::string body = "SELECT " + select + " FROM " + quoteName(schema_) + ".\"appuser\"";
    // Several servers may open the set at once: one makes the view at a time.
    simple("BEGIN; SELECT pg_advisory_xact_lock(hashtext(" + quoteText(clientSchema(schema_)) + ")); " +
           "CREATE SCHEMA IF NOT EXISTS " + quoteName(clientSchema(schema_)) + "; DROP VIEW IF EXISTS " + view +
           "; CREATE VIEW " + view + " AS " + body + "; COMMIT");
}

void PgDb::applySearchPath() {
    // Settling first makes the transaction status below reflect the outstanding ROLLBACK.
    settle();
    const Path wanted = clientMode() ? Path::Client : Path::Server;
    if (applied_ == wanted) return;
    // A SET made inside a transaction is undone by its ROLLBACK, so this is recorded for exec(),
    // commit() and rollbackUnanswered().
    const bool inTransaction = PQtransactionStatus(conn_) != PQTRANS_IDLE;
    simple("SET search_path TO " + searchPath(wanted == Path::Client));
    applied_ = wanted;
    appliedInTransaction_ = inTransaction;
}

void PgDb::send(int sent, const char* what) {
    // libpq's send functions return 0 on failure. The failure is reported as a lost connection
    // (08006) of kind Resource.
    if (!sent) throw SqlError(std::string(what) + ": " + PQerrorMessage(conn_), SqlError::Kind::Resource, "08006");
}

PgDb::Result PgDb::wait() {
    using Clock = std::chrono::steady_clock;
    bool cancelled = false;
    // Without a deadline, poll waits without a timeout until the socket is readable.
    const bool watching = hasDeadline_;
    // Every result of the message is waited for within the deadline: a
    // message of several statements may send the first results early (a
    // notice flushes them), and PQgetResult would then block on the rest.
    auto awaitResult = [&] {
        while (PQisBusy(conn_)) {
            int timeout = -1;
            if (watching && !cancelled) {
                const auto now = Clock::now();
                const bool late = now >= deadline_;
                if (late || watch_.raised()) {
                    // deadlinePassed_ is set only when time ran out, not when the client's cancel
                    // was raised, so callers can tell the two apart.
                    if (late && !watch_.raised()) deadlinePassed_ = true;
                    char why[256];
                    PQcancel(cancel_, why, sizeof why);
                    // After one cancel request, the loop waits without a timeout for PostgreSQL's
                    // answer, which normally arrives as error 57014.
                    cancelled = true;
                } else {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now).count();
                    // The poll slice is the time left plus 1 ms, clamped to 1–50 ms. With 120 ms
                    // left it is 50 ms; with 3 ms left it is 4 ms.
                    timeout = int(std::clamp<long long>(left + 1, 1, 50));
                }
            }
            pollfd p{PQsocket(conn_), POLLIN, 0};
            // An interrupted poll (EINTR) simply goes around the loop again.
            if (poll(&p, 1, timeout) < 0 && errno != EINTR)
                throw SqlError("waiting for PostgreSQL failed", SqlError::Kind::Resource, "08006");
            if (!PQconsumeInput(conn_))
                throw SqlError(std::string("the connection to PostgreSQL was lost: ") + PQerrorMessage(conn_),
                               SqlError::Kind::Resource, "08006");
        }
    };
    Result last, failed;
    // Results are read until PQgetResult gives null, so the connection is idle again even when an
    // error is thrown.
    for (;;) {
        awaitResult();
        pg_result* r = PQgetResult(conn_);
        if (!r) break;
        if (PQresultStatus(r) == PGRES_FATAL_ERROR || PQresultStatus(r) == PGRES_BAD_RESPONSE ||
            PQresultStatus(r) == PGRES_NONFATAL_ERROR) {
            // Only the first error result is kept for the message; later ones, such as those after
            // a failed statement, are cleared.
            if (!failed.r)
                failed = Result(r);
            else
                PQclear(r);
        } else {
            last = Result(r);
        }
    }
    if (failed.r) throw error(failed.r);
    if (!last.r)
        throw SqlError(std::string("PostgreSQL gave no answer: ") + PQerrorMessage(conn_), SqlError::Kind::Resource,
                       "08006");
    // The last successful result of the message is returned, e.g. the final SELECT of a script.
    return last;
}

// Applies no search_path, so it suits statements that set the path themselves or do not depend on
// it.
PgDb::Result PgDb::simple(const std::string& sql) {
    settle();
    send(PQsendQuery(conn_, sql.c_str()), "cannot send the statement");
    return wait();
}

PgDb::Result PgDb::run(const std::string& sql, const std::string& preparedName, int nParams, const char* const* values,
                       const int* lengths, const int* formats) {
    settle();
    applySearchPath();
    // A named statement runs by name. Otherwise the text and parameters go unnamed in one trip,
    // with their types inferred by the server.
    if (!preparedName.empty()) {
        if (PQsendQueryPrepared(conn_, preparedName.c_str(), nParams, values, lengths, formats, 0) == 0)
            send(0, "cannot send the statement");
    } else {
        send(PQsendQueryParams(conn_, sql.c_str(), nParams, nullptr, values, lengths, formats, 0),
             "cannot send the statement");
    }
    Result r = wait();
    const char* status = PQcmdStatus(r.r);
    if (startsWithWord(status, "INSERT") || startsWithWord(status, "UPDATE") || startsWithWord(status, "DELETE") ||
        startsWithWord(status, "MERGE")) {
        const char* n = PQcmdTuples(r.r);
        // "UPDATE 3" gives 3, and "INSERT 0 5" gives 5 through PQcmdTuples. Other statements leave
        // changes_ as it was.
        changes_ = n && *n ? std::atoll(n) : 0;
    }
    return r;
}

PgDb::Result PgDb::runScript(const std::string& sql) {
    settle();
    const Path wanted = clientMode() ? Path::Client : Path::Server;
    if (applied_ == wanted) return simple(sql);
    // The search_path goes in the same message as the script (one trip).
    // Outside a transaction it is committed first: a BEGIN later in the
    // message would take it into its transaction, and a rollback undo it.
    const bool inTransaction = PQtransactionStatus(conn_) != PQTRANS_IDLE;
    // If the message fails, Unknown makes the next statement set the path again.
    applied_ = Path::Unknown;  // until the message has run
    Result r = simple("SET search_path TO " + searchPath(wanted == Path::Client) +
                      (inTransaction ? "; " : "; COMMIT; ") + sql);
    applied_ = wanted;
    // This records the status before the script, so a BEGIN inside the script does not count as a
    // SET within a transaction.
    appliedInTransaction_ = inTransaction;
    return r;
}

void PgDb::exec(std::string_view sql) {
    applySearchPath();
    // Tested before running, since the path applied in the rolled-back transaction is lost whether
    // the ROLLBACK succeeds or throws.
    const bool rollingBack = startsWithWord(sql, "ROLLBACK");
    try {
        simple(std::string(sql));
    } catch (...) {
        if (rollingBack && appliedInTransaction_) applied_ = Path::Unknown;
        throw;
    }
    // A search_path set inside the transaction is undone with it.
    if (rollingBack && appliedInTransaction_) applied_ = Path::Unknown;
}

namespace {
// Bounds both the named-statement map and the set of texts seen once.
constexpr std::size_t kMaxPrepared = 256;
}  // namespace

// Trace for a text T: its first call adds T to seenOnce_ and returns an unnamed statement. The
// second call finds T already there, drops it from the set and prepares it as "s<n>". Later calls
// reuse that name. The key is the text as given, before numbering.
std::unique_ptr<DbStatement> PgDb::prepare(std::string_view sql) {
    const std::string key(sql);
    int n = 0;
    std::string text = numberParameters(sql, n);
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        // Emptying the full set means texts seen once are counted anew, so they run unnamed once
        // more.
        if (seenOnce_.size() >= kMaxPrepared) seenOnce_.clear();
        if (seenOnce_.insert(key).second)
            return std::make_unique<PgStatement>(*this, std::move(text), std::string(), n, PgStatement::Mode::Whole);
        seenOnce_.erase(key);
        if (prepared_.size() >= kMaxPrepared) {
            // Named statements are dropped all together before the map is cleared, so no cached
            // name outlives its server-side statement.
            simple("DEALLOCATE ALL");
            prepared_.clear();
        }
        // The statement is prepared under the same search_path it will run under.
        applySearchPath();
        // The counter is shared with nextCursorName(), so statement names (s…) and cursor names
        // (c…) never repeat on this connection.
        const std::string name = "s" + std::to_string(++nextName_);
        send(PQsendPrepare(conn_, name.c_str(), text.c_str(), 0, nullptr), "cannot prepare the statement");
        wait();
        it = prepared_.emplace(key, name).first;
    }
    return std::make_unique<PgStatement>(*this, std::move(text), it->second, n, PgStatement::Mode::Whole);
}

std::unique_ptr<DbStatement> PgDb::prepareForRows(std::string_view sql) {
    // A text counted as seen before is prepared under a name at once.
    const std::string key(sql);
    if (prepared_.find(key) == prepared_.end()) {
        // The +1 leaves room for the insert below, so prepare() finds the text already seen and
        // prepares it on its first call.
        if (seenOnce_.size() + 1 >= kMaxPrepared) seenOnce_.clear();
        seenOnce_.insert(key);
    }
    return prepare(sql);
}

// Never counted or cached, so the text always runs unnamed.
std::unique_ptr<DbStatement> PgDb::prepareOnce(std::string_view sql) {
    int n = 0;
    std::string text = numberParameters(sql, n);
    return std::make_unique<PgStatement>(*this, std::move(text), std::string(), n, PgStatement::Mode::Whole);
}

std::unique_ptr<DbStatement> PgDb::prepareCursor(std::string_view sql) {
    int n = 0;
    std::string text = numberParameters(sql, n);
    return std::make_unique<PgStatement>(*this, std::move(text), std::string(), n, PgStatement::Mode::Cursor);
}

// Through runScript, so a pending switch of the search_path goes in the same message as BEGIN.
void PgDb::begin() { runScript("BEGIN"); }

void PgDb::commit() {
    Result r = simple("COMMIT");
    // A transaction that failed earlier ends in a rollback, reported without an error.
    if (startsWithWord(PQcmdStatus(r.r), "ROLLBACK")) {
        if (appliedInTransaction_) applied_ = Path::Unknown;
        throw SqlError("the transaction had failed and was rolled back", SqlError::Kind::Other, "25P02");
    }
    // A path set inside the transaction now survives it.
    appliedInTransaction_ = false;
}

void PgDb::rollback() {
    exec("ROLLBACK");
    appliedInTransaction_ = false;
}

void PgDb::setDeadline(std::chrono::steady_clock::time_point deadline) {
    deadline_ = deadline;
    hasDeadline_ = true;
    deadlinePassed_ = false;
    // Captures the cancel scope current on this thread. wait() checks it while a statement runs.
    watch_ = CancelScope::current();
}

void PgDb::clearDeadline() {
    hasDeadline_ = false;
    deadlinePassed_ = false;
    // Clears the watched scope so a later statement is not cancelled by it.
    watch_ = {};
}

bool PgDb::broken() const {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return true;
    // An unanswered ROLLBACK keeps the connection busy until its answer is taken.
    return !unanswered_ && PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

std::string PgDb::nextCursorName() { return "c" + std::to_string(++nextName_); }

void PgDb::rollbackUnanswered() {
    // Only one ROLLBACK can be outstanding, so an earlier one is answered first.
    settle();
    send(PQsendQuery(conn_, "ROLLBACK"), "cannot send the statement");
    unanswered_ = true;
    // A search_path set inside the transaction is undone with it.
    if (appliedInTransaction_) applied_ = Path::Unknown;
    appliedInTransaction_ = false;
}

void PgDb::settle() {
    if (!unanswered_) return;
    // The flag is cleared before waiting, so a wait() that throws is not attempted again.
    unanswered_ = false;
    wait();
}

bool PgDb::inTransaction() {
    settle();
    return PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

// Kept per oid for the life of the connection. An oid with no rows returns null and is not cached,
// so it is asked for again next time.
const PgDb::TableNames* PgDb::tableNames(unsigned oid) {
    auto it = tables_.find(oid);
    if (it != tables_.end()) return &it->second;
    const std::string id = std::to_string(oid);
    const char* values[] = {id.c_str()};
    settle();
    send(PQsendQueryParams(
             conn_,
             "SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
             "WHERE c.oid = $1::oid AND a.attnum > 0 ORDER BY a.attnum",
             1, nullptr, values, nullptr, nullptr, 0),
         "cannot read the catalog");
    Result r = wait();
    if (PQntuples(r.r) == 0) return nullptr;
    TableNames names;
    names.table = PQgetvalue(r.r, 0, 0);
    for (int i = 0; i < PQntuples(r.r); ++i) {
        const auto attnum = std::size_t(std::atoi(PQgetvalue(r.r, i, 1)));
        // The vector grows to the highest attribute number seen: attnum 3 resizes it to 3 and
        // fills index 2. Any missing number stays an empty string.
        if (names.columns.size() < attnum) names.columns.resize(attnum);
        names.columns[attnum - 1] = PQgetvalue(r.r, i, 2);
    }
    return &tables_.emplace(oid, std::move(names)).first->second;
}

SqlError PgDb::error(pg_result* result) const {
    using Kind = SqlError::Kind;
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const std::string code = state ? state : "";
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    std::string message = "SQL error: " + std::string(primary ? primary : PQresultErrorMessage(result));
    Kind kind = Kind::Other;
    // Maps SQLSTATE to kind: 23505 → Unique, 23503 → ForeignKey, 23514 → Check, 22001 and class 54
    // → TooBig, 57014 (cancelled, also after a deadline) → Interrupted, and 42501 → Refused.
    if (code == "23505")
        kind = Kind::Unique;
    else if (code == "23503")
        kind = Kind::ForeignKey;
    else if (code == "23514")
        kind = Kind::Check;
    else if (code == "22001" || code.starts_with("54"))
        kind = Kind::TooBig;
    else if (code == "57014")
        kind = Kind::Interrupted;
    else if (code == "42501")
        kind = Kind::Refused;
    else if (code == "0A000" && message.find("of view \"appuser\"") != std::string::npos) {
        kind = Kind::Refused;
        message = "passwords are changed through the password call only";
    } else if (code.starts_with("08") || code.starts_with("53") || code.starts_with("57P") || code == "40001" ||
               code == "40P01" || code == "55P03" || code.starts_with("58"))
        kind = Kind::Resource;
    SqlError e(message, kind, code);
    if (kind == Kind::Unique) {
        const char* table = PQresultErrorField(result, PG_DIAG_TABLE_NAME);
        std::vector<std::string> columns = keyColumns(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        if (names_)
            for (auto& c : columns) c = names_->column(table ? table : "", c);
        e.withColumns(std::move(columns));
    }
    return e;
}

}  // namespace server
