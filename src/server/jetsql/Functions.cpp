// SQL functions that translated statements call: the dialect's operators and
// functions whose meaning SQLite's built-ins do not have.
#include <sqlite3.h>
#include "Collation.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "JetValues.h"
#include "Translator.h"

namespace jetsql {

namespace {

using values::numberText;

std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// The value as the dialect shows it as text.
std::string asText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    default: return std::string(textOf(v));
    }
}

// The value as a number: numbers as they are, numeric texts converted.
std::optional<double> asNumber(sqlite3_value* v) {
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

void resultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else sqlite3_result_double(ctx, d);
}

// a & b & ...: Null counts as empty text; the result is always text.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i) out += asText(argv[i]);
    resultText(ctx, out);
}

// a + b: texts concatenate, numbers add (a numeric text counts as a number
// when the other operand is a number), Null gives Null.
void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        std::string s(textOf(argv[0]));
        s += textOf(argv[1]);
        return resultText(ctx, s);
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        sqlite3_int64 r;
        if (!__builtin_add_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r))
            return sqlite3_result_int64(ctx, r);
    }
    // A date and a number of days give a date.
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_TEXT) continue;
        const auto date = values::dateSerial(textOf(argv[i]));
        const auto days = asNumber(argv[1 - i]);
        if (date && days && sqlite3_value_type(argv[1 - i]) != SQLITE_TEXT)
            return resultText(ctx, values::dateText(*date + *days));
    }
    const auto a = asNumber(argv[0]), b = asNumber(argv[1]);
    if (!a || !b) return sqlite3_result_error(ctx, "type mismatch in +", -1);
    sqlite3_result_double(ctx, *a + *b);
}

// a - b: numbers and numeric texts subtract; a date minus days is a date,
// a date minus a date the number of days between them; Null gives Null.
void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        sqlite3_int64 r;
        if (!__builtin_sub_overflow(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), &r))
            return sqlite3_result_int64(ctx, r);
    }
    if (ta == SQLITE_TEXT) {
        if (const auto date = values::dateSerial(textOf(argv[0]))) {
            if (tb == SQLITE_TEXT) {
                if (const auto other = values::dateSerial(textOf(argv[1]))) return resultNumber(ctx, *date - *other);
            } else if (const auto days = asNumber(argv[1])) {
                return resultText(ctx, values::dateText(*date - *days));
            }
        }
    }
    const auto a = asNumber(argv[0]), b = asNumber(argv[1]);
    if (!a || !b) return sqlite3_result_error(ctx, "type mismatch in -", -1);
    sqlite3_result_double(ctx, *a - *b);
}

// The operands of \ and Mod: rounded to whole numbers first.
bool wholeOperands(sqlite3_context* ctx, sqlite3_value** argv, long long& a, long long& b) {
    const auto x = asNumber(argv[0]), y = asNumber(argv[1]);
    if (!x || !y) {
        sqlite3_result_error(ctx, "type mismatch", -1);
        return false;
    }
    const double ra = values::roundHalfEven(*x, 0), rb = values::roundHalfEven(*y, 0);
    if (std::fabs(ra) > 9.2e18 || std::fabs(rb) > 9.2e18) {
        sqlite3_result_error(ctx, "overflow", -1);
        return false;
    }
    a = static_cast<long long>(ra);
    b = static_cast<long long>(rb);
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
    if (a == std::numeric_limits<long long>::min() && b == -1) return sqlite3_result_error(ctx, "overflow", -1);
    sqlite3_result_int64(ctx, a / b);
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    long long a, b;
    if (!wholeOperands(ctx, argv, a, b)) return;
    if (b == -1) return sqlite3_result_int64(ctx, 0);
    sqlite3_result_int64(ctx, a % b);
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: return sqlite3_result_double(ctx, double(sqlite3_value_int64(argv[0])));
    case SQLITE_FLOAT: return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    default: sqlite3_result_double(ctx, values::val(textOf(argv[0])));
    }
}

void fnText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, asText(argv[0]));
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::string pattern = argc > 1 ? asText(argv[1]) : std::string();
    if (pattern.empty()) return resultText(ctx, asText(argv[0]));
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (auto d = values::formatDate(textOf(argv[0]), pattern)) return resultText(ctx, *d);
    }
    const auto n = asNumber(argv[0]);
    if (!n) return resultText(ctx, asText(argv[0]));
    resultText(ctx, values::formatNumber(*n, pattern));
}

void fnLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, values::likeMatch(asText(argv[0]), asText(argv[1])) ? 1 : 0);
}

// Right(s, n) counts characters, not bytes.
void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const std::string s = asText(argv[0]);
    const long long n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_error(ctx, "invalid argument to right()", -1);
    std::size_t pos = s.size();
    long long taken = 0;
    while (pos > 0 && taken < n) {
        --pos;
        while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
        ++taken;
    }
    resultText(ctx, s.substr(pos));
}

template <double (*F)(double)>
void fnWhole(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const auto n = asNumber(argv[0]);
    if (!n) return sqlite3_result_error(ctx, "type mismatch", -1);
    resultNumber(ctx, F(*n));
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    if (decimals < 0) return sqlite3_result_error(ctx, "invalid argument to round()", -1);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const auto n = asNumber(argv[0]);
    if (!n) return sqlite3_result_error(ctx, "type mismatch", -1);
    const double r = values::roundHalfEven(*n, decimals);
    if (decimals == 0) resultNumber(ctx, r);
    else sqlite3_result_double(ctx, r);
}

double floorFn(double v) { return std::floor(v); }
double truncFn(double v) { return std::trunc(v); }

}  // namespace

void registerFunctions(sqlite3* db) {
    struct Fn {
        const char* name;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static constexpr Fn kFunctions[] = {
        {"jet_concat", -1, fnConcat}, {"jet_add", 2, fnAdd},       {"jet_sub", 2, fnSub},       {"jet_idiv", 2, fnIntDiv},
        {"jet_mod", 2, fnMod},        {"jet_val", 1, fnVal},       {"jet_text", 1, fnText},
        {"jet_format", 1, fnFormat},  {"jet_format", 2, fnFormat}, {"jet_like", 2, fnLike},
        {"jet_right", 2, fnRight},    {"jet_int", 1, fnWhole<floorFn>}, {"jet_fix", 1, fnWhole<truncFn>},
        {"jet_round", 1, fnRound},    {"jet_round", 2, fnRound},
    };
    for (const Fn& f : kFunctions)
        sqlite3_create_function_v2(db, f.name, f.argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   f.fn, nullptr, nullptr, nullptr);
    registerCollation(db);
}

}  // namespace jetsql
