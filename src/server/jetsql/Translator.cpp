// Jet statement -> syntax tree -> bound tree -> engine text, cached by statement text.
#include "Translator.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "Binder.h"
#include "Parser.h"
#include "PostgresEmitter.h"
#include "ResultColumns.h"
#include "SqliteEmitter.h"

namespace jetsql {

namespace {

// An entry count and a byte total, checked in translate. Reaching either clears the whole cache at
// once rather than evicting entries one by one.
constexpr std::size_t kMaxCached = 20000;
// Texts of cached statements and their translations together: a few very
// long statements must not keep hundreds of megabytes.
constexpr std::size_t kMaxCachedBytes = 64u << 20;

// With is_transparent and std::equal_to<>, cache lookups take the string_view directly without
// building a std::string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The first table a FROM clause reads, looking into derived tables and joins.
std::string firstTable(const ast::TableRef& r) {
    // A join follows its left side. A derived table looks at the first FROM item of its first
    // select and gives an empty name when that select has no FROM.
    switch (r.kind) {
    case ast::TableRef::Kind::Table: return r.name;
    case ast::TableRef::Kind::Join: return firstTable(*r.left);
    case ast::TableRef::Kind::Derived: {
        const auto& from = r.query->cores.front().from;
        return from.empty() ? std::string() : firstTable(*from.front());
    }
    }
    return {};
}

// The walk descends no deeper than the parser lets a tree grow.
void collectTables(const ast::Expr& e, std::vector<std::string>& out);
void collectTables(const ast::Query& q, std::vector<std::string>& out);

void addTable(const std::string& name, std::vector<std::string>& out) {
    // A linear, case-sensitive search keeps the first-written order and drops exact repeats. "Foo"
    // and "foo" are both kept.
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
}

void collectTables(const ast::TableRef& r, std::vector<std::string>& out) {
    switch (r.kind) {
    case ast::TableRef::Kind::Table: addTable(r.name, out); break;
    case ast::TableRef::Kind::Derived: collectTables(*r.query, out); break;
    case ast::TableRef::Kind::Join:
        collectTables(*r.left, out);
        collectTables(*r.right, out);
        // The ON condition is walked as well, so tables read by its subqueries are listed.
        collectTables(*r.on, out);
        break;
    }
}

void collectTables(const ast::Expr& e, std::vector<std::string>& out) {
    for (const auto& a : e.args) collectTables(*a, out);
    if (e.query) collectTables(*e.query, out);
}

void collectTables(const ast::Query& q, std::vector<std::string>& out) {
    for (const ast::SelectCore& c : q.cores) {
        // Order within each select: result items, FROM, WHERE, GROUP BY, HAVING, then the ORDER BY
        // of the whole query. A table named in a subquery among the result items is therefore
        // listed before the FROM tables.
        for (const auto& it : c.items) collectTables(*it.expr, out);
        for (const auto& r : c.from) collectTables(*r, out);
        if (c.where) collectTables(*c.where, out);
        for (const auto& g : c.groupBy) collectTables(*g, out);
        if (c.having) collectTables(*c.having, out);
    }
    for (const auto& o : q.orderBy) collectTables(*o.expr, out);
}

std::vector<std::string> tablesOf(const ast::Statement& st) {
    std::vector<std::string> out;
    // The target table comes first, then tables from the query, the VALUES rows, the SET values
    // and the WHERE clause.
    if (!st.table.empty()) addTable(st.table, out);
    if (st.query) collectTables(*st.query, out);
    for (const auto& row : st.rows)
        for (const auto& e : row) collectTables(*e, out);
    for (const auto& a : st.assignments) collectTables(*a.value, out);
    if (st.where) collectTables(*st.where, out);
    return out;
}

StatementKind kindOf(ast::StatementKind k) {
    switch (k) {
    case ast::StatementKind::Select: return StatementKind::Select;
    case ast::StatementKind::Insert: return StatementKind::Insert;
    case ast::StatementKind::Update: return StatementKind::Update;
    case ast::StatementKind::Delete: return StatementKind::Delete;
    case ast::StatementKind::CreateTable: return StatementKind::CreateTable;
    case ast::StatementKind::DropTable: return StatementKind::DropTable;
    }
    // Reached only for a value outside the enumerators.
    return StatementKind::Select;
}

// A constant as a column would receive it; false for anything computed.
bool literalOf(const ast::Expr& e, ColumnLiteral& out) {
    switch (e.kind) {
    case ast::ExprKind::Null: out.kind = ColumnLiteral::Kind::Null; return true;
    case ast::ExprKind::Bool:
        out.kind = ColumnLiteral::Kind::Bool;
        out.text = e.boolValue ? "true" : "false";
        return true;
    case ast::ExprKind::Number:
        out.kind = ColumnLiteral::Kind::Number;
        out.text = e.text;
        return true;
    case ast::ExprKind::String:
        out.kind = ColumnLiteral::Kind::Text;
        out.text = e.text;
        return true;
    case ast::ExprKind::Date:
        out.kind = ColumnLiteral::Kind::Date;
        out.text = e.text;
        return true;
    case ast::ExprKind::Unary:
        // Only a sign applied directly to a number literal counts: -5 gives Number "-5", +5 gives
        // "5", and -(1+2) is rejected.
        if ((e.op != ast::Op::Neg && e.op != ast::Op::Plus) || e.args.empty() ||
            e.args[0]->kind != ast::ExprKind::Number)
            return false;
        out.kind = ColumnLiteral::Kind::Number;
        out.text = (e.op == ast::Op::Neg ? "-" : "") + e.args[0]->text;
        return true;
    default: return false;
    }
}

// The constants an INSERT ... VALUES or UPDATE ... SET stores, by column.
// An INSERT without a column list fills the table's columns in order.
std::vector<ColumnLiteral> storedLiterals(const ast::Statement& st, ColumnCache& columns) {
    std::vector<ColumnLiteral> out;
    auto add = [&out](const std::string& column, const ast::Expr& value) {
        ColumnLiteral literal;
        literal.column = column;
        if (literalOf(value, literal)) out.push_back(std::move(literal));
    };
    // INSERT ... SELECT stores no literals here. Every VALUES row contributes, so one column can
    // appear once per row.
    if (st.kind == ast::StatementKind::Insert && !st.query) {
        std::shared_ptr<const std::vector<std::string>> tableColumns;
        const std::vector<std::string>* names = &st.columns;
        if (names->empty()) {
            tableColumns = columns.columns(st.table);
            // No column list and a table unknown to the catalog: nothing can be matched, so the
            // list is empty.
            if (!tableColumns) return out;
            names = tableColumns.get();
        }
        for (const auto& row : st.rows)
            for (std::size_t i = 0; i < row.size() && i < names->size(); ++i) add((*names)[i], *row[i]);
    } else if (st.kind == ast::StatementKind::Update) {
        for (const auto& a : st.assignments) add(a.column, *a.value);
    }
    return out;
}

// The column each parameter stores into, by the parameter's number.
std::vector<std::string> parameterColumns(const ast::Statement& st, ColumnCache& columns) {
    // One slot per parameter, empty until a VALUES position or SET value is exactly that
    // parameter. For INSERT INTO T (A, B) VALUES (?, 5), this gives ["A"].
    std::vector<std::string> out(std::size_t(st.parameters));
    if (st.parameters == 0) return out;
    auto note = [&out](const std::string& column, const ast::Expr& value) {
        if (value.kind != ast::ExprKind::Param) return;
        // A parameter's text holds its number. Numbers outside 1..parameters are ignored, and a
        // parameter stored twice keeps the last column.
        const std::size_t number = std::stoul(value.text);
        if (number >= 1 && number <= out.size()) out[number - 1] = column;
    };
    if (st.kind == ast::StatementKind::Insert && !st.query) {
        std::shared_ptr<const std::vector<std::string>> tableColumns;
        const std::vector<std::string>* names = &st.columns;
        if (names->empty()) {
            tableColumns = columns.columns(st.table);
            if (!tableColumns) return out;
            names = tableColumns.get();
        }
        for (const auto& row : st.rows)
            for (std::size_t i = 0; i < row.size() && i < names->size(); ++i) note((*names)[i], *row[i]);
    } else if (st.kind == ast::StatementKind::Update) {
        for (const auto& a : st.assignments) note(a.column, *a.value);
    }
    return out;
}

// A column assigned its own value (`uFlag = uFlag`, `Z.uFlag = uFlag`) changes nothing.
bool assignsItself(const ast::Assignment& a) {
    const ast::Expr& v = *a.value;
    // Compares the value's column text with the assigned column name, of equal length and
    // case-folded byte by byte in ASCII.
    if (v.kind != ast::ExprKind::Column || v.text.size() != a.column.size()) return false;
    for (std::size_t i = 0; i < v.text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(v.text[i])) !=
            std::tolower(static_cast<unsigned char>(a.column[i])))
            return false;
    return true;
}

std::vector<std::string> writtenColumns(const ast::Statement& st, ColumnCache& columns) {
    std::vector<std::string> out;
    if (st.kind == ast::StatementKind::Insert) {
        // INSERT with a column list returns it as written; without one, it returns the catalog's
        // columns, or nothing for an unknown table. This holds for INSERT ... SELECT too.
        if (!st.columns.empty()) return st.columns;
        if (auto all = columns.columns(st.table)) return *all;
    } else if (st.kind == ast::StatementKind::Update) {
        for (const auto& a : st.assignments)
            if (!assignsItself(a)) out.push_back(a.column);
    }
    return out;
}

}  // namespace

