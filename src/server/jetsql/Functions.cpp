// SQL functions that translated statements call: the dialect's operators and
// functions whose meaning SQLite's built-ins do not have.
#include <sqlite3.h>
#include "Collation.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "JetValues.h"
#include "Translator.h"

namespace jetsql {

namespace {

using values::numberText;

// sqlite3_value_text is called before sqlite3_value_bytes so the byte count is that of the UTF-8
// text; a null pointer (a Null value) becomes an empty view, and taking the length from the byte
// count keeps any embedded NUL bytes.
std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// The value as the dialect shows it as text.
std::string asText(sqlite3_value* v) {
    // Null gives empty text, integers are written in decimal, reals through numberText (2.5 gives
    // "2.5"), and text or blob values give their bytes unchanged.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    default: return std::string(textOf(v));
    }
}

// The value as a number: numbers as they are, numeric texts converted.
std::optional<double> asNumber(sqlite3_value* v) {
    // Null and blob values give no number; text goes through parseNumber, so " 12 " gives 12 and
    // "12abc" gives none.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return values::parseNumber(textOf(v));
    default: return std::nullopt;
    }
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, because s is often a local string that is gone
// once the function returns.
void resultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Whole finite values under 9e15 in magnitude, where a double still holds every integer exactly,
// go back as integers so 3.0 shows as 3; fractions, larger values, infinities and NaN stay reals.
void resultNumber(sqlite3_context* ctx, double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

// a & b & ...: Null counts as empty text; the result is always text.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    // Numbers join in asText's form: 'a' & 1.5 gives "a1.5".
    for (int i = 0; i < argc; ++i) out += asText(argv[i]);
    resultText(ctx, out);
}

// A value between the steps of a chain of + and -, as SQLite would hold it.
struct Value {
    // Holds one of SQLite's type codes; only the member for that type carries the value, and the
    // default is Null.
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string text;

    // Copies the payload out of the sqlite3_value; a blob keeps only its type, so number() gives
    // none and result() reports a type mismatch.
    static Value of(sqlite3_value* v) {
        Value out;
        out.type = sqlite3_value_type(v);
        if (out.type == SQLITE_INTEGER)
            out.integer = sqlite3_value_int64(v);
        else if (out.type == SQLITE_FLOAT)
            out.real = sqlite3_value_double(v);
        else if (out.type == SQLITE_TEXT)
            out.text = std::string(textOf(v));
        return out;
    }
    static Value ofText(std::string s) {
        Value out;
        out.type = SQLITE_TEXT;
        out.text = std::move(s);
        return out;
    }
    static Value ofReal(double d) {
        Value out;
        out.type = SQLITE_FLOAT;
        out.real = d;
        return out;
    }
    static Value ofInteger(sqlite3_int64 i) {
        Value out;
        out.type = SQLITE_INTEGER;
        out.integer = i;
        return out;
    }
    // As resultNumber writes it: whole numbers as integers.
    static Value ofNumber(double d) {
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return ofInteger(sqlite3_int64(d));
        return ofReal(d);
    }
    // A text counts as a number only when parseNumber accepts all of it, so a date text such as
    // one in yyyy-mm-dd form gives none here.
    std::optional<double> number() const {
        switch (type) {
        case SQLITE_INTEGER: return double(integer);
        case SQLITE_FLOAT: return real;
        case SQLITE_TEXT: return values::parseNumber(text);
        default: return std::nullopt;
        }
    }
    // The default branch is reached by a blob, the only type code of() keeps without a payload.
    void result(sqlite3_context* ctx) const {
        switch (type) {
        case SQLITE_NULL: sqlite3_result_null(ctx); break;
        case SQLITE_INTEGER: sqlite3_result_int64(ctx, integer); break;
        case SQLITE_FLOAT: sqlite3_result_double(ctx, real); break;
        case SQLITE_TEXT: resultText(ctx, text); break;
        default: sqlite3_result_error(ctx, "type mismatch", -1);
        }
    }
};

// a + b: texts concatenate, numbers add (a numeric text counts as a number
// when the other operand is a number), Null gives Null. False: a type mismatch.
bool add(const Value& a, const Value& b, Value& out) {
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) {
        out = Value();
        return true;
    }
    // Two texts concatenate even when both look numeric: "1" + "2" gives "12".
    if (a.type == SQLITE_TEXT && b.type == SQLITE_TEXT) {
        out = Value::ofText(a.text + b.text);
        return true;
    }
    // Two integers add exactly; on overflow the step falls through to the real sum at the end.
    if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) {
        sqlite3_int64 r;
        if (!__builtin_add_overflow(a.integer, b.integer, &r)) {
            out = Value::ofInteger(r);
            return true;
        }
    }
    // A date and a number of days give a date.
    const Value* sides[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        if (sides[i]->type != SQLITE_TEXT) continue;
        const auto date = values::dateSerial(sides[i]->text);
        const auto days = sides[1 - i]->number();
        // The other side must be a real number, not a numeric text: a date plus "1" finds no date
        // here, and the date text then fails number(), giving a type mismatch.
        if (date && days && sides[1 - i]->type != SQLITE_TEXT) {
            out = Value::ofText(values::dateText(*date + *days));
            return true;
        }
    }
    // A numeric text with a number adds as reals: "3" + 4 gives 7.0, kept as a real rather than
    // turned into an integer.
    const auto x = a.number(), y = b.number();
    if (!x || !y) return false;
    out = Value::ofReal(*x + *y);
    return true;
}

