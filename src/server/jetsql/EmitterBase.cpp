/*
 * Writes a parsed statement out as SQL text in `out`, walking down from statement() through
 * query(), core() and tableRef() to expr(). expr() is the hub of the walk. It writes an alias used
 * as a value as the aliased expression in parentheses, and it switches between truth-value and
 * plain-value contexts before it dispatches to unary(), binary(), call() and the other writers.
 * Two members are shared by the whole walk: depth_ counts nesting on each expr() call and fails
 * past the tree limit, and allowStar_ admits '*' only while starOk() has set it. Free helpers
 * classify expressions, map column types, and quote names and strings.
 */
#include "EmitterBase.h"

#include <algorithm>

#include "Translator.h"
#include "TreeLimits.h"

namespace jetsql::emit {

using namespace ast;

// Appends the source position to the message, and also hands it to the exception, so callers can
// point at the offending token.
void error(const std::string& what, std::size_t pos) {
    throw TranslateError(what + " (at position " + std::to_string(pos) + ")", pos);
}

// True for expressions that yield a truth value: NOT, the logical and comparison operators,
// BETWEEN, IN, IS NULL, LIKE, EXISTS and isnull(). A True or False literal is not counted, and
// expr() handles it separately. expr() uses this test to decide when a value must be turned into a
// condition, or a condition into a value.
bool isBoolean(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Unary: return e.op == Op::Not;
    case ExprKind::Binary:
        return e.op == Op::Or || e.op == Op::And || e.op == Op::Eq || e.op == Op::Ne || e.op == Op::Lt ||
               e.op == Op::Le || e.op == Op::Gt || e.op == Op::Ge;
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InQuery:
    case ExprKind::IsNull:
    case ExprKind::Like:
    case ExprKind::Exists: return true;
    case ExprKind::Call: return e.text == "isnull";
    default: return false;
    }
}

// Follows the chain of alias bindings to the expression an alias finally stands for; an expression
// with no binding is its own target.
const Expr& target(const Expr& e) {
    const Expr* t = &e;
    while (t->boundTo) t = t->boundTo;
    return *t;
}

bool isColumn(const Expr& e) { return target(e).kind == ExprKind::Column; }

namespace {

// Aliases used as values may chain sums into each other: past a depth the
// answer is "not known to be a number", and the engine's jet_add, which adds
// numbers too, does the work.
bool numericWithin(const Expr& x, int depthLeft) {
    // Each step down spends one level, so a long alias chain yields false instead of recursing
    // without bound.
    if (depthLeft <= 0) return false;
    const Expr& e = target(x);
    switch (e.kind) {
    case ExprKind::Number:
    case ExprKind::Bool: return true;
    case ExprKind::Unary:
        return e.op == Op::Neg || e.op == Op::Not || (e.op == Op::Plus && numericWithin(*e.args[0], depthLeft - 1));
    case ExprKind::Binary:
        if (e.op == Op::Add || e.op == Op::Sub)
            return numericWithin(*e.args[0], depthLeft - 1) && numericWithin(*e.args[1], depthLeft - 1);
        return e.op != Op::Concat;
    case ExprKind::Call: {
        static constexpr const char* kNumeric[] = {"count", "sum",  "avg",   "abs",  "int",  "fix",    "round",
                                                   "len",   "year", "month", "day",  "hour", "minute", "second",
                                                   "val",   "cdbl", "csng",  "cint", "clng", "isnull", "instr"};
        for (const char* n : kNumeric)
            if (e.text == n) return true;
        return false;
    }
    // Covers the remaining truth-valued kinds such as BETWEEN, LIKE and EXISTS; columns, strings,
    // dates and parameters end up false here.
    default: return isBoolean(e);
    }
}

}  // namespace

// The budget is the parser's tree limit, because substituted aliases can make the tree deeper than
// the parser saw.
bool isNumeric(const Expr& e) { return numericWithin(e, limits::kMaxTreeDepth); }

