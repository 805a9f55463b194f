// Recursive-descent parser for the Jet dialect.
#include "Parser.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "Lexer.h"
#include "Translator.h"
#include "TreeLimits.h"

namespace jetsql {

using namespace ast;

namespace {

using limits::kMaxChainTerms;
using limits::kMaxFromItems;
using limits::kMaxNesting;
using limits::kMaxTreeDepth;

// The column type names CREATE TABLE accepts, compared against the upper-cased identifier; a name
// missing here makes the statement fail with "expected a column type".
constexpr std::array<std::string_view, 52> kColumnTypes = {
    "INT",       "INTEGER",    "LONG",      "SMALLINT",      "SHORT",    "BYTE",    "TINYINT",      "INTEGER1",
    "INTEGER2",  "INTEGER4",   "COUNTER",   "AUTOINCREMENT", "IDENTITY", "FLOAT",   "DOUBLE",       "REAL",
    "SINGLE",    "NUMBER",     "NUMERIC",   "DECIMAL",       "CURRENCY", "MONEY",   "FLOAT4",       "FLOAT8",
    "TEXT",      "VARCHAR",    "CHAR",      "NVARCHAR",      "NCHAR",    "STRING",  "ALPHANUMERIC", "CHARACTER",
    "MEMO",      "LONGTEXT",   "NTEXT",     "NOTE",          "LONGCHAR", "DATE",    "DATETIME",     "TIME",
    "TIMESTAMP", "BIT",        "YESNO",     "LOGICAL",       "LOGICAL1", "BOOLEAN", "BINARY",       "VARBINARY",
    "IMAGE",     "LONGBINARY", "OLEOBJECT", "GENERAL"};

bool knownType(const std::string& upper) {
    return std::find(kColumnTypes.begin(), kColumnTypes.end(), upper) != kColumnTypes.end();
}

// Only ASCII letters change; call() uses it so function names reach the tree in one case whatever
// the spelling.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Tokens are made once in the constructor, so tokenize errors come before any parsing; i_ walks
// them forward only, and a reference returned by peek or next stays valid because toks_ is never
// changed afterwards.
class Parser {
public:
    explicit Parser(std::string_view sql) : sql_(sql), toks_(tokenize(sql)) {}

    // Dispatches on the first keyword; after the statement an optional semicolon may follow, and
    // any further token fails, so two statements in one text are refused.
    Statement statement() {
        Statement st;
        const Token& t = peek();
        if (t.is("SELECT")) {
            st.kind = ast::StatementKind::Select;
            st.query = query();
        } else if (t.is("INSERT")) {
            insert(st);
        } else if (t.is("UPDATE")) {
            update(st);
        } else if (t.is("DELETE")) {
            del(st);
        } else if (t.is("CREATE")) {
            create(st);
        } else if (t.is("DROP")) {
            next();
            expectKeyword("TABLE");
            st.kind = ast::StatementKind::DropTable;
            st.table = name("a table name");
        } else {
            fail(t);
        }
        if (peek().is(";")) next();
        if (peek().type != TokenType::End) fail(peek());
        // The count of ? markers seen anywhere in the statement, each numbered in primary().
        st.parameters = parameters_;
        return st;
    }

private:
    std::string_view sql_;
    std::vector<Token> toks_;
    // Index of the current token; it never passes the final End token.
    std::size_t i_ = 0;
    // Current nesting of guarded calls (queries, expressions, joins, NOT and signs), compared to
    // kMaxNesting.
    int depth_ = 0;
    int parameters_ = 0;

    // Counts one level of recursion for the lifetime of the guard; the count rises before the
    // test, so the call that would exceed kMaxNesting is the one refused.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser, std::size_t pos) : p(parser) {
            if (++p.depth_ > kMaxNesting)
                throw TranslateError("statement nested too deeply at position " + std::to_string(pos), pos);
        }
        ~DepthGuard() { --p.depth_; }
    };

