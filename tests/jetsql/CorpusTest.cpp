// Every statement the client sends, translated and run on a new account set.
#include <gtest/gtest.h>


#include "CorpusFile.h"
#include "SqliteFixture.h"
#include "jetsql/SqliteCatalog.h"
#include "schema/AccountSchema.h"

namespace jetsql {
namespace {

TEST(Corpus, EveryStatementTranslatesAndRuns) {
    const auto corpus = readCorpus(JETSQL_CORPUS);
    ASSERT_FALSE(corpus.empty());
    test::Db db;
    schema::createAccountTables(db.handle());
    schema::seedTemplate(db.handle());
    schema::seedDemo(db.handle());
    schema::createRegistryTables(db.handle());  // the account list statement runs on the registry
    auto catalog = std::make_shared<SqliteCatalog>(db.handle());
    Translator tr(catalog);
    for (const CorpusEntry& e : corpus) {
        SCOPED_TRACE("corpus.sql line " + std::to_string(e.line) + ": " + e.sql);
        try {
            auto t = tr.translate(e.sql);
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