// a - b: numbers and numeric texts subtract; a date minus days is a date,
// a date minus a date the number of days between them; Null gives Null.
bool subtract(const Value& a, const Value& b, Value& out) {
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) {
        out = Value();
        return true;
    }
    if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) {
        sqlite3_int64 r;
        if (!__builtin_sub_overflow(a.integer, b.integer, &r)) {
            out = Value::ofInteger(r);
            return true;
        }
    }
    // Date minus date uses ofNumber, so a whole number of days comes back as an integer and half a
    // day as 0.5; a date minus a non-text number moves the date back that many days.
    if (a.type == SQLITE_TEXT) {
        if (const auto date = values::dateSerial(a.text)) {
            if (b.type == SQLITE_TEXT) {
                if (const auto other = values::dateSerial(b.text)) {
                    out = Value::ofNumber(*date - *other);
                    return true;
                }
            } else if (const auto days = b.number()) {
                out = Value::ofText(values::dateText(*date - *days));
                return true;
            }
        }
    }
    // Texts never concatenate on this side: "10" - "4" gives 6.0 as a real.
    const auto x = a.number(), y = b.number();
    if (!x || !y) return false;
    out = Value::ofReal(*x - *y);
    return true;
}

void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Value out;
    // Registered with two arguments, so argv[0] and argv[1] always exist; a -1 length tells SQLite
    // the message is NUL-terminated.
    if (!add(Value::of(argv[0]), Value::of(argv[1]), out)) return sqlite3_result_error(ctx, "type mismatch in +", -1);
    out.result(ctx);
}

void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Value out;
    if (!subtract(Value::of(argv[0]), Value::of(argv[1]), out))
        return sqlite3_result_error(ctx, "type mismatch in -", -1);
    out.result(ctx);
}

// jet_chain('+-+', a, b, c, d) is ((a + b) - c) + d with the dialect's + and -:
// a long chain of them as one call, where nested calls would soon be deeper
// than the engine's parser takes.
void fnChain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const std::string_view ops = textOf(argv[0]);
    // One operator per gap: jet_chain('+-', a, b, c) has argc 4 and two operators. Any character
    // other than '+' is taken as '-'.
    if (argc < 2 || ops.size() != std::size_t(argc - 2))
        return sqlite3_result_error(ctx, "jet_chain: one operator between each two operands", -1);
    // Each step feeds the running value into the next, giving left grouping; once a Null appears
    // every later step keeps Null.
    Value acc = Value::of(argv[1]);
    for (int i = 2; i < argc; ++i) {
        Value next;
        const bool plus = ops[std::size_t(i - 2)] == '+';
        if (!(plus ? add(acc, Value::of(argv[i]), next) : subtract(acc, Value::of(argv[i]), next)))
            return sqlite3_result_error(ctx, plus ? "type mismatch in +" : "type mismatch in -", -1);
        acc = std::move(next);
    }
    acc.result(ctx);
}

// The operands of \ and Mod: rounded to whole numbers first.
bool wholeOperands(sqlite3_context* ctx, sqlite3_value** argv, long long& a, long long& b) {
    const auto x = asNumber(argv[0]), y = asNumber(argv[1]);
    if (!x || !y) {
        sqlite3_result_error(ctx, "type mismatch", -1);
        return false;
    }
    const double ra = values::roundHalfEven(*x, 0), rb = values::roundHalfEven(*y, 0);
    // 9.2e18 stays below 2^63, so the casts that follow cannot leave the range of long long.
    if (std::fabs(ra) > 9.2e18 || std::fabs(rb) > 9.2e18) {
        sqlite3_result_error(ctx, "overflow", -1);
        return false;
    }
    a = static_cast<long long>(ra);
    b = static_cast<long long>(rb);
    // Zero is tested after rounding, so a divisor of 0.4 also counts as division by zero.
    if (b == 0) {
        sqlite3_result_error(ctx, "division by zero", -1);
        return false;
    }
    return true;
}

void fnIntDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    long long a, b;
    if (!wholeOperands(ctx, argv, a, b)) return;
    // The one quotient that does not fit in long long is reported instead of computed.
    if (a == std::numeric_limits<long long>::min() && b == -1) return sqlite3_result_error(ctx, "overflow", -1);
    sqlite3_result_int64(ctx, a / b);
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    long long a, b;
    if (!wholeOperands(ctx, argv, a, b)) return;
    // Any whole number divided by -1 leaves 0, and answering directly keeps the minimum long long
    // away from the % operator, where that quotient overflows.
    if (b == -1) return sqlite3_result_int64(ctx, 0);
    // The remainder takes the dividend's sign: -7 Mod 3 gives -1.
    sqlite3_result_int64(ctx, a % b);
}

// The result is a real for every non-Null input: integer 5 gives 5.0, texts and blobs go through
// values::val.
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: return sqlite3_result_double(ctx, double(sqlite3_value_int64(argv[0])));
    case SQLITE_FLOAT: return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    default: sqlite3_result_double(ctx, values::val(textOf(argv[0])));
    }
}

void fnText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Unlike asText, a Null stays Null here rather than becoming empty text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, asText(argv[0]));
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // jet_format is registered with one and with two arguments; without a pattern, or with an
    // empty one, the value's plain text is returned.
    const std::string pattern = argc > 1 ? asText(argv[1]) : std::string();
    if (pattern.empty()) return resultText(ctx, asText(argv[0]));
    // Only text values are tried as dates; a text that formatDate rejects, and every number, is
    // formatted as a number, and a non-numeric text comes back unchanged.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (auto d = values::formatDate(textOf(argv[0]), pattern)) return resultText(ctx, *d);
    }
    const auto n = asNumber(argv[0]);
    if (!n) return resultText(ctx, asText(argv[0]));
    resultText(ctx, values::formatNumber(*n, pattern));
}

void fnLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    // Both sides are turned into text first, so a number can be matched: 123 Like "1*" gives 1.
    sqlite3_result_int(ctx, values::likeMatch(asText(argv[0]), asText(argv[1])) ? 1 : 0);
}

// Right(s, n) counts characters, not bytes.
void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The count is read with SQLite's integer conversion; a negative count is an error, and a
    // count beyond the length gives the whole text.
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const std::string s = asText(argv[0]);
    const long long n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_error(ctx, "invalid argument to right()", -1);
    std::size_t pos = s.size();
    long long taken = 0;
    // Steps back over continuation bytes (10xxxxxx) to each character's lead byte: for "añb" with
    // n 2, pos stops at the lead byte of ñ and "ñb" is returned.
    while (pos > 0 && taken < n) {
        --pos;
        while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
        ++taken;
    }
    resultText(ctx, s.substr(pos));
}

// F is floor for Int and trunc for Fix: -2.5 gives -3 and -2 respectively. Integers pass through
// untouched, and other numbers return through resultNumber so whole results become integers.
template <double (*F)(double)>
void fnWhole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const auto n = asNumber(argv[0]);
    if (!n) return sqlite3_result_error(ctx, "type mismatch", -1);
    resultNumber(ctx, F(*n));
}

// A Null in either argument gives Null. Integers come back unchanged whatever the decimals; with
// no decimals the rounded value returns as an integer when in range, otherwise as a real.
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    if (decimals < 0) return sqlite3_result_error(ctx, "invalid argument to round()", -1);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const auto n = asNumber(argv[0]);
    if (!n) return sqlite3_result_error(ctx, "type mismatch", -1);
    const double r = values::roundHalfEven(*n, decimals);
    if (decimals == 0)
        resultNumber(ctx, r);
    else
        sqlite3_result_double(ctx, r);
}

// Named functions with one exact signature, so they can be the template argument of fnWhole.
double floorFn(double v) { return std::floor(v); }
double truncFn(double v) { return std::trunc(v); }

}  // namespace

// Each entry is registered with its own argument count, -1 meaning any number; jet_format and
// jet_round appear twice so each count has its own entry.
void registerFunctions(sqlite3* db) {
    struct Fn {
        const char* name;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static constexpr Fn kFunctions[] = {
        {"jet_concat", -1, fnConcat},
        {"jet_chain", -1, fnChain},
        {"jet_add", 2, fnAdd},
        {"jet_sub", 2, fnSub},
        {"jet_idiv", 2, fnIntDiv},
        {"jet_mod", 2, fnMod},
        {"jet_val", 1, fnVal},
        {"jet_text", 1, fnText},
        {"jet_format", 1, fnFormat},
        {"jet_format", 2, fnFormat},
        {"jet_like", 2, fnLike},
        {"jet_right", 2, fnRight},
        {"jet_int", 1, fnWhole<floorFn>},
        {"jet_fix", 1, fnWhole<truncFn>},
        {"jet_round", 1, fnRound},
        {"jet_round", 2, fnRound},
    };
    for (const Fn& f : kFunctions)
        sqlite3_create_function_v2(db, f.name, f.argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   f.fn, nullptr, nullptr, nullptr);
    registerCollation(db);
}

}  // namespace jetsql