// Constants, dates, parameters, and a unary minus or plus over one of them (for example -5). NOT
// over a literal does not count. Alias bindings are followed first.
bool isLiteral(const Expr& x) {
    const Expr& e = target(x);
    switch (e.kind) {
    case ExprKind::Null:
    case ExprKind::Number:
    case ExprKind::String:
    case ExprKind::Date:
    case ExprKind::Param: return true;
    case ExprKind::Unary: return e.op != Op::Not && isLiteral(*e.args[0]);
    default: return false;
    }
}

// Maps a type name to the declared type written in CREATE TABLE, by exact comparison. Text types
// keep their size, or get 255 when none was given: TEXT with size 50 becomes VARCHAR(50), and CHAR
// with size 0 becomes VARCHAR(255). An unrecognised name throws, at position 0.
std::string declaredType(const ColumnDef& c) {
    const std::string& t = c.type;
    auto any = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return t == n; });
    };
    if (any({"INT", "INTEGER", "LONG", "SMALLINT", "SHORT", "BYTE", "TINYINT", "INTEGER1", "INTEGER2", "INTEGER4"}))
        return "INTEGER";
    if (any({"COUNTER", "AUTOINCREMENT", "IDENTITY"})) return "COUNTER";
    if (any({"FLOAT", "DOUBLE", "REAL", "SINGLE", "NUMBER", "NUMERIC", "DECIMAL", "CURRENCY", "MONEY", "FLOAT4",
             "FLOAT8"}))
        return "DOUBLE";
    if (any({"TEXT", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "STRING", "ALPHANUMERIC", "CHARACTER"}))
        return "VARCHAR(" + std::to_string(c.size > 0 ? c.size : 255) + ")";
    if (any({"MEMO", "LONGTEXT", "NTEXT", "NOTE", "LONGCHAR"})) return "TEXT";
    if (t == "DATE") return "DATE";
    if (any({"DATETIME", "TIME", "TIMESTAMP"})) return "DATETIME";
    if (any({"BIT", "YESNO", "LOGICAL", "LOGICAL1", "BOOLEAN"})) return "BOOLEAN";
    if (any({"BINARY", "VARBINARY", "IMAGE", "LONGBINARY", "OLEOBJECT", "GENERAL"})) return "BLOB";
    error("unknown column type " + t, 0);
}

