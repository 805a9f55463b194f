/*
 * Implements a DbStatement over libpq results. Bound parameters are held as text, or as raw bytes
 * for blobs, until the first step() sends them. In Whole mode step() runs the statement once and
 * walks the rows of that single result. In Cursor mode it declares a cursor, reads kFirstBatch
 * rows and then kLaterBatch rows per fetch, and ends the cursor as soon as a batch comes back
 * short. reset() ends any cursor and returns every parameter to NULL so the statement can be bound
 * and stepped again, while column readers decode each value's text form by its type oid,
 * unescaping bytea lazily into a per-row cache.
 */
#include "PgStatement.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace server {

namespace {

// Type oids of the built-in types the server reads.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
                   kNumeric = 1700;

constexpr int kFirstBatch = 256;  // the first packet and the read-ahead in one trip
constexpr int kLaterBatch = 1024;

// Tells whether the statement's first keyword is word, given in upper case. It skips leading
// whitespace and opening parentheses and compares without regard to case. The keyword must end at
// the end of the text or before a non-alphanumeric character, so "  (select 1)" matches SELECT but
// "SELECTED" does not.
bool firstWordIs(std::string_view sql, std::string_view word) {
    std::size_t i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\n' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '('))
        ++i;
    if (sql.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(sql[i + k])) != word[k]) return false;
    return sql.size() - i == word.size() || !std::isalnum(static_cast<unsigned char>(sql[i + word.size()]));
}

}  // namespace

PgStatement::PgStatement(PgDb& db, std::string sql, std::string preparedName, int nParams, Mode mode)
    : db_(db), sql_(std::move(sql)), preparedName_(std::move(preparedName)), mode_(mode) {
    // Every Param starts as SQL NULL, so an index that is never bound is sent as NULL.
    params_.resize(std::size_t(nParams));
}

PgStatement::~PgStatement() { endCursor(); }

// Turns the caller's 1-based index into a params_ slot and throws SqlError for zero, negative
// values or anything past nParams.
PgStatement::Param& PgStatement::param(int index) {
    if (index < 1 || std::size_t(index) > params_.size())
        throw SqlError("parameter " + std::to_string(index) + " is out of range");
    return params_[std::size_t(index - 1)];
}

DbStatement& PgStatement::bind(int index, std::string_view text) {
    Param& p = param(index);
    p.value.assign(text);
    p.null = false;
    p.binary = false;
    return *this;
}

DbStatement& PgStatement::bind(int index, long long value) {
    Param& p = param(index);
    p.value = std::to_string(value);
    p.null = false;
    p.binary = false;
    return *this;
}

DbStatement& PgStatement::bindDouble(int index, double value) {
    char buf[40];
    // %.17g gives enough significant digits for the text to parse back to the same double.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    Param& p = param(index);
    p.value = buf;
    p.null = false;
    p.binary = false;
    return *this;
}

DbStatement& PgStatement::bindNull(int index) {
    Param& p = param(index);
    p.value.clear();
    p.null = true;
    p.binary = false;
    return *this;
}

DbStatement& PgStatement::bindBlob(int index, const void* data, std::size_t size) {
    Param& p = param(index);
    p.value.assign(static_cast<const char*>(data), size);
    p.null = false;
    // Format 1 sends the bytes as they are, so they need no bytea escaping.
    p.binary = true;
    return *this;
}

