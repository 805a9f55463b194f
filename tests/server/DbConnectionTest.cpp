// The database interface on both engines: what the server relies on below
// its calls (values and blobs read back by type, cursors read in batches,
// failures by kind, savepoints, a failed transaction never committed).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <set>
#include <string>

#include "EngineParam.h"
#include "db/DbConnection.h"
#include "db/DbLocation.h"
#include "db/PgDb.h"
#include "db/SqliteDb.h"
#include "schema/SchemaCache.h"

namespace {

using Value = server::DbStatement::Value;
using Kind = server::SqlError::Kind;

class Connections : public ::testing::TestWithParam<jetsql::Engine> {
protected:
    void SetUp() override {
        if (GetParam() == jetsql::Engine::Postgres) {
            if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
            schema = std::make_unique<PgTestSchema>();
            db = server::openDb(schema->location());
        } else {
            db = std::make_unique<server::SqliteDb>(dir.filePath(QStringLiteral("t.db")).toStdString(),
                                                    server::SqliteDb::Mode::ReadWrite, true);
            // The account-set table of the cases below, as on PostgreSQL.
            db->exec(
                "CREATE TABLE CK (ID INTEGER, MC VARCHAR(20) CONSTRAINT \"CK.MC is longer than 20 characters\" "
                "CHECK (length(MC) <= 20), XH INTEGER)");
            db->exec("CREATE UNIQUE INDEX ix_CK_ID ON CK (ID)");
        }
        db->exec(GetParam() == jetsql::Engine::Postgres
                     ? "CREATE TABLE Pic (ID bigint, Data bytea, Price double precision)"
                     : "CREATE TABLE Pic (ID INTEGER, Data BLOB, Price DOUBLE)");
    }
    long long count(const std::string& sql) {
        auto st = db->prepare(sql);
        return st->step() ? st->columnInt(0) : -1;
    }
    QTemporaryDir dir;
    std::unique_ptr<PgTestSchema> schema;
    std::unique_ptr<server::DbConnection> db;
};
INSTANTIATE_TEST_SUITE_P(Engines, Connections, bothEngines(), engineParamName);

TEST_P(Connections, ValuesAndBlobsComeBackByType) {
    const std::string bytes("\0\x01\xff'?\"x", 7);
    auto ins = db->prepare("INSERT INTO Pic (ID, Data, Price) VALUES (?, ?, ?)");
    ins->bind(1, 7LL).bindBlob(2, bytes.data(), bytes.size()).bindDouble(3, 2.5);
    ins->step();
    EXPECT_EQ(db->changes(), 1);
    ins->reset();
    ins->bind(1, 8LL).bindNull(2).bindNull(3);
    ins->step();

    auto st = db->prepare("SELECT ID, Data, Price, 'a?b' FROM Pic WHERE ID = ? ORDER BY ID");
    st->bind(1, 7LL);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->valueType(0), Value::Integer);
    EXPECT_EQ(st->columnInt(0), 7);
    EXPECT_EQ(st->valueType(1), Value::Blob);
    EXPECT_EQ(st->columnView(1), bytes);
    EXPECT_EQ(st->columnBytes(1), bytes.size());
    EXPECT_EQ(st->valueType(2), Value::Float);
    EXPECT_DOUBLE_EQ(st->columnDouble(2), 2.5);
    EXPECT_EQ(st->columnText(3), "a?b") << "a question mark inside quotes is no parameter";
    EXPECT_FALSE(st->step());
    st->reset();
    st->bind(1, 8LL);
    ASSERT_TRUE(st->step());
    EXPECT_TRUE(st->columnIsNull(1));
    EXPECT_TRUE(st->columnIsNull(2));
}

TEST_P(Connections, ACursorWalksEveryRowAcrossItsBatches) {
    // More rows than the first and a later batch of a PostgreSQL cursor hold.
    db->exec(GetParam() == jetsql::Engine::Postgres
                 ? "INSERT INTO Pic (ID) SELECT g FROM generate_series(1, 1500) g"
                 : "WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < 1500) "
                   "INSERT INTO Pic (ID) SELECT v FROM s");
    auto cursor = db->prepareCursor("SELECT ID FROM Pic ORDER BY ID");
    EXPECT_TRUE(cursor->readOnly());
    long long rows = 0, sum = 0, last = 0;
    bool ordered = true;
    while (cursor->step()) {
        ++rows;
        sum += cursor->columnInt(0);
        ordered = ordered && cursor->columnInt(0) == last + 1;
        last = cursor->columnInt(0);
    }
    EXPECT_EQ(rows, 1500);
    EXPECT_EQ(sum, 1500LL * 1501 / 2);
    EXPECT_TRUE(ordered);
    cursor.reset();
    EXPECT_FALSE(db->broken()) << "the cursor's transaction ended with it";
    EXPECT_EQ(count("SELECT count(*) FROM Pic"), 1500);
}

TEST_P(Connections, FailuresComeByKindAndSavepointsUndoOneChange) {
    db->exec("INSERT INTO CK (ID, MC) VALUES (1, 'a')");
    struct Case {
        const char* sql;
        Kind kind;
    };
    const Case cases[] = {
        {"INSERT INTO CK (ID, MC) VALUES (1, 'b')", Kind::Unique},
        {"INSERT INTO CK (ID, MC) VALUES (2, 'abcdefghijklmnopqrstuvwxyz')", Kind::Check},
        {"INSERT INTO NoSuchTable VALUES (1)", Kind::Other},
    };
    db->begin();
    for (const Case& c : cases) {
        db->savepoint("one");
        try {
            auto st = db->prepare(c.sql);
            st->step();
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const server::SqlError& e) {
            EXPECT_EQ(int(e.kind()), int(c.kind)) << c.sql << ": " << e.what();
            if (c.kind == Kind::Unique) {
                ASSERT_EQ(e.columns().size(), 1u) << e.what();
                EXPECT_EQ(e.columns()[0], "ID") << "the key's column in the case the table declares";
            }
        }
        db->rollbackTo("one");
        db->release("one");
    }
    db->exec("INSERT INTO CK (ID, MC) VALUES (3, 'c')");
    db->commit();
    EXPECT_EQ(count("SELECT count(*) FROM CK"), 2);
}