// Writes a double-quoted identifier and doubles any embedded quote, so a"b becomes "a""b".
void appendQuoted(std::string& out, const std::string& name) {
    out += '"';
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Writes a single-quoted string literal and doubles embedded quotes, so O'Brien becomes
// 'O''Brien'.
void appendString(std::string& out, const std::string& value) {
    out += '\'';
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
}

// Translates the dialect's wildcards into LIKE's: * becomes % and ? becomes _, so "ab*?" gives
// "ab%_". It returns false on the first [ or #, leaving `out` holding only the part converted so
// far. The caller must then use another way.
bool simpleLikePattern(const std::string& p, std::string& out) {
    out.clear();
    for (char c : p) {
        if (c == '[' || c == '#') return false;
        out += c == '*' ? '%' : c == '?' ? '_' : c;
    }
    return true;
}

namespace {

// The parser bounds the tree's height; an alias used as a value is written
// out where it is used, so the walk still counts its own depth.
constexpr int kMaxDepth = limits::kMaxTreeDepth;

// Scoped nesting counter: the constructor raises depth and the destructor lowers it, so each
// return path of a recursive writer restores the count.
struct Deeper {
    int& depth;
    Deeper(int& d, std::size_t pos) : depth(d) {
        if (++depth > kMaxDepth) {
            // A constructor that throws never runs its destructor, so the count is lowered by hand
            // here. Otherwise the count would stay one too high for the rest of the walk.
            --depth;
            error("the statement is nested too deeply", pos);
        }
    }
    ~Deeper() { --depth; }
};

// Returns null for any operator that is not a comparison; binary() uses that null to fall through
// to its other operators.
const char* comparisonSql(Op op) {
    switch (op) {
    case Op::Eq: return " = ";
    case Op::Ne: return " <> ";
    case Op::Lt: return " < ";
    case Op::Le: return " <= ";
    case Op::Gt: return " > ";
    case Op::Ge: return " >= ";
    default: return nullptr;
    }
}

// The terms of a chain of ANDs (or of ORs), in order, without recursing.
void flattenLogic(const Expr& e, std::vector<const Expr*>& terms) {
    // Uses an explicit stack instead of recursion. The right operand is pushed before the left, so
    // terms come out left to right: (a AND b) AND c gives a, b, c. A node bound to an alias is
    // kept as one term.
    std::vector<const Expr*> pending{&e};
    while (!pending.empty()) {
        const Expr* x = pending.back();
        pending.pop_back();
        if (x->kind == ExprKind::Binary && x->op == e.op && !x->boundTo) {
            pending.push_back(x->args[1].get());
            pending.push_back(x->args[0].get());
        } else {
            terms.push_back(x);
        }
    }
}

// Collects the operands of a chain of & operators, left to right; an alias-bound node stays a
// single part.
void flattenConcat(const Expr& e, std::vector<const Expr*>& parts) {
    if (e.kind == ExprKind::Binary && e.op == Op::Concat && !e.boundTo) {
        flattenConcat(*e.args[0], parts);
        flattenConcat(*e.args[1], parts);
    } else {
        parts.push_back(&e);
    }
}

}  // namespace

// Dispatches on the statement kind and writes the whole statement into `out`.
void EmitterBase::statement(const Statement& st) {
    switch (st.kind) {
    case ast::StatementKind::Select: query(*st.query); break;
    case ast::StatementKind::Insert:
        out += "INSERT INTO ";
        name(st.table);
        if (!st.columns.empty()) {
            out += " (";
            for (std::size_t i = 0; i < st.columns.size(); ++i) {
                if (i) out += ", ";
                name(st.columns[i]);
            }
            out += ')';
        }
        if (st.query) {
            out += ' ';
            query(*st.query);
        } else {
            out += " VALUES (";
            // Without a source query the statement must carry at least one row, since front() is
            // taken unchecked.
            const auto& row = st.rows.front();
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i) out += ", ";
                expr(*row[i], Ctx::Value);
            }
            out += ')';
        }
        break;
    case ast::StatementKind::Update:
        out += "UPDATE ";
        name(st.table);
        if (!st.tableAlias.empty()) {
            out += " AS ";
            name(st.tableAlias);
        }
        out += " SET ";
        for (std::size_t i = 0; i < st.assignments.size(); ++i) {
            if (i) out += ", ";
            name(st.assignments[i].column);
            out += " = ";
            expr(*st.assignments[i].value, Ctx::Value);
        }
        where(st.where.get());
        break;
    case ast::StatementKind::Delete:
        out += "DELETE FROM ";
        name(st.table);
        if (!st.tableAlias.empty()) {
            out += " AS ";
            name(st.tableAlias);
        }
        where(st.where.get());
        break;
    case ast::StatementKind::CreateTable: create(st); break;
    case ast::StatementKind::DropTable:
        out += "DROP TABLE ";
        name(st.table);
        break;
    }
}

// Raises allowStar_ only when the expression itself is '*', which has no children. Nothing nested
// inside an item can use the flag, and the flag is cleared right after.
void EmitterBase::starOk(const Expr& e, Ctx ctx) {
    allowStar_ = e.kind == ExprKind::Star;
    expr(e, ctx);
    allowStar_ = false;
}

// A null condition writes nothing, so statements without WHERE need no test at the call site.
void EmitterBase::where(const Expr* w) {
    if (!w) return;
    out += " WHERE ";
    expr(*w, Ctx::Bool);
}