// `mutex` guards `cache`, `cachedBytes` and the clearing of `columns`. `catalog` is declared
// before `columns`, so the column cache is destroyed while the catalog it points into still lives.
struct Translator::Impl {
    std::shared_ptr<const Catalog> catalog;
    Engine engine = Engine::Sqlite;
    std::unique_ptr<ColumnCache> columns;
    std::shared_mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Translation>, TextHash, std::equal_to<>> cache;
    std::size_t cachedBytes = 0;
};

Translator::Translator(std::shared_ptr<const Catalog> catalog, Engine engine) : d(std::make_unique<Impl>()) {
    d->catalog = std::move(catalog);
    d->engine = engine;
    // The column cache gets the catalog's raw pointer; the shared_ptr held in `catalog` keeps the
    // catalog alive for as long as the cache.
    d->columns = std::make_unique<ColumnCache>(d->catalog.get());
}
Translator::~Translator() = default;

std::shared_ptr<const Translation> Translator::translate(std::string_view jet) {
    {
        std::shared_lock lock(d->mutex);
        auto it = d->cache.find(jet);
        if (it != d->cache.end()) return it->second;
    }
    // Parsing, binding and emitting run without the lock, so two threads may translate the same
    // text at once. emplace keeps the first result, and the other thread returns its own uncached
    // copy.
    ast::Statement st = parseStatement(jet);
    bindStatement(st, *d->columns);
    auto t = std::make_shared<Translation>();
    t->kind = kindOf(st.kind);
    // The emitted text may grow to four times the input plus 1 MiB: a 1000-byte statement allows
    // 4000 + 1048576 bytes.
    const std::size_t maxBytes = 4 * jet.size() + (1u << 20);
    t->sql = d->engine == Engine::Postgres ? emitPostgres(st, maxBytes) : emitSqlite(st, maxBytes);
    t->literals = storedLiterals(st, *d->columns);
    t->writtenColumns = writtenColumns(st, *d->columns);
    t->parameters = st.parameters;
    t->parameterColumns = parameterColumns(st, *d->columns);
    t->tables = tablesOf(st);
    if (d->engine == Engine::Postgres) t->then = postgresColumnComments(st);
    if (st.kind == ast::StatementKind::Select) {
        const auto& from = st.query->cores.front().from;
        if (!from.empty()) t->targetTable = firstTable(*from.front());
        t->columns = resultColumns(*st.query, d->catalog.get());
    } else {
        t->targetTable = st.table;
    }
    // Only the Jet text and the emitted SQL count toward the byte limit.
    const std::size_t bytes = jet.size() + t->sql.size();
    std::unique_lock lock(d->mutex);
    // When full, everything goes and the new entry starts a fresh cache. A single entry over 64
    // MiB is still stored, leaving the total above the limit until the next insert.
    if (d->cache.size() >= kMaxCached || d->cachedBytes + bytes > kMaxCachedBytes) {
        d->cache.clear();
        d->cachedBytes = 0;
    }
    // Bytes are counted only when this call actually inserted, so a duplicate from a racing thread
    // is not counted twice.
    if (d->cache.emplace(std::string(jet), t).second) d->cachedBytes += bytes;
    return t;
}

// Cached translations and the column cache are emptied together, under the exclusive lock.
void Translator::clearCache() {
    std::unique_lock lock(d->mutex);
    d->cache.clear();
    d->cachedBytes = 0;
    d->columns->clear();
}

}  // namespace jetsql
