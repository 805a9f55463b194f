// Every statement the client sends, translated and run on a new account set,
// on SQLite and on PostgreSQL with the same rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "CorpusFile.h"
#include "EngineDb.h"
#include "PgFixture.h"
#include "SqliteFixture.h"
#include "jetsql/SqliteCatalog.h"
#include "schema/AccountSchema.h"
#include "schema/PostgresSchema.h"

namespace jetsql {
namespace {

// A new account set as the server makes it: tables, template, demo seed, and
// the registry (the account list statement runs on it).
void createAccountSet(test::Db& db) {
    schema::createAccountTables(db.handle());
    schema::seedTemplate(db.handle());
    schema::seedDemo(db.handle());
    schema::createRegistryTables(db.handle());
}

TEST(Corpus, EveryStatementTranslatesAndRuns) {
    const auto corpus = readCorpus(JETSQL_CORPUS);
    ASSERT_FALSE(corpus.empty());
    test::Db db;
    createAccountSet(db);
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

// Rows of a statement without ORDER BY come in no defined order.
std::string sortedRows(const std::string& rows) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rows.size()) {
        const auto semi = rows.find(';', start);
        parts.push_back(rows.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ";") + p;
    return out;
}

bool ordered(std::string sql) {
    std::transform(sql.begin(), sql.end(), sql.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return sql.find("order by") != std::string::npos || sql.find("order  by") != std::string::npos;
}

// The same account set on both engines: on PostgreSQL its tables made by the
// schema's PostgreSQL statements and its rows copied from SQLite.
struct TwinAccountSets {
    test::Db lite;
    std::shared_ptr<SqliteCatalog> liteCatalog;
    std::unique_ptr<Translator> liteTr;
    test::PgDb pg;
    std::shared_ptr<test::PgCatalog> pgCatalog;
    std::unique_ptr<Translator> pgTr;

    TwinAccountSets() {
        createAccountSet(lite);
        liteCatalog = std::make_shared<SqliteCatalog>(lite.handle());
        liteTr = std::make_unique<Translator>(liteCatalog);
        for (const std::string& sql : schema::postgresAccountTables()) pg.exec(sql);
        for (const std::string& sql : schema::postgresRegistryTables()) pg.exec(sql);
        pg.copyRowsFrom(lite.handle());
        pgCatalog = std::make_shared<test::PgCatalog>(pg.handle());
        pgTr = std::make_unique<Translator>(pgCatalog, Engine::Postgres);
    }
};

// Every statement gives on PostgreSQL the rows it gives on SQLite, statement
// after statement, writes included.
TEST(Corpus, PostgresGivesTheRowsOfSqlite) {
    SKIP_UNLESS_ENGINE(Engine::Postgres);
    const auto corpus = readCorpus(JETSQL_CORPUS);
    TwinAccountSets sets;
    for (const CorpusEntry& e : corpus) {
        SCOPED_TRACE("corpus.sql line " + std::to_string(e.line) + ": " + e.sql);
        std::string pgSql;
        try {
            const std::string liteRows = sets.lite.rows(sets.liteTr->translate(e.sql)->sql);
            auto t = sets.pgTr->translate(e.sql);
            pgSql = t->sql;
            const std::string pgRows = sets.pg.rows(pgSql);
            if (ordered(e.sql)) {
                EXPECT_EQ(pgRows, liteRows) << pgSql;
            } else {
                EXPECT_EQ(sortedRows(pgRows), sortedRows(liteRows)) << pgSql;
            }
            if (e.hasExpected) {
                EXPECT_EQ(pgRows, e.expected);
            }
            if (t->kind == StatementKind::CreateTable || t->kind == StatementKind::DropTable) {
                sets.liteCatalog->refresh();
                sets.liteTr->clearCache();
                sets.pgCatalog->refresh();
                sets.pgTr->clearCache();
            }
        } catch (const std::exception& ex) {
            ADD_FAILURE() << ex.what() << "\n" << pgSql;
        }
    }
}

// The account tables keep their rules on PostgreSQL: a Null written into a
// yes/no column becomes its default, and text longer than its column is
// refused rather than stored.
TEST(Corpus, AccountTablesKeepTheirRulesOnPostgres) {
    SKIP_UNLESS_ENGINE(Engine::Postgres);
    TwinAccountSets sets;
    const struct {
        const char* jet;
        const char* rows;  // nullptr: refused
    } cases[] = {
        {"insert into HP (ID, BH, PM, ZT, IsMaterial) values (77, 'x77', 'y', Null, Null)", ""},
        {"select ZT, IsMaterial, IsProduct, SRL from HP, SRZCLB where HP.ID = 77 and SRZCLB.ID = 1", "-1|-1|-1|0"},
        {"update HP set ZT = Null, IsProduct = 0 where ID = 77", ""},
        {"select ZT, IsProduct from HP where ID = 77", "-1|0"},
        {"insert into CK (ID, MC) values (78, '12345678901234567')", nullptr},
        {"update HP set BH = '123456789012345678901' where ID = 77", nullptr},
        {"select count(*) from CK where ID = 78", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        for (Engine engine : {Engine::Sqlite, Engine::Postgres}) {
            SCOPED_TRACE(test::engineName(engine));
            auto run = [&] {
                return engine == Engine::Sqlite ? sets.lite.rows(sets.liteTr->translate(c.jet)->sql)
                                                : sets.pg.rows(sets.pgTr->translate(c.jet)->sql);
            };
            if (c.rows) {
                EXPECT_EQ(run(), c.rows);
            } else {
                EXPECT_THROW(run(), std::runtime_error);
            }
        }
    }
}

}  // namespace
}  // namespace jetsql