void EmitterBase::create(const Statement& st) {
    out += "CREATE TABLE ";
    name(st.table);
    out += " (";
    for (std::size_t i = 0; i < st.columnDefs.size(); ++i) {
        const ColumnDef& c = st.columnDefs[i];
        if (i) out += ", ";
        name(c.name);
        out += ' ';
        columnType(c);
        if (c.notNull) out += " NOT NULL";
        if (c.primaryKey) out += " PRIMARY KEY";
    }
    out += ')';
}

// ---- queries ----------------------------------------------------------------

void EmitterBase::query(const Query& q, bool unordered) {
    // A member of a UNION that has its own TOP is written by limitedMember(). A single select
    // instead gets a trailing LIMIT below.
    const bool compound = q.cores.size() > 1;
    for (std::size_t i = 0; i < q.cores.size(); ++i) {
        if (i) out += q.unionAll[i - 1] ? " UNION ALL " : " UNION ";
        const SelectCore& c = q.cores[i];
        if (compound && c.top >= 0)
            limitedMember(c);
        else
            core(c);
    }
    bool limited = false;
    for (const SelectCore& c : q.cores) limited = limited || c.top >= 0;
    // The ORDER BY is dropped only when the caller asked for an unordered result and no member has
    // a TOP. With a TOP, the order decides which rows are kept, so it must stay.
    if (!q.orderBy.empty() && !(unordered && !limited)) {
        out += " ORDER BY ";
        for (std::size_t i = 0; i < q.orderBy.size(); ++i) {
            if (i) out += ", ";
            const Expr& e = *q.orderBy[i].expr;
            if (compound && e.kind == ExprKind::Column && !e.qualifier.empty()) {
                // A compound select is ordered by its result columns.
                name(e.text);
            } else {
                expr(e, Ctx::Value);
            }
            orderTerm(e, q.orderBy[i].descending);
        }
    }
    // top is negative when there is no TOP: TOP 5 on a single select gives " LIMIT 5".
    if (!compound && q.cores.front().top >= 0) out += " LIMIT " + std::to_string(q.cores.front().top);
}

void EmitterBase::core(const SelectCore& c) {
    out += "SELECT ";
    if (c.distinct) out += "DISTINCT ";
    // Only items with neither an alias nor a plain column or '*' use this counter. In SELECT a,
    // b+1, c*2 the two expressions get "Expr1000" and "Expr1001".
    int unnamed = 1000;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (i) out += ", ";
        const SelectItem& it = c.items[i];
        starOk(*it.expr, Ctx::Value);
        if (!it.alias.empty()) {
            out += " AS ";
            name(it.alias);
        } else if (it.expr->kind != ExprKind::Column && it.expr->kind != ExprKind::Star) {
            // The dialect names an unnamed expression Expr1000, Expr1001, ...
            out += " AS ";
            name("Expr" + std::to_string(unnamed++));
        }
    }
    if (!c.from.empty()) {
        out += " FROM ";
        // Totals over a sorted list (a report's footer) need not sort it.
        const bool totals =
            c.groupBy.empty() && !c.having && std::all_of(c.items.begin(), c.items.end(), [](const SelectItem& it) {
                const Expr& e = *it.expr;
                return e.kind == ExprKind::Call &&
                       (e.text == "sum" || e.text == "count" || e.text == "min" || e.text == "max" || e.text == "avg");
            });
        for (std::size_t i = 0; i < c.from.size(); ++i) {
            if (i) out += ", ";
            // Every FROM entry after the first comma gets its join parenthesised.
            tableRef(*c.from[i], i > 0, totals);
        }
    }
    where(c.where.get());
    if (!c.groupBy.empty()) {
        out += " GROUP BY ";
        for (std::size_t i = 0; i < c.groupBy.size(); ++i) {
            if (i) out += ", ";
            expr(*c.groupBy[i], Ctx::Value);
        }
    }
    if (c.having) {
        out += " HAVING ";
        expr(*c.having, Ctx::Bool);
    }
}