    // Counts one more operator of a chain; refuses chains that are too long.
    void chained(int& terms, std::size_t pos, std::string_view what) const {
        // terms starts at 0 in each caller, so with kMaxChainTerms at N the N-th call throws and
        // at most N-1 operators of one kind follow each other; comparison() calls this once per
        // loop pass, including the pass that ends the chain.
        if (++terms >= kMaxChainTerms)
            throw TranslateError("more than " + std::to_string(kMaxChainTerms) + " " + std::string(what) +
                                     " in a row at position " + std::to_string(pos),
                                 pos);
    }

    // Every node's height is known when it is finished: a statement whose
    // tree would be deeper than the walks may descend is refused here,
    // before anything recurses along it.
    static void checkHeight(int height, std::size_t pos) {
        if (height > kMaxTreeDepth)
            throw TranslateError("the statement is nested too deeply (more than " + std::to_string(kMaxTreeDepth) +
                                     " levels) at position " + std::to_string(pos),
                                 pos);
    }
    // Height is one more than the tallest argument or subquery; leaves built with make() alone are
    // not passed here, and every composite node is, so the depth test runs as each node is
    // completed, bottom up.
    static ExprPtr finish(ExprPtr e) {
        int below = 0;
        for (const auto& a : e->args) below = std::max(below, a->height);
        if (e->query) below = std::max(below, e->query->height);
        e->height = below + 1;
        checkHeight(e->height, e->pos);
        return e;
    }
    // Same rule for table references, counting both join sides, the ON condition and a derived
    // table's query.
    static void finish(TableRef& r) {
        int below = 0;
        if (r.left) below = std::max(below, r.left->height);
        if (r.right) below = std::max(below, r.right->height);
        if (r.on) below = std::max(below, r.on->height);
        if (r.query) below = std::max(below, r.query->height);
        r.height = below + 1;
        checkHeight(r.height, r.pos);
    }
    // A query's height covers every SELECT of a UNION, including its items, FROM, WHERE, GROUP BY
    // and HAVING, plus the shared ORDER BY, with one test at the query's start position.
    static void finish(Query& q, std::size_t pos) {
        int below = 0;
        auto take = [&below](const ExprPtr& e) {
            if (e) below = std::max(below, e->height);
        };
        for (const SelectCore& c : q.cores) {
            for (const SelectItem& it : c.items) take(it.expr);
            for (const TableRefPtr& r : c.from) below = std::max(below, r->height);
            take(c.where);
            for (const ExprPtr& g : c.groupBy) take(g);
            take(c.having);
        }
        for (const OrderItem& o : q.orderBy) take(o.expr);
        q.height = below + 1;
        checkHeight(q.height, pos);
    }

    // Looking ahead past the end returns the End token, since tokenize always puts one last and
    // size()-1 therefore indexes it.
    const Token& peek(std::size_t ahead = 0) const {
        const std::size_t k = std::min(i_ + ahead, toks_.size() - 1);
        return toks_[k];
    }
    // Returns the token it leaves; at End it does not advance, so repeated calls keep returning
    // End.
    const Token& next() {
        const Token& t = toks_[i_];
        if (i_ + 1 < toks_.size()) ++i_;
        return t;
    }
    bool accept(std::string_view s) {
        if (peek().is(s)) {
            next();
            return true;
        }
        return false;
    }

    // Literals are shown with their delimiters (text always with single quotes) and cut after 40
    // characters, so a 50-character string shows its first 40 plus "...".
    [[noreturn]] void fail(const Token& t, std::string_view expected = {}) const {
        std::string msg;
        if (t.type == TokenType::End) {
            msg = "unexpected end of statement";
        } else {
            std::string shown;
            switch (t.type) {
            case TokenType::String: shown = "'" + t.text + "'"; break;
            case TokenType::Date: shown = "#" + t.text + "#"; break;
            case TokenType::Quoted: shown = "[" + t.text + "]"; break;
            default: shown = t.text;
            }
            if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
            msg = "unexpected '" + shown + "'";
        }
        msg += " at position " + std::to_string(t.pos);
        if (!expected.empty()) msg += " (expected " + std::string(expected) + ")";
        throw TranslateError(msg, t.pos);
    }
    [[noreturn]] void unsupported(const Token& t, const std::string& what) const {
        throw TranslateError(what + " is not supported (at position " + std::to_string(t.pos) + ", '" + t.text + "')",
                             t.pos);
    }

