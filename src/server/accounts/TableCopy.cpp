#include "TableCopy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>

#include "db/DbConnection.h"
#include "jetsql/Translator.h"
#include "schema/TableDefs.h"

namespace server {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool oneOfLower(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Names quoted in lower case: PostgreSQL keeps the account tables so, and
// SQLite compares names without regard to case.
std::string quoted(std::string_view name) { return '"' + lower(name) + '"'; }

bool numeric(const std::string& code) {
    return code == "I" || code == "L" || code == "S" || code == "F" || code == "C" || code == "B";
}

// The tables of the connection's database (its current schema on PostgreSQL), in lower case.
std::set<std::string> tablesOf(DbConnection& db) {
    std::set<std::string> out;
    for (const std::string& name : db.tableNames()) out.insert(lower(name));
    return out;
}

// The account tables present in the database, in the order of their definitions.
std::vector<const schema::detail::TableDef*> presentTables(DbConnection& db) {
    const std::set<std::string> present = tablesOf(db);
    std::vector<const schema::detail::TableDef*> out;
    for (const auto& t : schema::detail::accountTables())
        // the ledger's sums by month, the sales' by day and the change
        // counters are the target's own: its triggers (or its first opening)
        // make them from the rows copied
        if (present.count(lower(t.name)) &&
            !oneOfLower(lower(t.name), {"inv_itemmonth", "pos_saleday", "sync_ver", "sync_row"}))
            out.push_back(&t);
    return out;
}

// One value read from the source, kept until its batch is written.
struct Cell {
    DbStatement::Value type = DbStatement::Value::Null;
    long long integer = 0;
    double number = 0;
    std::string bytes;
};

void readCell(Cell& cell, const DbStatement& from, int column) {
    cell.type = from.valueType(column);
    switch (cell.type) {
    case DbStatement::Value::Null: break;
    case DbStatement::Value::Integer: cell.integer = from.columnInt(column); break;
    case DbStatement::Value::Float: cell.number = from.columnDouble(column); break;
    case DbStatement::Value::Text:
    case DbStatement::Value::Blob: cell.bytes.assign(from.columnView(column)); break;
    }
}

void bindCell(DbStatement& to, int index, const Cell& cell) {
    switch (cell.type) {
    case DbStatement::Value::Null: to.bindNull(index); break;
    case DbStatement::Value::Integer: to.bind(index, cell.integer); break;
    case DbStatement::Value::Float: to.bindDouble(index, cell.number); break;
    case DbStatement::Value::Text: to.bind(index, std::string_view(cell.bytes)); break;
    case DbStatement::Value::Blob: to.bindBlob(index, cell.bytes.data(), cell.bytes.size()); break;
    }
}

// Rows go to the target many to a statement: one trip per batch rather
// than per row, which is what a copy into PostgreSQL spends its time on.
// Both engines take far more parameters than a batch uses.
constexpr int kBatchRows = 256;
constexpr int kMaxParameters = 30000;

std::string insertSql(const std::string& table, const std::string& names, std::size_t columns, int rows) {
    std::string row = "(";
    for (std::size_t i = 0; i < columns; ++i) row += i ? ", ?" : "?";
    row += ")";
    std::string sql = "INSERT INTO " + quoted(table) + " (" + names + ") VALUES ";
    for (int r = 0; r < rows; ++r) sql += (r ? ", " : "") + row;
    return sql;
}

void run(DbStatement& st) {
    while (st.step()) {}
    st.reset();
}

}  // namespace

void TableCopy::copy(DbConnection& from, DbConnection& to, const Progress& progress) {
    const auto tables = presentTables(from);
    const std::set<std::string> targetTables = tablesOf(to);
    int number = 0;
    for (const auto* t : tables) {
        ++number;
        if (!targetTables.count(lower(t->name))) throw SqlError(std::string("the target has no table ") + t->name);
        const auto cols = schema::detail::columnSpecs(*t);
        const std::size_t width = cols.size();
        std::string names;
        for (std::size_t i = 0; i < width; ++i) names += (i ? ", " : "") + quoted(cols[i].name);
        const int perBatch = std::max(1, std::min(kBatchRows, kMaxParameters / int(width)));
        auto read = from.prepareOnce("SELECT " + names + " FROM " + quoted(t->name));
        auto batch = to.prepare(insertSql(t->name, names, width, perBatch));
        auto single = to.prepare(insertSql(t->name, names, width, 1));
        std::vector<Cell> pending(std::size_t(perBatch) * width);
        int held = 0;        // rows in `pending`
        long long rows = 0;  // rows written
        // A refused batch is written again row by row, so that the refusal
        // names the row that caused it; the savepoint undoes the batch's part.
        const auto write = [&] {
            if (held == 0) return;
            try {
                to.savepoint("copy_batch");
                std::unique_ptr<DbStatement> tail;
                DbStatement& st =
                    held == perBatch ? *batch : *(tail = to.prepareOnce(insertSql(t->name, names, width, held)));
                for (std::size_t i = 0; i < std::size_t(held) * width; ++i) bindCell(st, int(i) + 1, pending[i]);
                run(st);
                to.release("copy_batch");
                rows += held;
                held = 0;
                return;
            } catch (const SqlError&) {
                batch->reset();
                to.rollbackTo("copy_batch");
                to.release("copy_batch");
            }
            for (int r = 0; r < held; ++r) {
                try {
                    single->reset();
                    for (std::size_t c = 0; c < width; ++c) bindCell(*single, int(c) + 1, pending[r * width + c]);
                    run(*single);
                } catch (const SqlError& e) {
                    throw SqlError(
                        std::string("table ") + t->name + ", row " + std::to_string(rows + r + 1) + ": " + e.what(),
                        e.kind(), e.engineCode());
                }
            }
            rows += held;  // the batch failed but no row of it alone did
            held = 0;
        };
        while (read->step()) {
            for (std::size_t c = 0; c < width; ++c) readCell(pending[held * width + c], *read, int(c));
            if (++held == perBatch) write();
        }
        write();
        if (progress) progress(t->name, number, int(tables.size()), rows);
    }
}

std::vector<TableSummary> TableCopy::summarise(DbConnection& db) {
    std::vector<TableSummary> out;
    for (const auto* t : presentTables(db)) {
        TableSummary s;
        s.table = t->name;
        std::string sql = "SELECT count(*)";
        for (const auto& c : schema::detail::columnSpecs(*t)) {
            if (!numeric(c.code)) continue;
            s.sums.emplace_back(c.name, 0.0);
            // a sum as a floating-point number on both engines (0 for no rows)
            sql += ", coalesce(sum(CAST(" + quoted(c.name) + " AS DOUBLE PRECISION)), 0)";
        }
        auto st = db.prepareOnce(sql + " FROM " + quoted(t->name));
        if (!st->step()) throw SqlError(std::string("no count for table ") + t->name);
        s.rows = st->columnInt(0);
        for (std::size_t i = 0; i < s.sums.size(); ++i) s.sums[i].second = st->columnDouble(int(i) + 1);
        out.push_back(std::move(s));
    }
    return out;
}

void TableCopy::verify(const std::vector<TableSummary>& source, const std::vector<TableSummary>& target) {
    for (const TableSummary& s : source) {
        const TableSummary* t = nullptr;
        for (const TableSummary& c : target)
            if (lower(c.table) == lower(s.table)) t = &c;
        if (!t) throw CopyMismatch("table " + s.table + " is missing in the copy");
        if (t->rows != s.rows)
            throw CopyMismatch("table " + s.table + ": " + std::to_string(s.rows) + " rows, the copy has " +
                               std::to_string(t->rows));
        for (std::size_t i = 0; i < s.sums.size() && i < t->sums.size(); ++i) {
            const double a = s.sums[i].second, b = t->sums[i].second;
            // the engines may add in another order: allow for rounding only
            if (std::fabs(a - b) > 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}))
                throw CopyMismatch("table " + s.table + ", column " + s.sums[i].first + ": sum " + std::to_string(a) +
                                   ", the copy's " + std::to_string(b));
        }
    }
}

}  // namespace server