void EmitterBase::derivedTable(const TableRef& r, bool unordered) {
    out += '(';
    query(*r.query, unordered);
    out += ')';
    if (!r.alias.empty()) {
        out += " AS ";
        name(r.alias);
    }
}

// parenthesiseJoin wraps a join in parentheses. The left side of a join is never wrapped and the
// right side always is, so joins nested on the right are grouped explicitly.
void EmitterBase::tableRef(const TableRef& r, bool parenthesiseJoin, bool unordered) {
    switch (r.kind) {
    case TableRef::Kind::Table:
        name(r.name);
        if (!r.alias.empty()) {
            out += " AS ";
            name(r.alias);
        }
        break;
    case TableRef::Kind::Derived: derivedTable(r, unordered); break;
    case TableRef::Kind::Join:
        if (parenthesiseJoin) out += '(';
        tableRef(*r.left, false);
        out += r.joinType == JoinType::Inner  ? " INNER JOIN "
               : r.joinType == JoinType::Left ? " LEFT JOIN "
                                              : " RIGHT JOIN ";
        tableRef(*r.right, true);
        out += " ON ";
        expr(*r.on, Ctx::Bool);
        if (parenthesiseJoin) out += ')';
        break;
    }
}

// ---- expressions --------------------------------------------------------------

void EmitterBase::expr(const Expr& e, Ctx ctx) {
    // Counted on each call, including the re-walk of an alias's expression, since each use of an
    // alias writes that expression out again.
    Deeper guard(depth_, e.pos);
    // Checked before writing, so the text can exceed maxBytes by at most one expression's worth
    // before the statement is rejected.
    if (out.size() > maxBytes) error("the translated statement is too long", e.pos);
    // An alias used as a value is written as its aliased expression, in the same context. The
    // parentheses keep the outer operator from regrouping it.
    if (e.boundTo) {
        out += '(';
        expr(*e.boundTo, ctx);
        out += ')';
        return;
    }
    // A condition used where a value is wanted goes to boolAsValue().
    if (ctx == Ctx::Value && isBoolean(e)) {
        boolAsValue(e);
        return;
    }
    // A value used as a condition goes to valueAsCondition(). True, False and NULL are left alone
    // here, and so is unary plus, because the Unary case passes the context on to plus's operand.
    if (ctx == Ctx::Bool && !isBoolean(e) && e.kind != ExprKind::Bool && e.kind != ExprKind::Null &&
        !(e.kind == ExprKind::Unary && e.op == Op::Plus)) {
        valueAsCondition(e);
        return;
    }
    switch (e.kind) {
    case ExprKind::Null: out += "NULL"; break;
    case ExprKind::Bool: boolLiteral(e.boolValue, ctx); break;
    // Numbers are written as the text they were parsed from.
    case ExprKind::Number: out += e.text; break;
    case ExprKind::String:
    case ExprKind::Date: appendString(out, e.text); break;
    case ExprKind::Column:
        if (!e.qualifier.empty()) {
            name(e.qualifier);
            out += '.';
        }
        name(e.text);
        break;
    case ExprKind::Star:
        if (!allowStar_) error("'*' is only allowed as a select item or in count(*)", e.pos);
        if (!e.qualifier.empty()) {
            name(e.qualifier);
            out += '.';
        }
        out += '*';
        break;
    case ExprKind::Unary:
        if (e.op == Op::Plus)
            expr(*e.args[0], ctx);
        else
            unary(e);
        break;
    case ExprKind::Binary: binary(e); break;
    case ExprKind::Between:
        out += '(';
        // The tested value is paired with the lower bound, and each bound is paired with the
        // tested value, so each operand can be written with regard to what it is compared with.
        comparedOperand(*e.args[0], e.args[1].get(), true);
        out += e.negated ? " NOT BETWEEN " : " BETWEEN ";
        comparedOperand(*e.args[1], e.args[0].get(), false);
        out += " AND ";
        comparedOperand(*e.args[2], e.args[0].get(), false);
        out += ')';
        break;
    case ExprKind::InList:
        out += '(';
        comparedOperand(*e.args[0], e.args[1].get(), true);
        out += e.negated ? " NOT IN (" : " IN (";
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            if (i > 1) out += ", ";
            comparedOperand(*e.args[i], e.args[0].get(), false);
        }
        out += "))";
        break;
    case ExprKind::InQuery:
        out += '(';
        // No single counterpart exists here; inSubquery() writes the subquery with the tested
        // value at hand.
        comparedOperand(*e.args[0], nullptr, true);
        out += e.negated ? " NOT IN (" : " IN (";
        inSubquery(*e.args[0], *e.query);
        out += "))";
        break;
    case ExprKind::IsNull:
        out += '(';
        expr(*e.args[0], Ctx::Value);
        out += e.negated ? " IS NOT NULL)" : " IS NULL)";
        break;
    case ExprKind::Like: like(e); break;
    case ExprKind::Exists:
        out += "EXISTS (";
        query(*e.query);
        out += ')';
        break;
    case ExprKind::Subquery:
        out += '(';
        query(*e.query);
        out += ')';
        break;
    case ExprKind::Call: call(e); break;
    case ExprKind::Param: parameter(e.text); break;
    }
}