    void expect(std::string_view sym) {
        if (!accept(sym)) fail(peek(), "'" + std::string(sym) + "'");
    }
    void expectKeyword(std::string_view kw) {
        if (!accept(kw)) fail(peek(), std::string(kw));
    }

    // Bracketed names and unreserved identifiers qualify, including the unreserved keywords EQV,
    // IMP, PRIMARY and KEY.
    bool isNameToken(const Token& t) const {
        return t.type == TokenType::Quoted || (t.type == TokenType::Identifier && !t.reserved());
    }
    // Returns the name without brackets for a Quoted token; what is the wording put after
    // "expected" when the token is not a name.
    std::string name(std::string_view what) {
        const Token& t = peek();
        if (!isNameToken(t)) fail(t, what);
        next();
        return t.text;
    }

    // ---- statements -------------------------------------------------------

    void insert(Statement& st) {
        // Only one VALUES row is read; the count check runs only when a column list was given, so
        // INSERT INTO t (a, b) VALUES (1) fails at the position of 1.
        st.kind = ast::StatementKind::Insert;
        next();
        expectKeyword("INTO");
        st.table = name("a table name");
        if (accept("(")) {
            do st.columns.push_back(name("a column name"));
            while (accept(","));
            expect(")");
        }
        if (accept("VALUES")) {
            expect("(");
            std::vector<ExprPtr> row;
            do row.push_back(expr());
            while (accept(","));
            expect(")");
            if (!st.columns.empty() && row.size() != st.columns.size())
                throw TranslateError("the number of values does not match the column list (at position " +
                                         std::to_string(row.front()->pos) + ")",
                                     row.front()->pos);
            st.rows.push_back(std::move(row));
        } else if (peek().is("SELECT")) {
            st.query = query();
        } else {
            fail(peek(), "VALUES or SELECT");
        }
    }

    void update(Statement& st) {
        st.kind = ast::StatementKind::Update;
        next();
        st.table = name("a table name");
        // An alias is recognised when a name or AS follows the table name; SET is reserved, so it
        // never becomes the alias.
        if (isNameToken(peek()) || peek().is("AS")) {
            accept("AS");
            st.tableAlias = name("an alias");
        }
        expectKeyword("SET");
        do {
            Assignment a;
            a.column = name("a column name");
            // For alias.column only the part after the dot is kept; the qualifier is dropped.
            if (accept(".")) a.column = name("a column name");  // alias.column
            expect("=");
            a.value = expr();
            st.assignments.push_back(std::move(a));
        } while (accept(","));
        if (accept("WHERE")) st.where = expr();
    }

    void del(Statement& st) {
        st.kind = ast::StatementKind::Delete;
        next();
        // Accepts DELETE FROM t, DELETE * FROM t and DELETE t.* FROM t; the name before .* is
        // skipped, not checked against the table.
        if (!peek().is("FROM")) {
            // DELETE * FROM t, DELETE t.* FROM t
            if (accept("*")) {
            } else if (isNameToken(peek()) && peek(1).is(".") && peek(2).is("*")) {
                next();
                next();
                next();
            } else {
                fail(peek(), "FROM");
            }
        }
        expectKeyword("FROM");
        st.table = name("a table name");
        if (isNameToken(peek()) || peek().is("AS")) {
            accept("AS");
            st.tableAlias = name("an alias");
        }
        if (accept("WHERE")) st.where = expr();
    }

