// libFuzzer target: any input must translate or fail with TranslateError;
// no crash, no hang, no unbounded memory. Built only by scripts/fuzz.sh.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "jetsql/Translator.h"

namespace {

// A few tables with columns, so that alias resolution runs too.
class FuzzCatalog : public jetsql::Catalog {
public:
    bool tableColumns(std::string_view table, std::vector<std::string>& columns) const override {
        if (table.size() != 1) return false;
        columns = {"ID", "MC", "JE", "A", "B"};
        return true;
    }
};

// What the translator emits must at least be valid SQLite syntax: names may
// be unknown (there are no tables), but a syntax error is an emitter fault.
void checkSyntax(const std::string& sql) {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        jetsql::registerFunctions(d);
        return d;
    }();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        const char* msg = sqlite3_errmsg(db);
        if (std::strstr(msg, "syntax error") || std::strstr(msg, "unrecognized token")) {
            std::fprintf(stderr, "emitted invalid SQL (%s): %s\n", msg, sql.c_str());
            __builtin_trap();
        }
    }
    sqlite3_finalize(st);
}

// The input also becomes one term of a long chain and a long join list, so
// that chains far past every limit reach the parser's refusals.
void translateAsChains(jetsql::Translator& translator, std::string_view text) {
    const std::string term(text.substr(0, 64));
    const char* seps[] = {" + ", " or ", " and ", " & ", " * ", " mod ", " = "};
    const std::string sep = seps[term.size() % std::size(seps)];
    std::string chain = "select " + term;
    for (int i = 0; i < 1500; ++i) chain += sep + term;
    std::string joins = "select * from a";
    for (int i = 0; i < 400; ++i) joins += " inner join b on " + term;
    for (const std::string* jet : {&chain, &joins}) {
        try {
            checkSyntax(translator.translate(*jet)->sql);
        } catch (const jetsql::TranslateError&) {}
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static jetsql::Translator translator(std::make_shared<FuzzCatalog>());
    static jetsql::Translator postgres(std::make_shared<FuzzCatalog>(), jetsql::Engine::Postgres);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    translateAsChains(translator, text);
    bool accepted = false;
    try {
        auto t = translator.translate(text);
        // The cached answer must be the same object.
        if (translator.translate(text) != t) __builtin_trap();
        checkSyntax(t->sql);
        accepted = true;
    } catch (const jetsql::TranslateError& e) {
        if (e.position() > size) __builtin_trap();
    }
    // Both engines take the same statements: the walk and its refusals are shared.
    try {
        postgres.translate(text);
        if (!accepted) __builtin_trap();
    } catch (const jetsql::TranslateError&) {
        if (accepted) __builtin_trap();
    }
    translator.clearCache();
    postgres.clearCache();
    return 0;
}