void PgStatement::execute() {
    // These are the three parallel arrays for parameter passing: a null pointer marks NULL, format
    // 0 is text and format 1 is binary.
    std::vector<const char*> values(params_.size());
    std::vector<int> lengths(params_.size()), formats(params_.size());
    for (std::size_t i = 0; i < params_.size(); ++i) {
        values[i] = params_[i].null ? nullptr : params_[i].value.c_str();
        lengths[i] = int(params_[i].value.size());
        formats[i] = params_[i].binary ? 1 : 0;
    }
    const int n = int(params_.size());
    if (mode_ == Mode::Whole) {
        result_ = db_.run(sql_, preparedName_, n, values.data(), lengths.data(), formats.data());
        row_ = -1;
        return;
    }
    // A cursor lives in a transaction: its own unless the caller has one.
    const bool begin = !db_.inTransaction();
    const std::string name = db_.nextCursorName();
    const std::string declare = "DECLARE " + name + " NO SCROLL CURSOR FOR " + sql_;
    // Records whether endCursor must end the whole transaction or only CLOSE the cursor inside the
    // caller's transaction.
    ownTransaction_ = begin;
    cursor_ = name;
    if (n == 0) {
        // The transaction, the cursor and its first rows in one trip.
        result_ = db_.runScript((begin ? "BEGIN READ ONLY; " : "") + declare + "; FETCH " +
                                std::to_string(kFirstBatch) + " FROM " + name);
        row_ = -1;
        // A full batch only means more rows may exist. With exactly 256 rows more_ is true, the
        // next fetch returns 0 rows, and step() then ends the cursor.
        more_ = PQntuples(result_.r) == kFirstBatch;
        // The whole result came in the first batch (a lookup, a short
        // list): the cursor ends now, its ROLLBACK sent without waiting.
        if (!more_) endCursor();
        return;
    }
    // runScript takes no parameters, so with parameters BEGIN, DECLARE and the first FETCH go as
    // separate calls through run.
    if (begin) db_.run("BEGIN READ ONLY", {}, 0, nullptr, nullptr, nullptr);
    db_.run(declare, {}, n, values.data(), lengths.data(), formats.data());
    fetch(kFirstBatch);
    if (!more_) endCursor();
}

void PgStatement::fetch(int rows) {
    // Replaces the previous batch, so pointers from raw() into the old result are no longer valid.
    result_ = db_.run("FETCH " + std::to_string(rows) + " FROM " + cursor_, {}, 0, nullptr, nullptr, nullptr);
    row_ = -1;
    more_ = PQntuples(result_.r) == rows;
}

void PgStatement::endCursor() noexcept {
    // Returns at once when nothing is open, so a second call (for example from the destructor
    // after step() has already ended the cursor) does nothing.
    if (cursor_.empty() && !ownTransaction_) return;
    try {
        // Read only: ending the transaction closes the cursor; nothing waits
        // for PostgreSQL's answer, which the connection's next statement takes.
        if (ownTransaction_)
            db_.rollbackUnanswered();
        else if (!cursor_.empty())
            db_.exec("CLOSE " + cursor_);
    } catch (...) {
        // The connection is then in an unknown state: the pool drops it (broken()).
    }
    // The state is cleared even when the call above threw, so nothing later tries to end the
    // cursor again.
    cursor_.clear();
    ownTransaction_ = false;
    more_ = false;
}

// The first call executes the statement. Each call clears bytes_ because decoded blobs belong to
// the row being left. When a batch is used up and more_ is set, it fetches kLaterBatch rows, and
// any failure ends the cursor before rethrowing.
bool PgStatement::step() {
    if (!started_) {
        started_ = true;
        try {
            execute();
        } catch (...) {
            endCursor();
            throw;
        }
    }
    if (!result_.r) return false;
    bytes_.clear();
    if (row_ + 1 < PQntuples(result_.r)) {
        ++row_;
        return true;
    }
    if (mode_ == Mode::Cursor && more_) {
        try {
            fetch(kLaterBatch);
        } catch (...) {
            endCursor();
            throw;
        }
        // A short batch ends the cursor before its rows are read; those rows stay in result_.
        if (!more_) endCursor();
        if (PQntuples(result_.r) > 0) {
            row_ = 0;
            return true;
        }
    }
    // Leaves row_ past the last row so that valueType reports Null from now on and later calls
    // return false.
    row_ = PQntuples(result_.r);
    if (mode_ == Mode::Cursor) endCursor();
    return false;
}

void PgStatement::reset() {
    endCursor();
    result_ = PgDb::Result();
    row_ = -1;
    // A false started_ makes the next step() execute again with the new bindings.
    started_ = false;
    for (Param& p : params_) {
        p.value.clear();
        p.null = true;
        p.binary = false;
    }
}