    void create(Statement& st) {
        st.kind = ast::StatementKind::CreateTable;
        next();
        expectKeyword("TABLE");
        st.table = name("a table name");
        expect("(");
        do {
            ColumnDef c;
            c.name = name("a column name");
            const Token& t = peek();
            // The type must be a plain identifier from kColumnTypes; the upper-cased spelling is
            // stored, so text and TEXT give the same type.
            if (t.type != TokenType::Identifier || !knownType(t.upper)) fail(t, "a column type");
            next();
            c.type = t.upper;
            if (accept("(")) {
                const Token& n = peek();
                if (n.type != TokenType::Number) fail(n, "a size");
                next();
                // atoi reads only the leading whole number, so a size written 10.5 becomes 10; a
                // scale after a comma is accepted and discarded.
                c.size = std::atoi(n.text.c_str());
                if (accept(",")) {
                    if (peek().type != TokenType::Number) fail(peek(), "a scale");
                    next();
                }
                expect(")");
            }
            // Column options come in any order and may repeat; a bare NULL is accepted and changes
            // nothing, NOT NULL and PRIMARY KEY set their flags.
            for (;;) {
                if (accept("NOT")) {
                    expectKeyword("NULL");
                    c.notNull = true;
                } else if (peek().is("NULL")) {
                    next();
                } else if (peek().is("PRIMARY")) {
                    next();
                    if (!peek().is("KEY")) fail(peek(), "KEY");
                    next();
                    c.primaryKey = true;
                } else {
                    break;
                }
            }
            st.columnDefs.push_back(std::move(c));
        } while (accept(","));
        expect(")");
    }

    // ---- queries ----------------------------------------------------------

    std::unique_ptr<Query> query() {
        // unionAll gets one flag per UNION, so it always has one entry fewer than cores and flag k
        // belongs to the SELECT at k+1; ORDER BY follows the last SELECT and applies to the whole
        // query.
        DepthGuard guard(*this, peek().pos);
        const std::size_t pos = peek().pos;
        auto q = std::make_unique<Query>();
        q->cores.push_back(core());
        while (accept("UNION")) {
            q->unionAll.push_back(accept("ALL"));
            if (!peek().is("SELECT")) fail(peek(), "SELECT");
            q->cores.push_back(core());
        }
        if (accept("ORDER")) {
            expectKeyword("BY");
            do {
                OrderItem o;
                o.expr = expr();
                if (accept("DESC"))
                    o.descending = true;
                else
                    accept("ASC");
                q->orderBy.push_back(std::move(o));
            } while (accept(","));
        }
        finish(*q, pos);
        return q;
    }

    // DISTINCT and DISTINCTROW both just set distinct.
    SelectCore core() {
        SelectCore c;
        c.pos = peek().pos;
        expectKeyword("SELECT");
        if (accept("DISTINCT") || accept("DISTINCTROW"))
            c.distinct = true;
        else
            accept("ALL");
        if (peek().is("TOP")) {
            const Token& topTok = next();
            const Token& n = peek();
            // TOP takes digits only, so TOP 1.5 and TOP 1e3 fail here.
            if (n.type != TokenType::Number || n.text.find_first_not_of("0123456789") != std::string::npos)
                fail(n, "a whole number after TOP");
            next();
            // At most 12 digits keeps the value below 10^12, well inside what stoll can hold, so
            // it cannot throw out of range.
            if (n.text.size() > 12) fail(n, "a smaller number after TOP");
            c.top = std::stoll(n.text);
            if (peek().is("PERCENT")) unsupported(topTok, "TOP ... PERCENT");
        }
        do c.items.push_back(selectItem());
        while (accept(","));
        if (accept("FROM")) {
            do {
                // Tested before each item is added, so a FROM clause holds at most kMaxFromItems
                // items.
                if (c.from.size() >= kMaxFromItems)
                    throw TranslateError("more than " + std::to_string(kMaxFromItems) +
                                             " tables in one FROM clause at position " + std::to_string(peek().pos),
                                         peek().pos);
                c.from.push_back(joinedTable());
            } while (accept(","));
            // Turns the list form "a X, b Y, X inner join Y on ..." into one join tree over the
            // declared tables; the alias-based joins must all be read before this runs, which is
            // why it follows the loop.
            resolveJoinList(c.from);
        }
        if (accept("WHERE")) c.where = expr();
        if (accept("GROUP")) {
            expectKeyword("BY");
            do c.groupBy.push_back(expr());
            while (accept(","));
        }
        if (accept("HAVING")) c.having = expr();
        return c;
    }

