/*
 * Writes a bound statement tree as SQLite SQL by overriding the output hooks of emit::EmitterBase.
 * Each hook appends to the shared `out` buffer and calls back into the base's expr() for
 * sub-expressions. Jet's rules are kept on the SQLite side: true is -1 as a value, text compares
 * without regard to case, and division is floating point. Jet built-ins map to SQLite functions,
 * or to jet_* functions that registerFunctions provides. emitSqlite builds one emitter per
 * statement, sets its byte cap, walks the statement and takes the finished text.
 */
#include "SqliteEmitter.h"

#include <sqlite3.h>

#include <algorithm>

#include "Collation.h"
#include "EmitterBase.h"

namespace jetsql {

using namespace ast;
using emit::Ctx;

namespace {

// Quotes when the name is empty, starts with a digit, holds any byte other than an ASCII letter,
// digit, underscore or a byte of 0x80 and above, or is an SQLite keyword. For example, "2nd" and
// "Order" are quoted, while "Name_1" and a name in Chinese are not.
bool needsQuoting(const std::string& name) {
    if (name.empty()) return true;
    if (name[0] >= '0' && name[0] <= '9') return true;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
        if (!plain) return true;
    }
    return sqlite3_keyword_check(name.data(), int(name.size())) != 0;
}

// The text of a contains-match ("%text%" with no other wildcard) that a
// search table of trigrams can narrow: at least three characters.
bool searchNeedle(const std::string& pattern, std::string& needle) {
    // A pattern shorter than two bytes, or one not both opened and closed by '%', is not a
    // contains-match. "%%" yields an empty needle and fails the three-character test below.
    if (pattern.size() < 2 || pattern.front() != '%' || pattern.back() != '%') return false;
    needle = pattern.substr(1, pattern.size() - 2);
    if (needle.find_first_of("%_") != std::string::npos) return false;
    int chars = 0;
    // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx), so
    // "%日本語%" passes with 9 bytes but 3 characters.
    for (unsigned char c : needle)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars >= 3;
}

class SqliteEmitter final : public emit::EmitterBase {
protected:
    void name(const std::string& n) override {
        if (needsQuoting(n))
            emit::appendQuoted(out, n);
        else
            out += n;
    }

    // COUNTER becomes SQLite's autoincrementing rowid key. VARCHAR(n) and TEXT get NOCASE so
    // comparisons on the column ignore case through its declared collation. Every other declared
    // type is written unchanged.
    void columnType(const ColumnDef& c) override {
        const std::string t = emit::declaredType(c);
        if (t == "COUNTER")
            out += "INTEGER PRIMARY KEY AUTOINCREMENT";
        else if (t.starts_with("VARCHAR") || t == "TEXT")
            out += t + " COLLATE NOCASE";
        else
            out += t;
    }

    // Inside a condition true is written as 1 so it can stand where SQLite expects a truth value;
    // as a stored or computed value it is Jet's -1. False is 0 in both contexts.
    void boolLiteral(bool value, Ctx ctx) override { out += value ? (ctx == Ctx::Bool ? "1" : "-1") : "0"; }

    // SQLite evaluates a condition to 1 or 0; negating it gives Jet's -1 or 0.
    void boolAsValue(const Expr& e) override {
        // Jet's true is -1.
        out += "-(";
        expr(e, Ctx::Bool);
        out += ')';
    }

    // Columns compare by their declared collation (text columns are NOCASE);
    // other text values are compared without regard to case as the dialect
    // does.
    void comparedOperand(const Expr& operand, const Expr* other, bool left) override {
        expr(operand, Ctx::Value);
        if (!left) return;
        // A COLLATE written after the left operand governs the whole comparison, so only the left
        // call appends it. It is skipped when either side is a column, whose declared collation
        // applies, or when every operand is numeric. For example, 'abc' = ? gets NOCASE, while
        // Name = 'x' does not.
        const bool anyColumn = emit::isColumn(operand) || (other && emit::isColumn(*other));
        const bool allNumeric = emit::isNumeric(operand) && (!other || emit::isNumeric(*other));
        if (!anyColumn && !allNumeric) out += " COLLATE NOCASE";
    }