// Judged by the first keyword only, so a WITH that wraps an INSERT also counts as read-only.
bool PgStatement::readOnly() const {
    return firstWordIs(sql_, "SELECT") || firstWordIs(sql_, "WITH") || firstWordIs(sql_, "VALUES") ||
           firstWordIs(sql_, "TABLE");
}

int PgStatement::columnCount() const { return result_.r ? PQnfields(result_.r) : 0; }

std::string PgStatement::columnName(int i) const {
    const char* n = result_.r ? PQfname(result_.r, i) : nullptr;
    return n ? n : "";
}

DbStatement::Origin PgStatement::origin(int i) const {
    Origin o;
    if (!result_.r) return o;
    const unsigned table = PQftable(result_.r, i);
    const int column = PQftablecol(result_.r, i);
    // Table oid 0 or a non-positive column means the value has no source column, for example an
    // expression. Otherwise the column is 1-based, so column 3 reads names->columns[2].
    if (table == 0 || column <= 0) return o;
    const PgDb::TableNames* names = db_.tableNames(table);
    if (!names || std::size_t(column) > names->columns.size()) return o;
    o.table = names->table;
    o.column = names->columns[std::size_t(column - 1)];
    return o;
}

const char* PgStatement::raw(int i) const { return PQgetvalue(result_.r, row_, i); }

DbStatement::Value PgStatement::valueType(int i) const {
    // Any column is Null when there is no result or no current row. Bool counts as Integer so it
    // reads as 0 or 1, and types not listed, such as dates or text, come back as Text.
    if (!result_.r || row_ < 0 || row_ >= PQntuples(result_.r) || PQgetisnull(result_.r, row_, i)) return Value::Null;
    switch (PQftype(result_.r, i)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool: return Value::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric: return Value::Float;
    case kBytea: return Value::Blob;
    default: return Value::Text;
    }
}

long long PgStatement::columnInt(int i) const {
    if (valueType(i) == Value::Null) return 0;
    const char* v = raw(i);
    // In text format a bool is "t" or "f".
    if (PQftype(result_.r, i) == kBool) return v[0] == 't' ? 1 : 0;
    // The cast truncates toward zero, so a numeric "2.75" gives 2.
    if (valueType(i) == Value::Float) return static_cast<long long>(std::strtod(v, nullptr));
    return std::strtoll(v, nullptr, 10);
}

double PgStatement::columnDouble(int i) const {
    if (valueType(i) == Value::Null) return 0;
    const char* v = raw(i);
    if (PQftype(result_.r, i) == kBool) return v[0] == 't' ? 1 : 0;
    return std::strtod(v, nullptr);
}

std::string_view PgStatement::columnView(int i) const {
    const Value t = valueType(i);
    if (t == Value::Null) return {};
    if (t != Value::Blob) return {raw(i), std::size_t(PQgetlength(result_.r, row_, i))};
    // bytes_ holds one slot per column, and an empty slot means not yet decoded, so an empty bytea
    // is decoded again on each call. The returned view lasts until the next step() clears bytes_.
    if (bytes_.size() < std::size_t(columnCount())) bytes_.resize(std::size_t(columnCount()));
    std::string& out = bytes_[std::size_t(i)];
    if (out.empty()) {
        std::size_t n = 0;
        // PQunescapeBytea returns memory that libpq allocates and PQfreemem releases. A null
        // return is taken as failure to allocate.
        unsigned char* b = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw(i)), &n);
        if (!b) throw std::bad_alloc();
        out.assign(reinterpret_cast<const char*>(b), n);
        PQfreemem(b);
    }
    return out;
}

std::size_t PgStatement::columnBytes(int i) const {
    const Value t = valueType(i);
    if (t == Value::Null) return 0;
    // A blob's size is its decoded length, not the length of its escaped text: "\x0102" is 6
    // characters but 2 bytes.
    if (t == Value::Blob) return columnView(i).size();
    return std::size_t(PQgetlength(result_.r, row_, i));
}

}  // namespace server