    // A bare * takes no alias; t.* comes back from columnRef as a Star node and also takes none.
    // After AS the alias may be a text literal; without AS any following name becomes the alias,
    // so SELECT a b names the column b.
    SelectItem selectItem() {
        SelectItem it;
        it.pos = peek().pos;
        if (peek().is("*")) {
            next();
            it.expr = std::make_unique<Expr>();
            it.expr->kind = ExprKind::Star;
            it.expr->pos = it.pos;
            return it;
        }
        it.expr = expr();
        if (it.expr->kind == ExprKind::Star) return it;  // t.* takes no alias
        if (accept("AS")) {
            const Token& t = peek();
            if (t.type == TokenType::String) {
                next();
                it.alias = t.text;
            } else {
                it.alias = name("an alias");
            }
        } else if (isNameToken(peek())) {
            it.alias = next().text;
        }
        return it;
    }

    // Builds a left-deep chain: a JOIN b ON x JOIN c ON y gives Join(Join(a, b), c). A bare JOIN
    // means an inner join and is consumed by expectKeyword below, as are the JOIN after INNER and
    // after LEFT or RIGHT with optional OUTER.
    TableRefPtr joinedTable() {
        DepthGuard guard(*this, peek().pos);
        TableRefPtr left = primaryTable();
        int joins = 0;
        for (;;) {
            JoinType type;
            const Token& t = peek();
            if (t.is("INNER")) {
                next();
                type = JoinType::Inner;
            } else if (t.is("LEFT") || t.is("RIGHT")) {
                next();
                // t still refers to the LEFT or RIGHT token because toks_ never changes, so
                // reading it after next() is fine.
                type = t.upper == "LEFT" ? JoinType::Left : JoinType::Right;
                accept("OUTER");
            } else if (t.is("JOIN")) {
                type = JoinType::Inner;
            } else {
                break;
            }
            chained(joins, t.pos, "joins");
            expectKeyword("JOIN");
            auto j = std::make_unique<TableRef>();
            j->kind = TableRef::Kind::Join;
            j->pos = t.pos;
            j->joinType = type;
            j->left = std::move(left);
            j->right = primaryTable();
            expectKeyword("ON");
            j->on = expr();
            finish(*j);
            left = std::move(j);
        }
        return left;
    }

    TableRefPtr primaryTable() {
        auto r = std::make_unique<TableRef>();
        r->pos = peek().pos;
        // A parenthesis opens either a derived table, which may take an alias, or a nested join
        // list, which may not.
        if (accept("(")) {
            if (peek().is("SELECT")) {
                r->kind = TableRef::Kind::Derived;
                r->query = query();
                finish(*r);
                expect(")");
                if (accept("AS"))
                    r->alias = name("an alias");
                else if (isNameToken(peek()))
                    r->alias = next().text;
                return r;
            }
            TableRefPtr inner = joinedTable();
            expect(")");
            // An alias after a parenthesised single table, such as (t) AS x, is put on that table.
            if (accept("AS") || isNameToken(peek())) {
                if (inner->kind == TableRef::Kind::Join) unsupported(peek(), "an alias on a parenthesised join");
                inner->alias = name("an alias");
            }
            return inner;
        }
        r->kind = TableRef::Kind::Table;
        r->name = name("a table name");
        if (accept("AS"))
            r->alias = name("an alias");
        else if (isNameToken(peek()))
            r->alias = next().text;
        return r;
    }

    // ---- expressions ------------------------------------------------------

    ExprPtr make(ExprKind k, std::size_t pos) {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->pos = pos;
        return e;
    }
    ExprPtr binary(Op op, ExprPtr l, ExprPtr r, std::size_t pos) {
        auto e = make(ExprKind::Binary, pos);
        e->op = op;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return finish(std::move(e));
    }

    ExprPtr expr() {
        DepthGuard guard(*this, peek().pos);
        return orExpr();
    }

    // OR chains are left-associative: a OR b OR c is Or(Or(a, b), c). XOR, EQV and IMP are
    // recognised only here to refuse them with a clear message.
    ExprPtr orExpr() {
        ExprPtr l = andExpr();
        int terms = 0;
        for (;;) {
            if (peek().is("OR")) {
                const std::size_t pos = next().pos;
                chained(terms, pos, "conditions joined by OR");
                l = binary(Op::Or, std::move(l), andExpr(), pos);
            } else if (peek().is("XOR") || peek().is("EQV") || peek().is("IMP")) {
                unsupported(peek(), "the operator " + peek().upper);
            } else {
                return l;
            }
        }
    }
    ExprPtr andExpr() {
        ExprPtr l = notExpr();
        int terms = 0;
        while (peek().is("AND")) {
            const std::size_t pos = next().pos;
            chained(terms, pos, "conditions joined by AND");
            l = binary(Op::And, std::move(l), notExpr(), pos);
        }
        return l;
    }
    // NOT nests by recursion under its own guard, so NOT NOT x becomes two Unary nodes.
    ExprPtr notExpr() {
        if (peek().is("NOT")) {
            DepthGuard guard(*this, peek().pos);
            auto e = make(ExprKind::Unary, next().pos);
            e->op = Op::Not;
            e->args.push_back(notExpr());
            return finish(std::move(e));
        }
        return comparison();
    }