    // All parts go to a single jet_concat call in order, however many there are.
    void concat(const std::vector<const Expr*>& parts) override {
        out += "jet_concat(";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i) out += ", ";
            expr(*parts[i], Ctx::Value);
        }
        out += ')';
    }

    // A long chain goes as jet_chain calls of up to a hundred operands each:
    // nested jet_add calls would soon be deeper than SQLite's parser takes.
    void sumChain(const Expr& first, const std::vector<std::pair<char, const Expr*>>& rest) override {
        // Chains of up to eight operators go through the base's nested form. For longer ones,
        // kPerCall is the number of operators each jet_chain call takes.
        constexpr std::size_t kShort = 8, kPerCall = 99;
        if (rest.size() <= kShort) return EmitterBase::sumChain(first, rest);
        // Ceiling division: 150 operators need 2 calls.
        const std::size_t calls = (rest.size() + kPerCall - 1) / kPerCall;
        // Calls open outermost first, so the outermost holds the last batch of operator
        // characters. With 150 operators, the output is jet_chain('ops 99..149', jet_chain('ops
        // 0..98', first, r0..r98), r99..r149).
        for (std::size_t c = calls; c-- > 0;) {
            out += "jet_chain('";
            for (std::size_t i = c * kPerCall; i < std::min(rest.size(), (c + 1) * kPerCall); ++i) out += rest[i].first;
            out += "', ";
        }
        expr(first, Ctx::Value);
        for (std::size_t i = 0; i < rest.size(); ++i) {
            out += ", ";
            expr(*rest[i].second, Ctx::Value);
            // A call closes after every 99th operand and after the last one. This keeps each
            // call's operand count matching the length of its operator string.
            if ((i + 1) % kPerCall == 0 || i + 1 == rest.size()) out += ')';
        }
    }

    void divide(const Expr& l, const Expr& r) override {
        // Always floating point: 7/2 is 3.5.
        out += "(CAST(";
        expr(l, Ctx::Value);
        out += " AS REAL) / ";
        expr(r, Ctx::Value);
        out += ')';
    }

    void like(const Expr& e) override {
        const Expr& pattern = *e.args[1];
        std::string simple;
        out += '(';
        // Only a literal pattern that simpleLikePattern can rewrite into SQLite's LIKE syntax uses
        // the native operator. Any other pattern, including one given by a parameter or column,
        // goes to jet_like.
        if (pattern.kind == ExprKind::String && emit::simpleLikePattern(pattern.text, simple)) {
            expr(*e.args[0], Ctx::Value);
            out += e.negated ? " NOT LIKE " : " LIKE ";
            emit::appendString(out, simple);
            std::string needle;
            if (!e.searchTable.empty() && searchNeedle(simple, needle)) {
                // The rows whose text holds the needle's trigrams, found
                // through the search table; the LIKE above stays the judge.
                std::string phrase = "{" + e.args[0]->text + "} : \"";
                for (char c : needle) {
                    // Inside the phrase a double quote is doubled: the needle ab"c becomes
                    // "ab""c".
                    if (c == '"') phrase += '"';
                    phrase += c;
                }
                phrase += '"';
                out += " AND ";
                name(e.searchOwner);
                out += ".ID IN (SELECT rowid FROM ";
                name(e.searchTable);
                out += " WHERE ";
                name(e.searchTable);
                out += " MATCH ";
                emit::appendString(out, phrase);
                out += ')';
            }
        } else {
            if (e.negated) out += "NOT ";
            function("jet_like", {e.args[0].get(), &pattern});
        }
        out += ')';
    }

    // Appends only the collation and direction of one ORDER BY term. kSortCollation comes from
    // Collation.h.
    void orderTerm(const Expr& e, bool descending) override {
        // Text sorts as the client's engine sorted it: Chinese by pinyin.
        // Integer columns sort alike under any collation and may then follow
        // their index.
        if (!e.integerColumn) {
            out += " COLLATE ";
            out += kSortCollation;
        }
        if (descending) out += " DESC";
    }

    void limitedMember(const SelectCore& c) override {
        // SQLite has no LIMIT on one member of a compound select.
        out += "SELECT * FROM (";
        core(c);
        out += " LIMIT " + std::to_string(c.top) + ")";
    }

    // strftime returns text such as '03' for March; the cast turns it into the integer 3.
    void datePart(const Expr& e, const char* fmt) {
        arity(e, 1, 1);
        out += "CAST(strftime('";
        out += fmt;
        out += "', ";
        expr(*e.args[0], Ctx::Value);
        out += ") AS INTEGER)";
    }

    // Returns true when the function name is one this engine writes itself, false to leave the
    // call to the caller. Names are compared exactly as they arrive in e.text.
    bool engineCall(const Expr& e) override {
        const std::string& f = e.text;
        if (f == "nz") {
            arity(e, 1, 2);
            out += "coalesce(";
            expr(*e.args[0], Ctx::Value);
            out += ", ";
            // Nz with one argument falls back to an empty string.
            if (e.args.size() == 2)
                expr(*e.args[1], Ctx::Value);
            else
                out += "''";
            out += ')';
        } else if (f == "val") {
            plain(e, "jet_val", 1, 1);
        } else if (f == "format") {
            plain(e, "jet_format", 1, 2);
        } else if (f == "cstr") {
            plain(e, "jet_text", 1, 1);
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
            // Local time, formatted as yyyy-mm-dd hh:mm:ss text.
            out += "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')";
        } else if (f == "date") {
            arity(e, 0, 0);
            out += "date('now', 'localtime')";
        } else if (f == "time") {
            arity(e, 0, 0);
            out += "time('now', 'localtime')";
        } else if (f == "len") {
            plain(e, "length", 1, 1);
        } else if (f == "left") {
            // Left(x, n) becomes substr(x, 1, n); positions are 1-based.
            arity(e, 2, 2);
            out += "substr(";
            expr(*e.args[0], Ctx::Value);
            out += ", 1, ";
            expr(*e.args[1], Ctx::Value);
            out += ')';
        } else if (f == "right") {
            plain(e, "jet_right", 2, 2);
        } else if (f == "mid") {
            plain(e, "substr", 2, 3);
        } else if (f == "trim" || f == "ltrim" || f == "rtrim") {
            arity(e, 1, 1);
            out += f;
            out += '(';
            expr(*e.args[0], Ctx::Value);
            // Passing ' ' makes SQLite strip only spaces, not other whitespace.
            out += ", ' ')";
        } else if (f == "ucase") {
            plain(e, "upper", 1, 1);
        } else if (f == "lcase") {
            plain(e, "lower", 1, 1);
        } else if (f == "int") {
            plain(e, "jet_int", 1, 1);
        } else if (f == "fix") {
            plain(e, "jet_fix", 1, 1);
        } else if (f == "abs") {
            plain(e, "abs", 1, 1);
        } else if (f == "round") {
            plain(e, "jet_round", 1, 2);
        } else if (f == "cdbl" || f == "csng") {
            arity(e, 1, 1);
            out += "CAST(";
            expr(*e.args[0], Ctx::Value);
            out += " AS REAL)";
        } else if (f == "cint" || f == "clng") {
            arity(e, 1, 1);
            // The value is rounded by jet_round before the cast, because CAST to INTEGER alone
            // truncates (2.7 would give 2).
            out += "CAST(jet_round(";
            expr(*e.args[0], Ctx::Value);
            out += ") AS INTEGER)";
        } else if (f == "instr") {
            arity(e, 2, 2);
            // Both sides are lowered so the 1-based position (0 when absent) ignores case.
            out += "instr(lower(";
            expr(*e.args[0], Ctx::Value);
            out += "), lower(";
            expr(*e.args[1], Ctx::Value);
            out += "))";
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

std::string emitSqlite(const Statement& st, std::size_t maxBytes) {
    // A fresh emitter per call, so no output or state carries over between statements.
    SqliteEmitter em;
    em.maxBytes = maxBytes;
    em.out.reserve(256);
    em.statement(st);
    return std::move(em.out);
}

}  // namespace jetsql
