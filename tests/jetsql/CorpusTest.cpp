// Every statement the client sends, translated and run on a new account set.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SqliteFixture.h"
#include "jetsql/SqliteCatalog.h"
#include "schema/AccountSchema.h"

namespace jetsql {
namespace {

struct Entry {
    int line = 0;
    std::string jet;
    std::string expected;  // rows as "a|b;c|d" when the entry states them
    bool hasExpected = false;
};

// corpus.sql: one statement per line; "--" lines are comments; a line
// "=> rows" after a statement gives the rows it must return.
std::vector<Entry> readCorpus() {
    std::ifstream in(JETSQL_CORPUS);
    std::vector<Entry> out;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.rfind("--", 0) == 0) continue;
        if (line.rfind("=> ", 0) == 0 || line == "=>") {
            if (!out.empty()) {
                out.back().expected = line.size() > 3 ? line.substr(3) : std::string();
                out.back().hasExpected = true;
            }
            continue;
        }
        out.push_back({n, line, {}, false});
    }
    return out;
}

TEST(Corpus, EveryStatementTranslatesAndRuns) {
    const auto corpus = readCorpus();
    ASSERT_FALSE(corpus.empty());
    test::Db db;
    schema::createAccountTables(db.handle());
    schema::seedTemplate(db.handle());
    schema::seedDemo(db.handle());
    schema::createRegistryTables(db.handle());  // the account list statement runs on the registry
    auto catalog = std::make_shared<SqliteCatalog>(db.handle());
    Translator tr(catalog);
    for (const Entry& e : corpus) {
        SCOPED_TRACE("corpus.sql line " + std::to_string(e.line) + ": " + e.jet);
        try {
            auto t = tr.translate(e.jet);
            const std::string rows = db.rows(t->sql);
            if (e.hasExpected) {
                EXPECT_EQ(rows, e.expected);
            }
            if (t->kind == StatementKind::CreateTable || t->kind == StatementKind::DropTable) {
                catalog->refresh();
                tr.clearCache();
            }
            // The server saves a result's changes into its target table: it must exist.
            std::vector<std::string> columns;
            if (t->kind != StatementKind::DropTable) {
                EXPECT_TRUE(catalog->tableColumns(t->targetTable, columns)) << "target table " << t->targetTable;
            }
        } catch (const std::exception& ex) {
            ADD_FAILURE() << ex.what();
        }
    }
}

}  // namespace
}  // namespace jetsql