    // Comparisons chain left-associatively, so a = b = c parses as (a = b) = c.
    ExprPtr comparison() {
        ExprPtr l = concat();
        int terms = 0;
        for (;;) {
            const Token& t = peek();
            chained(terms, t.pos, "comparisons");
            Op op = Op::None;
            if (t.is("="))
                op = Op::Eq;
            else if (t.is("<>"))
                op = Op::Ne;
            else if (t.is("<"))
                op = Op::Lt;
            else if (t.is("<="))
                op = Op::Le;
            else if (t.is(">"))
                op = Op::Gt;
            else if (t.is(">="))
                op = Op::Ge;
            if (op != Op::None) {
                next();
                l = binary(op, std::move(l), concat(), t.pos);
                continue;
            }
            bool negated = false;
            // NOT counts as negation here only before LIKE, BETWEEN or IN; otherwise it is left in
            // place and the loop ends without consuming it.
            if (t.is("NOT") && (peek(1).is("LIKE") || peek(1).is("BETWEEN") || peek(1).is("IN"))) {
                next();
                negated = true;
            }
            const Token& k = peek();
            if (k.is("LIKE")) {
                next();
                auto e = make(ExprKind::Like, k.pos);
                e->negated = negated;
                e->args.push_back(std::move(l));
                e->args.push_back(concat());
                l = finish(std::move(e));
            } else if (k.is("BETWEEN")) {
                next();
                auto e = make(ExprKind::Between, k.pos);
                e->negated = negated;
                e->args.push_back(std::move(l));
                // The bounds are parsed at concat level, so the AND after the lower bound is taken
                // as BETWEEN's and not as a logical AND: x BETWEEN 1 AND 5 AND y becomes
                // And(Between(x, 1, 5), y).
                e->args.push_back(concat());
                expectKeyword("AND");
                e->args.push_back(concat());
                l = finish(std::move(e));
            } else if (k.is("IN")) {
                next();
                expect("(");
                if (peek().is("SELECT")) {
                    auto e = make(ExprKind::InQuery, k.pos);
                    e->negated = negated;
                    e->args.push_back(std::move(l));
                    e->query = query();
                    l = finish(std::move(e));
                } else {
                    // args[0] is the tested value and args[1] onward are the list items, so x IN
                    // (1, 2) has three arguments.
                    auto e = make(ExprKind::InList, k.pos);
                    e->negated = negated;
                    e->args.push_back(std::move(l));
                    do e->args.push_back(expr());
                    while (accept(","));
                    l = finish(std::move(e));
                }
                expect(")");
            } else if (k.is("IS")) {
                next();
                // Both IS NULL and IS NOT NULL are read; the negation is stored on the node
                // instead of wrapping it in NOT.
                auto e = make(ExprKind::IsNull, k.pos);
                e->negated = accept("NOT");
                expectKeyword("NULL");
                e->args.push_back(std::move(l));
                l = finish(std::move(e));
            } else {
                return l;
            }
        }
    }

