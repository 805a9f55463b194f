#pragma once
// Engine-neutral syntax tree of a Jet statement. Nothing here knows about the
// engine the statement will run on; emitters walk this tree.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace jetsql::ast {

struct Query;

enum class ExprKind {
    Null,
    Bool,      // boolValue
    Number,    // text holds the literal as written
    String,    // text holds the value (quotes removed)
    Date,      // text holds the normalised value: yyyy-mm-dd[ hh:mm:ss]
    Column,    // qualifier (may be empty) . text
    Star,      // qualifier.* or * (only as a select item or inside count)
    Unary,     // op, args[0]
    Binary,    // op, args[0], args[1]
    Between,   // args[0] between args[1] and args[2]; negated
    InList,    // args[0] in (args[1..]); negated
    InQuery,   // args[0] in (query); negated
    IsNull,    // args[0] is [not] null; negated
    Like,      // args[0] like args[1]; negated
    Exists,    // exists (query)
    Subquery,  // (query) as a scalar value
    Call,      // text = function name in lower case, args
    Param,     // ?: a value bound when the statement runs; text holds its number from 1
};

enum class Op {
    None,
    // unary
    Neg,
    Plus,
    Not,
    // binary
    Or,
    And,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Concat,  // &
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
};

struct Expr {
    Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    // Frees long operator chains without recursing along them.
    ~Expr();

    ExprKind kind = ExprKind::Null;
    Op op = Op::None;
    std::size_t pos = 0;  // offset of the first token in the statement text
    int height = 1;       // levels of the tree from here down (set by the parser)
    bool boolValue = false;
    bool negated = false;
    std::string text;
    std::string qualifier;
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Query> query;
    // Column: set by the binder when the name means an item of the same select
    // list (an alias used as a value) rather than a column of the sources.
    const Expr* boundTo = nullptr;
    // Column: set by the binder when it names a column declared as an integer
    // (an ORDER BY term on it needs no text collation).
    bool integerColumn = false;
    // Like: set by the binder when args[0] is a column its table's search
    // table covers: that table (searchTable) and the name the row's table is
    // known by in the query (searchOwner), whose ID is the search rowid.
    std::string searchTable;
    std::string searchOwner;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class JoinType { Inner, Left, Right };

struct TableRef {
    TableRef() = default;
    TableRef(const TableRef&) = delete;
    TableRef& operator=(const TableRef&) = delete;
    // Frees long join chains without recursing along them.
    ~TableRef();

    enum class Kind { Table, Derived, Join };
    Kind kind = Kind::Table;
    std::size_t pos = 0;
    int height = 1;                         // levels of the tree from here down (set by the parser)
    std::string name;                       // Table: table name
    std::string alias;                      // Table, Derived: alias (may be empty)
    std::unique_ptr<Query> query;           // Derived
    JoinType joinType = JoinType::Inner;    // Join
    std::unique_ptr<TableRef> left, right;  // Join
    ExprPtr on;                             // Join

    // The name the rest of the statement uses for this source.
    const std::string& exposedName() const { return alias.empty() ? name : alias; }
};
using TableRefPtr = std::unique_ptr<TableRef>;

struct SelectItem {
    ExprPtr expr;
    std::string alias;
    std::size_t pos = 0;
};

struct SelectCore {
    std::size_t pos = 0;
    bool distinct = false;
    long long top = -1;  // -1: no TOP
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from;  // comma list (after join-list resolution: cross products)
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct Query {
    std::vector<SelectCore> cores;  // more than one: a UNION chain
    std::vector<bool> unionAll;     // between cores[i] and cores[i+1]
    std::vector<OrderItem> orderBy;
    int height = 1;  // levels of the tree from here down (set by the parser)
};

struct ColumnDef {
    std::string name;
    std::string type;  // upper-case Jet type name
    int size = -1;     // declared size for text types
    bool notNull = false;
    bool primaryKey = false;
};

enum class StatementKind { Select, Insert, Update, Delete, CreateTable, DropTable };

struct Assignment {
    std::string column;
    ExprPtr value;
};

struct Statement {
    StatementKind kind = StatementKind::Select;
    std::unique_ptr<Query> query;            // Select; Insert ... select
    std::string table;                       // Insert/Update/Delete/Create/Drop target
    std::string tableAlias;                  // Update/Delete: alias of the target
    std::vector<std::string> columns;        // Insert column list
    std::vector<std::vector<ExprPtr>> rows;  // Insert ... values
    std::vector<Assignment> assignments;     // Update
    ExprPtr where;                           // Update/Delete
    std::vector<ColumnDef> columnDefs;       // CreateTable
    int parameters = 0;                      // the ? it holds, numbered in order of writing
};

}  // namespace jetsql::ast
