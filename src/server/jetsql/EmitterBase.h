#pragma once
// The walk over a bound syntax tree that every engine's emitter shares:
// statements, queries, joins, the dialect's boolean rules, iif/switch and the
// aggregates. What an engine writes differently (names, operators whose
// meaning it lacks, functions, sort order) goes through the virtual hooks.

#include <initializer_list>
#include <string>
#include <vector>

#include "Ast.h"

namespace jetsql::emit {

enum class Ctx { Value, Bool };

[[noreturn]] void error(const std::string& what, std::size_t pos);

// A condition by construction (comparison, logic, Like, In, Exists, IsNull).
bool isBoolean(const ast::Expr& e);
// The expression an alias used as a value stands for.
const ast::Expr& target(const ast::Expr& e);
bool isColumn(const ast::Expr& e);
// True when the value is a number whatever the operands hold.
bool isNumeric(const ast::Expr& e);
// A literal the engine types from its context (text, number, date, Null,
// a bound parameter).
bool isLiteral(const ast::Expr& e);

// The type a column of CREATE TABLE is declared with, as the account-set
// tables declare theirs (VARCHAR(n), TEXT, DATE, DATETIME, BOOLEAN, INTEGER,
// DOUBLE, BLOB): what describes the column to the client on every engine.
// "COUNTER" for an autonumber (an INTEGER key).
std::string declaredType(const ast::ColumnDef& c);

void appendQuoted(std::string& out, const std::string& name);
void appendString(std::string& out, const std::string& value);

// Jet's * and ? wildcards become % and _. False for patterns with character
// lists or digit wildcards, which need the engine's jet_like.
bool simpleLikePattern(const std::string& p, std::string& out);

class EmitterBase {
public:
    virtual ~EmitterBase() = default;

    std::string out;
    std::size_t maxBytes = 0;

    void statement(const ast::Statement& st);

protected:
    // ---- hooks ------------------------------------------------------------
    virtual void name(const std::string& n) = 0;
    // A column definition's type of CREATE TABLE (Jet type in upper case).
    virtual void columnType(const ast::ColumnDef& c) = 0;
    virtual void boolLiteral(bool value, Ctx ctx) = 0;
    // A condition used as a value: Jet's true is -1.
    virtual void boolAsValue(const ast::Expr& e) = 0;
    // first op rest[0] op rest[1] ...: the dialect's + and - on values that
    // need not be numbers (jet_add, jet_sub), grouped from the left.
    virtual void sumChain(const ast::Expr& first, const std::vector<std::pair<char, const ast::Expr*>>& rest);
    // A value used as a condition: true when non-zero.
    virtual void valueAsCondition(const ast::Expr& e) { expr(e, Ctx::Value); }
    // l <op> r, l BETWEEN .., l IN (..): text compares without regard to case.
    // r is the other side when there is exactly one.
    virtual void comparedOperand(const ast::Expr& operand, const ast::Expr* other, bool left) = 0;
    virtual void concat(const std::vector<const ast::Expr*>& parts) = 0;
    virtual void divide(const ast::Expr& l, const ast::Expr& r) = 0;
    virtual void like(const ast::Expr& e) = 0;
    // Engine-specific functions; false when the engine has no such function.
    virtual bool engineCall(const ast::Expr& e) = 0;
    // After an ORDER BY term's expression: collation, direction, Nulls.
    virtual void orderTerm(const ast::Expr& e, bool descending) = 0;
    // One member of a UNION chain with its own TOP.
    virtual void limitedMember(const ast::SelectCore& c) = 0;
    // A derived table in FROM; unordered: its rows are only summed.
    virtual void derivedTable(const ast::TableRef& r, bool unordered);
    // The sub-select of "left In (select ...)".
    virtual void inSubquery(const ast::Expr& left, const ast::Query& q) {
        (void)left;
        query(q);
    }

    // The statement's parameter `number` (from 1), written so that a value
    // bound by that number reaches each place it is written.
    virtual void parameter(const std::string& number) {
        out += '?';
        out += number;
    }

    // ---- shared walk ------------------------------------------------------
    void expr(const ast::Expr& e, Ctx ctx);
    // unordered: the caller's rows are summed and their order cannot show.
    void query(const ast::Query& q, bool unordered = false);
    void core(const ast::SelectCore& c);
    void function(const char* name, std::initializer_list<const ast::Expr*> args);
    // name(arg, ...) with the call's own arguments, after checking their count.
    void plain(const ast::Expr& e, const char* sqlName, std::size_t min, std::size_t max);
    void arity(const ast::Expr& e, std::size_t min, std::size_t max);
    void starOk(const ast::Expr& e, Ctx ctx);

private:
    int depth_ = 0;
    bool allowStar_ = false;

    void where(const ast::Expr* w);
    void create(const ast::Statement& st);
    void tableRef(const ast::TableRef& r, bool parenthesiseJoin, bool unordered = false);
    void unary(const ast::Expr& e);
    void binary(const ast::Expr& e);
    void comparison(const ast::Expr& l, const char* op, const ast::Expr& r);
    void infix(const ast::Expr& l, const char* op, const ast::Expr& r);
    static bool inFlatChain(const ast::Expr& x, bool product);
    void textSum(const ast::Expr& e);
    void balancedLogic(const std::vector<const ast::Expr*>& terms, std::size_t from, std::size_t to, const char* op);
    void call(const ast::Expr& e);
};

}  // namespace jetsql::emit
