#pragma once
// Translates statements in the Jet dialect the client speaks into the SQL of
// the account-set engine (SQLite, or PostgreSQL).

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace jetsql {

// A statement the parser cannot read, or a construct it does not support.
class TranslateError : public std::runtime_error {
public:
    TranslateError(const std::string& message, std::size_t position)
        : std::runtime_error(message), position_(position) {}
    std::size_t position() const { return position_; }

private:
    std::size_t position_;
};

// What the translator may ask about the tables of the account set: the
// column names of a table, or false when there is no such table.
class Catalog {
public:
    virtual ~Catalog() = default;
    virtual bool tableColumns(std::string_view table, std::vector<std::string>& columns) const = 0;
    // The columns declared with an integer type (keys, counters). They sort
    // the same under any collation, so ORDER BY on them can follow an index.
    virtual bool integerColumns(std::string_view table, std::vector<std::string>& columns) const {
        (void)table;
        columns.clear();
        return false;
    }
    // The columns of `table` that its search table (kSearchTableSuffix) covers:
    // a full-text table of trigrams whose rowid is the table's ID. Contains-
    // matches (LIKE '%text%') on them are narrowed through it.
    bool searchColumns(std::string_view table, std::vector<std::string>& columns) const {
        return tableColumns(std::string(table) + kSearchTableSuffix, columns);
    }
    static constexpr const char* kSearchTableSuffix = "_Search";
};

enum class StatementKind { Select, Insert, Update, Delete, CreateTable, DropTable };

// A constant an INSERT ... VALUES or an UPDATE ... SET stores in a column of
// the target table, for a check against the column's type.
struct ColumnLiteral {
    enum class Kind { Null, Bool, Number, Text, Date };
    std::string column;
    Kind kind = Kind::Null;
    std::string text;  // Number: as written (with its sign); Text: the value; Date: yyyy-mm-dd[ hh:mm:ss];
                       // Bool: "true" or "false"
};

// A column of a query's result as the statement names it: the alias as
// written, Expr1000... for an unnamed expression, a column's name as its
// table declares it; and the table column it shows unchanged (looking
// through derived tables and, for a UNION, its first select), if any.
struct ResultColumn {
    std::string name;
    std::string table;  // empty for an expression
    std::string column;
};

struct Translation {
    StatementKind kind = StatementKind::Select;
    std::string sql;                      // the statement the engine runs
    std::string targetTable;              // INSERT/UPDATE/DELETE/CREATE/DROP target; for SELECT the first table of FROM
    std::vector<ColumnLiteral> literals;  // INSERT/UPDATE: the constants it stores
    // INSERT: the columns it names (every column of the table when it names
    // none); UPDATE: the columns it assigns, except those set to their own
    // value (`uFlag = uFlag`). Lets the server judge what a write changes.
    std::vector<std::string> writtenColumns;
    // SELECT: the result's columns in order (empty when a table of a '*' is
    // unknown to the catalog).
    std::vector<ResultColumn> columns;
    // Every table the statement names, its target and those of its joins and
    // subqueries included (each once, as first written).
    std::vector<std::string> tables;
    // The values bound when `sql` runs (`?` in the statement, numbered in
    // the order written), and for each the column of the target table it
    // stores into (INSERT ... VALUES, UPDATE ... SET col = ?), or empty where
    // it is only compared or computed with.
    int parameters = 0;
    std::vector<std::string> parameterColumns;
    // Statements the engine runs after `sql`, in its transaction (PostgreSQL:
    // the declared types of a new table's columns, kept as their comments).
    std::vector<std::string> then;
};

// The engine a translation is written for.
enum class Engine { Sqlite, Postgres };

// Thread-safe; translations are cached by statement text.
class Translator {
public:
    explicit Translator(std::shared_ptr<const Catalog> catalog = nullptr, Engine engine = Engine::Sqlite);
    ~Translator();
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Throws TranslateError on bad input.
    std::shared_ptr<const Translation> translate(std::string_view jet);
    // Forget cached translations and column names (after the engine's tables
    // changed; refresh the catalog first).
    void clearCache();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Registers on a connection the functions that translated statements call.
void registerFunctions(sqlite3* db);

}  // namespace jetsql