// PostgreSQL ends a transaction that failed with a rollback even when told
// to commit: the server must hear it as a failure, never as success.
// What the engines keep differently comes out alike: the tables listed, an
// account-set table described with its declared names and a size (PostgreSQL
// folds the names and keeps no size of text), and a snapshot that does not see a later write.
TEST_P(Connections, TablesSchemaAndSnapshotsAreAlikeOnBothEngines) {
    std::set<std::string> tables;
    for (const std::string& name : db->tableNames()) tables.insert(server::toLower(name));
    EXPECT_TRUE(tables.count("ck") && tables.count("pic")) << tables.size() << " tables";

    server::SchemaCache cache;
    cache.load(*db);
    const auto ck = cache.table("ck");
    ASSERT_TRUE(ck);
    EXPECT_EQ(ck->name, "CK");
    const server::ColumnInfo* mc = ck->column("mc");
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->name, "MC");
    EXPECT_GT(mc->size, 0) << mc->declared;
    ASSERT_TRUE(cache.table("PIC"));
    EXPECT_TRUE(cache.table("PIC")->column("price"));

    std::unique_ptr<server::DbConnection> other =
        schema ? server::openDb(schema->location())
               : std::make_unique<server::SqliteDb>(dir.filePath(QStringLiteral("t.db")).toStdString());
    db->beginSnapshot();
    EXPECT_EQ(count("SELECT count(*) FROM Pic"), 0);
    other->exec("INSERT INTO Pic (ID) VALUES (1)");
    EXPECT_EQ(count("SELECT count(*) FROM Pic"), 0) << "the snapshot sees the state it began with";
    db->exec("ROLLBACK");
    EXPECT_EQ(count("SELECT count(*) FROM Pic"), 1);
}

TEST(PgConnection, ACommitAfterAFailureIsAFailure) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    PgTestSchema schema;
    auto db = server::openDb(schema.location());
    db->begin();
    db->exec("INSERT INTO CK (ID, MC) VALUES (5, 'x')");
    EXPECT_THROW(db->exec("INSERT INTO CK (ID, MC) VALUES (5, 'y')"), server::SqlError);
    EXPECT_THROW(db->commit(), server::SqlError);
    EXPECT_FALSE(db->broken());
    auto st = db->prepare("SELECT count(*) FROM CK WHERE ID = 5");
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->columnInt(0), 0);
}

// A cursor whose result comes whole with its first fetch ends its read-only
// transaction then, without a trip of its own: the connection writes at once
// (a write inside the read-only transaction would be refused, and an answer
// left untaken would be read as the write's), and the cursor still gives
// every row.
TEST(PgConnection, AShortCursorEndsItsTransactionWithItsFirstFetch) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    PgTestSchema schema;
    auto db = server::openDb(schema.location());
    auto other = server::openDb(schema.location());
    db->exec("INSERT INTO CK (ID, MC) VALUES (1, 'a'), (2, 'b')");
    auto path = [&] {
        auto st = db->prepare("SELECT current_setting('search_path')");
        return st->step() ? st->columnText(0) : std::string();
    };
    const std::string serverPath = path();
    // A client's cursor: its search_path goes in the cursor's own message and
    // outlives the cursor's transaction.
    db->setClientMode(true);
    auto cursor = db->prepareCursor("SELECT ID FROM CK ORDER BY ID");
    ASSERT_TRUE(cursor->step());
    EXPECT_EQ(cursor->columnInt(0), 1);
    EXPECT_FALSE(db->broken());
    auto ins = db->prepare("INSERT INTO CK (ID, MC) VALUES (3, 'c')");
    ins->step();
    EXPECT_EQ(db->changes(), 1);
    auto seen = other->prepare("SELECT count(*) FROM CK");
    ASSERT_TRUE(seen->step());
    EXPECT_EQ(seen->columnInt(0), 3) << "the write was committed, not held in a transaction";
    ASSERT_TRUE(cursor->step());
    EXPECT_EQ(cursor->columnInt(0), 2);
    EXPECT_FALSE(cursor->step());
    cursor.reset();
    EXPECT_FALSE(db->broken());
    EXPECT_EQ(path(), "\"" + server::PgDb::clientSchema(schema.name()) + "\", " + serverPath);
    db->setClientMode(false);
    EXPECT_EQ(path(), serverPath);
}

TEST(PgParameters, QuestionMarksOutsideQuotesAreNumbered) {
    int n = 0;
    EXPECT_EQ(server::numberParameters("SELECT '?', \"a?\" FROM t WHERE a = ? AND b = 'it''s?' AND c = ?", n),
              "SELECT '?', \"a?\" FROM t WHERE a = $1 AND b = 'it''s?' AND c = $2");
    EXPECT_EQ(n, 2);
    // numbered already, a number used twice
    EXPECT_EQ(server::numberParameters("UPDATE \"t$1\" SET a = $2, b = '$9' WHERE c = $1 OR d = $2", n),
              "UPDATE \"t$1\" SET a = $2, b = '$9' WHERE c = $1 OR d = $2");
    EXPECT_EQ(n, 2);
}

}  // namespace