    // & binds looser than arithmetic, so a & b + c concatenates a with the sum of b and c.
    ExprPtr concat() {
        ExprPtr l = additive();
        int terms = 0;
        while (peek().is("&")) {
            const std::size_t pos = next().pos;
            chained(terms, pos, "operators");
            l = binary(Op::Concat, std::move(l), additive(), pos);
        }
        return l;
    }
    ExprPtr additive() {
        ExprPtr l = modulo();
        int terms = 0;
        for (;;) {
            if (peek().is("+") || peek().is("-")) {
                const Token& t = next();
                chained(terms, t.pos, "operators");
                l = binary(t.text == "+" ? Op::Add : Op::Sub, std::move(l), modulo(), t.pos);
            } else {
                return l;
            }
        }
    }
    ExprPtr modulo() {
        ExprPtr l = intDiv();
        int terms = 0;
        while (peek().is("MOD")) {
            const std::size_t pos = next().pos;
            chained(terms, pos, "operators");
            l = binary(Op::Mod, std::move(l), intDiv(), pos);
        }
        return l;
    }
    ExprPtr intDiv() {
        ExprPtr l = multiplicative();
        int terms = 0;
        while (peek().is("\\")) {
            const std::size_t pos = next().pos;
            chained(terms, pos, "operators");
            l = binary(Op::IntDiv, std::move(l), multiplicative(), pos);
        }
        return l;
    }
    ExprPtr multiplicative() {
        ExprPtr l = unary();
        int terms = 0;
        for (;;) {
            if (peek().is("*") || peek().is("/")) {
                const Token& t = next();
                chained(terms, t.pos, "operators");
                l = binary(t.text == "*" ? Op::Mul : Op::Div, std::move(l), unary(), t.pos);
            } else {
                return l;
            }
        }
    }
    // Signs nest by recursion under a guard: --1 becomes Neg(Neg(1)), and a sign binds tighter
    // than * and /.
    ExprPtr unary() {
        if (peek().is("-") || peek().is("+")) {
            DepthGuard guard(*this, peek().pos);
            const Token& t = next();
            auto e = make(ExprKind::Unary, t.pos);
            e->op = t.text == "-" ? Op::Neg : Op::Plus;
            e->args.push_back(unary());
            return finish(std::move(e));
        }
        return primary();
    }

    ExprPtr primary() {
        const Token& t = peek();
        switch (t.type) {
        case TokenType::Number: {
            // Number literals keep their source text; no conversion happens while parsing.
            next();
            auto e = make(ExprKind::Number, t.pos);
            e->text = t.text;
            return e;
        }
        case TokenType::String: {
            next();
            auto e = make(ExprKind::String, t.pos);
            e->text = t.text;
            return e;
        }
        case TokenType::Date: {
            next();
            auto e = make(ExprKind::Date, t.pos);
            // Dates are stored already normalised to yyyy-mm-dd[ hh:mm:ss], so later stages see a
            // single form.
            e->text = normaliseDate(t);
            return e;
        }
        case TokenType::Symbol:
            if (t.is("?")) {
                next();
                auto e = make(ExprKind::Param, t.pos);
                // Parameters are numbered 1, 2, 3 in order of appearance, and the text holds that
                // number.
                e->text = std::to_string(++parameters_);
                return e;
            }
            if (t.is("(")) {
                next();
                if (peek().is("SELECT")) {
                    auto e = make(ExprKind::Subquery, t.pos);
                    e->query = query();
                    expect(")");
                    return finish(std::move(e));
                }
                ExprPtr inner = expr();
                expect(")");
                // A parenthesised expression returns its inner node with no wrapper; only the
                // height of its contents counts.
                return inner;
            }
            fail(t);
        // Entered only from the switch: fail above never returns, so any other symbol stops there.
        case TokenType::Identifier:
            if (t.upper == "NULL") {
                next();
                return make(ExprKind::Null, t.pos);
            }
            if (t.upper == "TRUE" || t.upper == "FALSE") {
                next();
                auto e = make(ExprKind::Bool, t.pos);
                e->boolValue = t.upper == "TRUE";
                return e;
            }
            if (t.upper == "EXISTS") {
                next();
                expect("(");
                auto e = make(ExprKind::Exists, t.pos);
                if (!peek().is("SELECT")) fail(peek(), "SELECT");
                e->query = query();
                expect(")");
                return finish(std::move(e));
            }
            // A word followed by ( is a function call unless reserved; LEFT and RIGHT are reserved
            // for joins but still allowed so Left(x, 3) and Right(x, 3) work.
            if (peek(1).is("(") && (!t.reserved() || t.upper == "LEFT" || t.upper == "RIGHT")) return call();
            [[fallthrough]];
        // Bracketed names and the identifiers not taken above become column references.
        case TokenType::Quoted: return columnRef();
        case TokenType::End: fail(t);
        }
        fail(t);
    }