void EmitterBase::unary(const Expr& e) {
    switch (e.op) {
    case Op::Not:
        out += "(NOT ";
        expr(*e.args[0], Ctx::Bool);
        out += ')';
        break;
    case Op::Neg:
        out += "(-";
        expr(*e.args[0], Ctx::Value);
        out += ')';
        break;
    // Only Not and Neg have their own handling; unary plus never gets here, because expr() handles
    // it first.
    default: expr(*e.args[0], Ctx::Value); break;
    }
}

void EmitterBase::comparison(const Expr& l, const char* op, const Expr& r) {
    out += '(';
    comparedOperand(l, &r, true);
    out += op;
    comparedOperand(r, &l, false);
    out += ')';
}

void EmitterBase::binary(const Expr& e) {
    const Expr& l = *e.args[0];
    const Expr& r = *e.args[1];
    if (const char* cmp = comparisonSql(e.op)) {
        // A comparison with True or False tests the stored boolean: any
        // non-zero value counts as true.
        const Expr* boolLit = l.kind == ExprKind::Bool ? &l : r.kind == ExprKind::Bool ? &r : nullptr;
        if (boolLit && (e.op == Op::Eq || e.op == Op::Ne)) {
            const Expr& other = boolLit == &l ? r : l;
            const bool wantTrue = boolLit->boolValue == (e.op == Op::Eq);
            out += '(';
            expr(other, Ctx::Value);
            out += wantTrue ? " <> 0)" : " = 0)";
            return;
        }
        comparison(l, cmp, r);
        return;
    }
    switch (e.op) {
    case Op::And:
    case Op::Or: {
        // A chain of one of them is written as a balanced tree: the engines
        // read only so many parentheses inside one another (SQLite about a
        // hundred) and build their own tree as deep as the text (SQLite takes
        // a thousand levels). Both operators group either way.
        std::vector<const Expr*> terms;
        flattenLogic(e, terms);
        // An empty chain cannot occur: flattenLogic always yields at least the root itself.
        balancedLogic(terms, 0, terms.size(), e.op == Op::And ? " AND " : " OR ");
        return;
    }
    case Op::Concat: {
        std::vector<const Expr*> parts;
        flattenConcat(e, parts);
        concat(parts);
        return;
    }
    case Op::Add:
        // Operands that are not known to be numbers, such as columns, make the whole sum go
        // through jet_add and jet_sub, whose rules for text are the dialect's.
        if (!isNumeric(l) || !isNumeric(r)) {
            // Text + text concatenates; a number and a numeric text add.
            textSum(e);
            return;
        }
        infix(l, " + ", r);
        return;
    case Op::Sub:
        if (!isNumeric(l) || !isNumeric(r)) {
            // Numeric texts subtract; dates move by days.
            textSum(e);
            return;
        }
        infix(l, " - ", r);
        return;
    case Op::Mul: infix(l, " * ", r); return;
    case Op::Div: divide(l, r); return;
    // Integer division and Mod are left to the engine's functions jet_idiv and jet_mod.
    case Op::IntDiv: function("jet_idiv", {&l, &r}); return;
    case Op::Mod: function("jet_mod", {&l, &r}); return;
    default: error("unsupported operator", e.pos);
    }
}

