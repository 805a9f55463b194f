#include "SqliteEmitter.h"
#include "Collation.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Translator.h"

namespace jetsql {

using namespace ast;

namespace {

enum class Ctx { Value, Bool };

[[noreturn]] void error(const std::string& what, std::size_t pos) {
    throw TranslateError(what + " (at position " + std::to_string(pos) + ")", pos);
}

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

const Expr& target(const Expr& e) { return e.boundTo ? target(*e.boundTo) : e; }

bool isColumn(const Expr& e) { return target(e).kind == ExprKind::Column; }

// True when the value is a number whatever the operands hold.
bool isNumeric(const Expr& x) {
    const Expr& e = target(x);
    switch (e.kind) {
    case ExprKind::Number:
    case ExprKind::Bool: return true;
    case ExprKind::Unary: return e.op == Op::Neg || e.op == Op::Not || (e.op == Op::Plus && isNumeric(*e.args[0]));
    case ExprKind::Binary:
        if (e.op == Op::Add || e.op == Op::Sub) return isNumeric(*e.args[0]) && isNumeric(*e.args[1]);
        return e.op != Op::Concat;
    case ExprKind::Call: {
        static constexpr const char* kNumeric[] = {"count", "sum", "avg", "abs", "int", "fix", "round", "len",
                                                   "year", "month", "day", "hour", "minute", "second",
                                                   "val", "cdbl", "csng", "cint", "clng", "isnull", "instr"};
        for (const char* n : kNumeric)
            if (e.text == n) return true;
        return false;
    }
    default: return isBoolean(e);
    }
}

bool needsQuoting(const std::string& name) {
    if (name.empty()) return true;
    if (name[0] >= '0' && name[0] <= '9') return true;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
        if (!plain) return true;
    }
    return sqlite3_keyword_check(name.data(), int(name.size())) != 0;
}

void appendName(std::string& out, const std::string& name) {
    if (!needsQuoting(name)) {
        out += name;
        return;
    }
    out += '"';
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendString(std::string& out, const std::string& value) {
    out += '\'';
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
}

// Jet's * and ? wildcards become SQLite's % and _. Patterns with character
// lists or digit wildcards go to jet_like instead.
bool simpleLikePattern(const std::string& p, std::string& out) {
    out.clear();
    for (char c : p) {
        if (c == '[' || c == '#') return false;
        out += c == '*' ? '%' : c == '?' ? '_' : c;
    }
    return true;
}

// The text of a contains-match ("%text%" with no other wildcard) that a
// search table of trigrams can narrow: at least three characters.
bool searchNeedle(const std::string& pattern, std::string& needle) {
    if (pattern.size() < 2 || pattern.front() != '%' || pattern.back() != '%') return false;
    needle = pattern.substr(1, pattern.size() - 2);
    if (needle.find_first_of("%_") != std::string::npos) return false;
    int chars = 0;
    for (unsigned char c : needle)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars >= 3;
}

// The emitter recurses along the tree; deeper trees are refused.
constexpr int kMaxDepth = 3000;

class Emitter {
public:
    std::string out;
    int depth = 0;
    std::size_t maxBytes = 0;

    void statement(const Statement& st) {
        switch (st.kind) {
        case ast::StatementKind::Select: query(*st.query); break;
        case ast::StatementKind::Insert:
            out += "INSERT INTO ";
            appendName(out, st.table);
            if (!st.columns.empty()) {
                out += " (";
                for (std::size_t i = 0; i < st.columns.size(); ++i) {
                    if (i) out += ", ";
                    appendName(out, st.columns[i]);
                }
                out += ')';
            }
            if (st.query) {
                out += ' ';
                query(*st.query);
            } else {
                out += " VALUES (";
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
            appendName(out, st.table);
            if (!st.tableAlias.empty()) {
                out += " AS ";
                appendName(out, st.tableAlias);
            }
            out += " SET ";
            for (std::size_t i = 0; i < st.assignments.size(); ++i) {
                if (i) out += ", ";
                appendName(out, st.assignments[i].column);
                out += " = ";
                expr(*st.assignments[i].value, Ctx::Value);
            }
            where(st.where.get());
            break;
        case ast::StatementKind::Delete:
            out += "DELETE FROM ";
            appendName(out, st.table);
            if (!st.tableAlias.empty()) {
                out += " AS ";
                appendName(out, st.tableAlias);
            }
            where(st.where.get());
            break;
        case ast::StatementKind::CreateTable: create(st); break;
        case ast::StatementKind::DropTable:
            out += "DROP TABLE ";
            appendName(out, st.table);
            break;
        }
    }

private:
    bool allowStar_ = false;

    void starOk(const Expr& e, Ctx ctx) {
        allowStar_ = e.kind == ExprKind::Star;
        expr(e, ctx);
        allowStar_ = false;
    }

    void where(const Expr* w) {
        if (!w) return;
        out += " WHERE ";
        expr(*w, Ctx::Bool);
    }

    void create(const Statement& st) {
        out += "CREATE TABLE ";
        appendName(out, st.table);
        out += " (";
        for (std::size_t i = 0; i < st.columnDefs.size(); ++i) {
            const ColumnDef& c = st.columnDefs[i];
            if (i) out += ", ";
            appendName(out, c.name);
            out += ' ';
            const std::string& t = c.type;
            auto any = [&](std::initializer_list<const char*> names) {
                return std::any_of(names.begin(), names.end(), [&](const char* n) { return t == n; });
            };
            if (any({"INT", "INTEGER", "LONG", "SMALLINT", "SHORT", "BYTE", "TINYINT", "INTEGER1", "INTEGER2", "INTEGER4"})) {
                out += "INTEGER";
            } else if (any({"COUNTER", "AUTOINCREMENT", "IDENTITY"})) {
                out += "INTEGER PRIMARY KEY AUTOINCREMENT";
            } else if (any({"FLOAT", "DOUBLE", "REAL", "SINGLE", "NUMBER", "NUMERIC", "DECIMAL", "CURRENCY", "MONEY", "FLOAT4", "FLOAT8"})) {
                out += "DOUBLE";
            } else if (any({"TEXT", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "STRING", "ALPHANUMERIC", "CHARACTER"})) {
                out += "VARCHAR(" + std::to_string(c.size > 0 ? c.size : 255) + ") COLLATE NOCASE";
            } else if (any({"MEMO", "LONGTEXT", "NTEXT", "NOTE", "LONGCHAR"})) {
                out += "TEXT COLLATE NOCASE";
            } else if (any({"DATE", "DATETIME", "TIME", "TIMESTAMP"})) {
                out += "DATETIME";
            } else if (any({"BIT", "YESNO", "LOGICAL", "LOGICAL1", "BOOLEAN"})) {
                out += "BOOLEAN";
            } else if (any({"BINARY", "VARBINARY", "IMAGE", "LONGBINARY", "OLEOBJECT", "GENERAL"})) {
                out += "BLOB";
            } else {
                error("unknown column type " + t, 0);
            }
            if (c.notNull) out += " NOT NULL";
            if (c.primaryKey) out += " PRIMARY KEY";
        }
        out += ')';
    }

    // ---- queries ----------------------------------------------------------

    // unordered: the caller's rows are summed and their order cannot show.
    void query(const Query& q, bool unordered = false) {
        const bool compound = q.cores.size() > 1;
        for (std::size_t i = 0; i < q.cores.size(); ++i) {
            if (i) out += q.unionAll[i - 1] ? " UNION ALL " : " UNION ";
            const SelectCore& c = q.cores[i];
            if (compound && c.top >= 0) {
                // SQLite has no LIMIT on one member of a compound select.
                out += "SELECT * FROM (";
                core(c);
                out += " LIMIT " + std::to_string(c.top) + ")";
            } else {
                core(c);
            }
        }
        bool limited = false;
        for (const SelectCore& c : q.cores) limited = limited || c.top >= 0;
        if (!q.orderBy.empty() && !(unordered && !limited)) {
            out += " ORDER BY ";
            for (std::size_t i = 0; i < q.orderBy.size(); ++i) {
                if (i) out += ", ";
                const Expr& e = *q.orderBy[i].expr;
                if (compound && e.kind == ExprKind::Column && !e.qualifier.empty()) {
                    // A compound select is ordered by its result columns.
                    appendName(out, e.text);
                } else {
                    expr(e, Ctx::Value);
                }
                // Text sorts as the client's engine sorted it: Chinese by pinyin.
                // Integer columns sort alike under any collation and may then
                // follow their index.
                if (!e.integerColumn) {
                    out += " COLLATE ";
                    out += kSortCollation;
                }
                if (q.orderBy[i].descending) out += " DESC";
            }
        }
        if (!compound && q.cores.front().top >= 0) out += " LIMIT " + std::to_string(q.cores.front().top);
    }

    void core(const SelectCore& c) {
        out += "SELECT ";
        if (c.distinct) out += "DISTINCT ";
        int unnamed = 1000;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            if (i) out += ", ";
            const SelectItem& it = c.items[i];
            starOk(*it.expr, Ctx::Value);
            if (!it.alias.empty()) {
                out += " AS ";
                appendName(out, it.alias);
            } else if (it.expr->kind != ExprKind::Column && it.expr->kind != ExprKind::Star) {
                // The dialect names an unnamed expression Expr1000, Expr1001, ...
                out += " AS Expr" + std::to_string(unnamed++);
            }
        }
        if (!c.from.empty()) {
            out += " FROM ";
            // Totals over a sorted list (a report's footer) need not sort it.
            const bool totals = c.groupBy.empty() && !c.having && std::all_of(c.items.begin(), c.items.end(), [](const SelectItem& it) {
                const Expr& e = *it.expr;
                return e.kind == ExprKind::Call &&
                       (e.text == "sum" || e.text == "count" || e.text == "min" || e.text == "max" || e.text == "avg");
            });
            for (std::size_t i = 0; i < c.from.size(); ++i) {
                if (i) out += ", ";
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

    void tableRef(const TableRef& r, bool parenthesiseJoin, bool unordered = false) {
        switch (r.kind) {
        case TableRef::Kind::Table:
            appendName(out, r.name);
            if (!r.alias.empty()) {
                out += " AS ";
                appendName(out, r.alias);
            }
            break;
        case TableRef::Kind::Derived:
            out += '(';
            query(*r.query, unordered);
            out += ')';
            if (!r.alias.empty()) {
                out += " AS ";
                appendName(out, r.alias);
            }
            break;
        case TableRef::Kind::Join:
            if (parenthesiseJoin) out += '(';
            tableRef(*r.left, false);
            out += r.joinType == JoinType::Inner ? " INNER JOIN " : r.joinType == JoinType::Left ? " LEFT JOIN " : " RIGHT JOIN ";
            tableRef(*r.right, true);
            out += " ON ";
            expr(*r.on, Ctx::Bool);
            if (parenthesiseJoin) out += ')';
            break;
        }
    }

    // ---- expressions ------------------------------------------------------

    struct Deeper {
        int& depth;
        Deeper(int& d, std::size_t pos) : depth(d) {
            if (++depth > kMaxDepth) {
                --depth;
                error("the statement is nested too deeply", pos);
            }
        }
        ~Deeper() { --depth; }
    };

    void expr(const Expr& e, Ctx ctx) {
        Deeper guard(depth, e.pos);
        if (out.size() > maxBytes) error("the translated statement is too long", e.pos);
        if (e.boundTo) {
            out += '(';
            expr(*e.boundTo, ctx);
            out += ')';
            return;
        }
        if (ctx == Ctx::Value && isBoolean(e)) {
            // Jet's true is -1.
            out += "-(";
            expr(e, Ctx::Bool);
            out += ')';
            return;
        }
        switch (e.kind) {
        case ExprKind::Null: out += "NULL"; break;
        case ExprKind::Bool:
            out += e.boolValue ? (ctx == Ctx::Bool ? "1" : "-1") : "0";
            break;
        case ExprKind::Number: out += e.text; break;
        case ExprKind::String:
        case ExprKind::Date: appendString(out, e.text); break;
        case ExprKind::Column:
            if (!e.qualifier.empty()) {
                appendName(out, e.qualifier);
                out += '.';
            }
            appendName(out, e.text);
            break;
        case ExprKind::Star:
            if (!allowStar_) error("'*' is only allowed as a select item or in count(*)", e.pos);
            if (!e.qualifier.empty()) {
                appendName(out, e.qualifier);
                out += '.';
            }
            out += '*';
            break;
        case ExprKind::Unary: unary(e, ctx); break;
        case ExprKind::Binary: binary(e); break;
        case ExprKind::Between:
            out += '(';
            compared(*e.args[0], e.args[1].get());
            out += e.negated ? " NOT BETWEEN " : " BETWEEN ";
            expr(*e.args[1], Ctx::Value);
            out += " AND ";
            expr(*e.args[2], Ctx::Value);
            out += ')';
            break;
        case ExprKind::InList:
            out += '(';
            compared(*e.args[0], e.args[1].get());
            out += e.negated ? " NOT IN (" : " IN (";
            for (std::size_t i = 1; i < e.args.size(); ++i) {
                if (i > 1) out += ", ";
                expr(*e.args[i], Ctx::Value);
            }
            out += "))";
            break;
        case ExprKind::InQuery:
            out += '(';
            compared(*e.args[0], nullptr);
            out += e.negated ? " NOT IN (" : " IN (";
            query(*e.query);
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
        case ExprKind::Call: call(e, ctx); break;
        }
    }

    // The left operand of a comparison. Columns compare by their declared
    // collation (text columns are NOCASE); other text values are compared
    // without regard to case as the dialect does.
    void compared(const Expr& l, const Expr* r) {
        expr(l, Ctx::Value);
        const bool anyColumn = isColumn(l) || (r && isColumn(*r));
        const bool allNumeric = isNumeric(l) && (!r || isNumeric(*r));
        if (!anyColumn && !allNumeric) out += " COLLATE NOCASE";
    }

    void unary(const Expr& e, Ctx ctx) {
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
        default: expr(*e.args[0], ctx); break;
        }
    }

    static const char* comparisonSql(Op op) {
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

    void flattenConcat(const Expr& e, std::vector<const Expr*>& parts) {
        if (e.kind == ExprKind::Binary && e.op == Op::Concat && !e.boundTo) {
            flattenConcat(*e.args[0], parts);
            flattenConcat(*e.args[1], parts);
        } else {
            parts.push_back(&e);
        }
    }

    void binary(const Expr& e) {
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
            out += '(';
            compared(l, &r);
            out += cmp;
            expr(r, Ctx::Value);
            out += ')';
            return;
        }
        switch (e.op) {
        case Op::And:
        case Op::Or:
            out += '(';
            expr(l, Ctx::Bool);
            out += e.op == Op::And ? " AND " : " OR ";
            expr(r, Ctx::Bool);
            out += ')';
            return;
        case Op::Concat: {
            std::vector<const Expr*> parts;
            flattenConcat(e, parts);
            out += "jet_concat(";
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (i) out += ", ";
                expr(*parts[i], Ctx::Value);
            }
            out += ')';
            return;
        }
        case Op::Add:
            if (!isNumeric(l) || !isNumeric(r)) {
                // Text + text concatenates; a number and a numeric text add.
                function("jet_add", {&l, &r});
                return;
            }
            infix(l, " + ", r);
            return;
        case Op::Sub:
            if (!isNumeric(l) || !isNumeric(r)) {
                // Numeric texts subtract; dates move by days.
                function("jet_sub", {&l, &r});
                return;
            }
            infix(l, " - ", r);
            return;
        case Op::Mul: infix(l, " * ", r); return;
        case Op::Div:
            // Always floating point: 7/2 is 3.5.
            out += "(CAST(";
            expr(l, Ctx::Value);
            out += " AS REAL) / ";
            expr(r, Ctx::Value);
            out += ')';
            return;
        case Op::IntDiv: function("jet_idiv", {&l, &r}); return;
        case Op::Mod: function("jet_mod", {&l, &r}); return;
        default: error("unsupported operator", e.pos);
        }
    }

    void infix(const Expr& l, const char* op, const Expr& r) {
        out += '(';
        expr(l, Ctx::Value);
        out += op;
        expr(r, Ctx::Value);
        out += ')';
    }

    void function(const char* name, std::initializer_list<const Expr*> args) {
        out += name;
        out += '(';
        bool first = true;
        for (const Expr* a : args) {
            if (!first) out += ", ";
            first = false;
            expr(*a, Ctx::Value);
        }
        out += ')';
    }

    void like(const Expr& e) {
        const Expr& pattern = *e.args[1];
        std::string simple;
        out += '(';
        if (pattern.kind == ExprKind::String && simpleLikePattern(pattern.text, simple)) {
            expr(*e.args[0], Ctx::Value);
            out += e.negated ? " NOT LIKE " : " LIKE ";
            appendString(out, simple);
            std::string needle;
            if (!e.searchTable.empty() && searchNeedle(simple, needle)) {
                // The rows whose text holds the needle's trigrams, found
                // through the search table; the LIKE above stays the judge.
                std::string phrase = "{" + e.args[0]->text + "} : \"";
                for (char c : needle) {
                    if (c == '"') phrase += '"';
                    phrase += c;
                }
                phrase += '"';
                out += " AND ";
                appendName(out, e.searchOwner);
                out += ".ID IN (SELECT rowid FROM ";
                appendName(out, e.searchTable);
                out += " WHERE ";
                appendName(out, e.searchTable);
                out += " MATCH ";
                appendString(out, phrase);
                out += ')';
            }
        } else {
            if (e.negated) out += "NOT ";
            function("jet_like", {e.args[0].get(), &pattern});
        }
        out += ')';
    }

    void arity(const Expr& e, std::size_t min, std::size_t max) {
        if (e.args.size() < min || e.args.size() > max)
            error("wrong number of arguments to " + e.text + "()", e.pos);
    }

    void datePart(const Expr& e, const char* fmt) {
        arity(e, 1, 1);
        out += "CAST(strftime('";
        out += fmt;
        out += "', ";
        expr(*e.args[0], Ctx::Value);
        out += ") AS INTEGER)";
    }

    void call(const Expr& e, Ctx ctx) {
        const std::string& f = e.text;
        auto plain = [&](const char* sqlName, std::size_t min, std::size_t max) {
            arity(e, min, max);
            out += sqlName;
            out += '(';
            for (std::size_t i = 0; i < e.args.size(); ++i) {
                if (i) out += ", ";
                expr(*e.args[i], Ctx::Value);
            }
            out += ')';
        };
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
        } else if (f == "nz") {
            arity(e, 1, 2);
            out += "coalesce(";
            expr(*e.args[0], Ctx::Value);
            out += ", ";
            if (e.args.size() == 2) expr(*e.args[1], Ctx::Value);
            else out += "''";
            out += ')';
        } else if (f == "val") {
            plain("jet_val", 1, 1);
        } else if (f == "format") {
            plain("jet_format", 1, 2);
        } else if (f == "cstr") {
            plain("jet_text", 1, 1);
        } else if (f == "year") {
            datePart(e, "%Y");
        } else if (f == "month") {
            datePart(e, "%m");
        } else if (f == "day") {
            datePart(e, "%d");
        } else if (f == "hour") {
            datePart(e, "%H");
        } else if (f == "minute") {
            datePart(e, "%M");
        } else if (f == "second") {
            datePart(e, "%S");
        } else if (f == "now") {
            arity(e, 0, 0);
            out += "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')";
        } else if (f == "date") {
            arity(e, 0, 0);
            out += "date('now', 'localtime')";
        } else if (f == "time") {
            arity(e, 0, 0);
            out += "time('now', 'localtime')";
        } else if (f == "len") {
            plain("length", 1, 1);
        } else if (f == "left") {
            arity(e, 2, 2);
            out += "substr(";
            expr(*e.args[0], Ctx::Value);
            out += ", 1, ";
            expr(*e.args[1], Ctx::Value);
            out += ')';
        } else if (f == "right") {
            plain("jet_right", 2, 2);
        } else if (f == "mid") {
            plain("substr", 2, 3);
        } else if (f == "trim" || f == "ltrim" || f == "rtrim") {
            arity(e, 1, 1);
            out += f;
            out += '(';
            expr(*e.args[0], Ctx::Value);
            out += ", ' ')";
        } else if (f == "ucase") {
            plain("upper", 1, 1);
        } else if (f == "lcase") {
            plain("lower", 1, 1);
        } else if (f == "int") {
            plain("jet_int", 1, 1);
        } else if (f == "fix") {
            plain("jet_fix", 1, 1);
        } else if (f == "abs") {
            plain("abs", 1, 1);
        } else if (f == "round") {
            plain("jet_round", 1, 2);
        } else if (f == "cdbl" || f == "csng") {
            arity(e, 1, 1);
            out += "CAST(";
            expr(*e.args[0], Ctx::Value);
            out += " AS REAL)";
        } else if (f == "cint" || f == "clng") {
            arity(e, 1, 1);
            out += "CAST(jet_round(";
            expr(*e.args[0], Ctx::Value);
            out += ") AS INTEGER)";
        } else if (f == "instr") {
            arity(e, 2, 2);
            out += "instr(lower(";
            expr(*e.args[0], Ctx::Value);
            out += "), lower(";
            expr(*e.args[1], Ctx::Value);
            out += "))";
        } else if (f == "count") {
            arity(e, 1, 1);
            out += "count(";
            if (e.args[0]->kind == ExprKind::Star && !e.args[0]->qualifier.empty()) error("count(t.*) is not supported", e.pos);
            starOk(*e.args[0], Ctx::Value);
            out += ')';
        } else if (f == "sum" || f == "min" || f == "max" || f == "avg") {
            arity(e, 1, 1);
            if (e.args[0]->kind == ExprKind::Star) error(f + "(*) is not allowed", e.pos);
            plain(f.c_str(), 1, 1);
        } else {
            error("unsupported function " + f + "()", e.pos);
        }
        (void)ctx;
    }
};

}  // namespace

std::string emitSqlite(const Statement& st, std::size_t maxBytes) {
    Emitter em;
    em.maxBytes = maxBytes;
    em.out.reserve(256);
    em.statement(st);
    return std::move(em.out);
}

}  // namespace jetsql