    ExprPtr call() {
        const Token& t = next();
        auto e = make(ExprKind::Call, t.pos);
        // The name is stored lower-cased for lookup; an empty argument list returns at once.
        e->text = lowerAscii(t.text);
        expect("(");
        if (accept(")")) return e;
        if (peek().is("DISTINCT")) unsupported(peek(), "DISTINCT inside a function");
        // A lone * becomes one Star argument, as in Count(*).
        if (peek().is("*")) {
            auto s = make(ExprKind::Star, next().pos);
            e->args.push_back(std::move(s));
        } else {
            do e->args.push_back(expr());
            while (accept(","));
        }
        expect(")");
        return finish(std::move(e));
    }

    // Reads name, qualifier.name or qualifier.*; a reserved word here fails, so a column named
    // like a keyword must be bracketed.
    ExprPtr columnRef() {
        const Token& t = peek();
        if (!isNameToken(t)) fail(t);
        next();
        if (peek().is(".")) {
            next();
            if (peek().is("*")) {
                auto e = make(ExprKind::Star, t.pos);
                next();
                e->qualifier = t.text;
                return e;
            }
            auto e = make(ExprKind::Column, t.pos);
            e->qualifier = t.text;
            e->text = name("a column name");
            return e;
        }
        auto e = make(ExprKind::Column, t.pos);
        e->text = t.text;
        return e;
    }

    // #yyyy-mm-dd#, #yyyy/mm/dd#, #m/d/yyyy#, each with an optional h:n[:s] time.
    std::string normaliseDate(const Token& t) const {
        int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
        char sep = 0;
        int used = 0;
        const std::string& s = t.text;
        auto bad = [&]() -> std::string {
            throw TranslateError("invalid date #" + s + "# at position " + std::to_string(t.pos), t.pos);
        };
        const char* p = s.c_str();
        while (*p == ' ') ++p;
        int a = 0, b = 0, c = 0;
        // The format reads a number, one separator sign, a number, any single sign, and a third
        // number; only the first separator is checked, and %n sets used without counting toward
        // the 4 that sscanf must return.
        if (std::sscanf(p, "%d%c%d%*c%d%n", &a, &sep, &b, &c, &used) < 4 || (sep != '-' && sep != '/')) bad();
        // A first number of 100 or more is a year, giving y-m-d; otherwise a third number of 100
        // or more with slashes gives m/d/y; years written with two digits fail.
        if (a >= 100) {
            y = a;
            m = b;
            d = c;
        } else if (c >= 100 && sep == '/') {
            m = a;
            d = b;
            y = c;
        } else {
            bad();
        }
        p += used;
        while (*p == ' ') ++p;
        bool hasTime = false;
        // Anything after the date must be h:n with an optional :s, then only blanks; a time
        // without seconds gets 00.
        if (*p) {
            int usedT = 0;
            if (std::sscanf(p, "%d:%d%n", &hh, &mi, &usedT) < 2) bad();
            p += usedT;
            if (*p == ':') {
                int usedS = 0;
                if (std::sscanf(p + 1, "%d%n", &ss, &usedS) < 1) bad();
                p += 1 + usedS;
            }
            while (*p == ' ') ++p;
            if (*p) bad();
            hasTime = true;
        }
        // Month 2 allows 29 here; the next test removes the 29th in years that are not leap years.
        static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) bad();
        // A leap year is divisible by 4 but not by 100, or by 400: year 1900 has no 29th day in
        // month 2, year 2000 has one.
        if (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) bad();
        // sscanf accepts signs, so negative hours, minutes or seconds reach this range test and
        // are refused here.
        if (hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59) bad();
        char buf[32];
        if (hasTime)
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mi, ss);
        else
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        return buf;
    }
};

}  // namespace

// One Parser per call; any lexing or parsing error leaves as TranslateError with the position of
// the offending token.
ast::Statement parseStatement(std::string_view sql) {
    Parser p(sql);
    return p.statement();
}

}  // namespace jetsql