// The chain of + and - along the left of e that the engine's functions compute.
void EmitterBase::textSum(const Expr& e) {
    // Walks down the left spine while each node is an unbound + or -. Below the root, the walk
    // stops at a node whose operands are both numeric, and that node is written as an ordinary
    // infix sum. In (1 + 2) + a only the root is taken, which gives jet_add((1 + 2), a).
    std::vector<const Expr*> spine;
    for (const Expr* x = &e; x->kind == ExprKind::Binary && (x->op == Op::Add || x->op == Op::Sub) && !x->boundTo &&
                             (x == &e || !isNumeric(*x->args[0]) || !isNumeric(*x->args[1]));
         x = x->args[0].get())
        spine.push_back(x);
    std::vector<std::pair<char, const Expr*>> rest;
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        rest.emplace_back((*it)->op == Op::Add ? '+' : '-', (*it)->args[1].get());
    // spine.back() is the deepest node, so its left operand is the innermost first argument. rest
    // runs from that node up to the root.
    sumChain(*spine.back()->args[0], rest);
}

// Opens one call per operator, the root's outermost, then closes each after its operand. With a, b
// and c as columns, (a + b) - c has rest [('+', b), ('-', c)] and comes out as jet_sub(jet_add(a,
// b), c).
void EmitterBase::sumChain(const Expr& first, const std::vector<std::pair<char, const Expr*>>& rest) {
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) out += it->first == '+' ? "jet_add(" : "jet_sub(";
    expr(first, Ctx::Value);
    for (const auto& [op, operand] : rest) {
        out += ", ";
        expr(*operand, Ctx::Value);
        out += ')';
    }
}

// Needs from < to. Splits the range in half and recurses, so the nesting depth grows with the
// logarithm of the number of terms, not with the count.
void EmitterBase::balancedLogic(const std::vector<const Expr*>& terms, std::size_t from, std::size_t to,
                                const char* op) {
    if (to - from == 1) {
        expr(*terms[from], Ctx::Bool);
        return;
    }
    // The left half takes the odd term: two or three terms read as they always did.
    const std::size_t middle = from + (to - from + 1) / 2;
    out += '(';
    balancedLogic(terms, from, middle, op);
    out += op;
    balancedLogic(terms, middle, to, op);
    out += ')';
}

void EmitterBase::infix(const Expr& l, const char* op, const Expr& r) {
    // A chain of sums (or of products) goes out as one flat chain: the engine
    // groups it from the left as the dialect does, and its parser does not
    // nest a parenthesis per term.
    std::vector<const Expr*> spine;
    const bool product = std::string_view(op) == " * ";
    // Only the left side is flattened. A right operand that is itself a chain, as in a - (b - c),
    // keeps its own parentheses through its own infix() call, so the grouping stays as written.
    // For example (1 + 2) - 3 comes out as (1 + 2 - 3).
    for (const Expr* x = &l; inFlatChain(*x, product); x = x->args[0].get()) spine.push_back(x);
    out += '(';
    expr(spine.empty() ? l : *spine.back()->args[0], Ctx::Value);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        out += (*it)->op == Op::Add ? " + " : (*it)->op == Op::Sub ? " - " : " * ";
        expr(*(*it)->args[1], Ctx::Value);
    }
    out += op;
    expr(r, Ctx::Value);
    out += ')';
}

// A term of the chain being written flat: the same kind of operator, written
// as a plain infix operator (numbers on both sides of a sum).
bool EmitterBase::inFlatChain(const Expr& x, bool product) {
    if (x.kind != ExprKind::Binary || x.boundTo) return false;
    if (product) return x.op == Op::Mul;
    // A sum counts only when it is numeric, meaning it is written with + or - and not through
    // jet_add. A Div or a mixed operator ends the chain.
    return (x.op == Op::Add || x.op == Op::Sub) && isNumeric(x);
}

// Writes fn(args...), each argument in value context.
void EmitterBase::function(const char* fn, std::initializer_list<const Expr*> args) {
    out += fn;
    out += '(';
    bool first = true;
    for (const Expr* a : args) {
        if (!first) out += ", ";
        first = false;
        expr(*a, Ctx::Value);
    }
    out += ')';
}

// min and max are inclusive bounds on the number of arguments.
void EmitterBase::arity(const Expr& e, std::size_t min, std::size_t max) {
    if (e.args.size() < min || e.args.size() > max) error("wrong number of arguments to " + e.text + "()", e.pos);
}

void EmitterBase::plain(const Expr& e, const char* sqlName, std::size_t min, std::size_t max) {
    arity(e, min, max);
    out += sqlName;
    out += '(';
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (i) out += ", ";
        expr(*e.args[i], Ctx::Value);
    }
    out += ')';
}

void EmitterBase::call(const Expr& e) {
    const std::string& f = e.text;
    // iif(c, a, b) becomes CASE WHEN c THEN a ELSE b END, with its first argument in condition
    // context.
    if (f == "iif") {
        arity(e, 3, 3);
        out += "CASE WHEN ";
        expr(*e.args[0], Ctx::Bool);
        out += " THEN ";
        expr(*e.args[1], Ctx::Value);
        out += " ELSE ";
        expr(*e.args[2], Ctx::Value);
        out += " END";
    } else if (f == "switch") {
        // Needs a non-empty, even list: each odd argument is a condition and the next is its
        // value. There is no ELSE, so a switch with no matching condition yields NULL.
        if (e.args.empty() || e.args.size() % 2) error("switch() needs pairs of condition and value", e.pos);
        out += "CASE";
        for (std::size_t i = 0; i < e.args.size(); i += 2) {
            out += " WHEN ";
            expr(*e.args[i], Ctx::Bool);
            out += " THEN ";
            expr(*e.args[i + 1], Ctx::Value);
        }
        out += " END";
    } else if (f == "isnull") {
        arity(e, 1, 1);
        out += '(';
        expr(*e.args[0], Ctx::Value);
        out += " IS NULL)";
    } else if (f == "count") {
        arity(e, 1, 1);
        out += "count(";
        // Only a bare count(*) passes. starOk() admits the star, and a qualified t.* is rejected
        // first.
        if (e.args[0]->kind == ExprKind::Star && !e.args[0]->qualifier.empty())
            error("count(t.*) is not supported", e.pos);
        starOk(*e.args[0], Ctx::Value);
        out += ')';
    } else if (f == "sum" || f == "min" || f == "max" || f == "avg") {
        arity(e, 1, 1);
        // These aggregates take one real argument. A '*' is rejected with its own message before
        // plain() writes the call under the same name.
        if (e.args[0]->kind == ExprKind::Star) error(f + "(*) is not allowed", e.pos);
        plain(e, f.c_str(), 1, 1);
    } else if (!engineCall(e)) {
        error("unsupported function " + f + "()", e.pos);
    }
}

}  // namespace jetsql::emit
