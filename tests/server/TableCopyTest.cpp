// An account set copied table by table into another database (the way
// backups on PostgreSQL and migrations go), and the check that compares them.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "accounts/AccountRegistry.h"
#include "accounts/TableCopy.h"
#include "db/SqliteDb.h"
#include "schema/AccountSchema.h"

using server::SqliteDb;
using server::TableCopy;

TEST(TableCopy, CopiesEveryTableAndTheCheckCatchesAnyDifference) {
    QTemporaryDir dir;
    server::AccountRegistry registry(dir.path().toStdString());  // with the demo set 001
    SqliteDb from(registry.databasePath("001"), SqliteDb::Mode::ReadOnly);
    SqliteDb to(dir.path().toStdString() + "/copy.mdb", SqliteDb::Mode::ReadWrite, true);
    schema::createAccountTables(to);
    std::vector<std::string> reported;
    {
        server::WriteTransaction tx(to);
        TableCopy::copy(from, to, [&](const std::string& table, int number, int count, long long) {
            EXPECT_EQ(number, int(reported.size()) + 1);
            reported.push_back(table);
            EXPECT_LE(number, count);
        });
        tx.commit();
    }
    const auto source = TableCopy::summarise(from);
    ASSERT_EQ(reported.size(), source.size());
    long long rows = 0;
    for (const auto& t : source) rows += t.rows;
    EXPECT_GT(rows, 100) << "the demo set's seed rows and catalogue";
    EXPECT_NO_THROW(TableCopy::verify(source, TableCopy::summarise(to)));

    // a row fewer, a changed number: the check names the table or the column
    struct Case {
        const char* change;
        const char* named;
    };
    for (const Case& c : {Case{"DELETE FROM HP WHERE ID = (SELECT max(ID) FROM HP)", "table HP:"},
                          Case{"UPDATE CK SET XH = XH + 1 WHERE ID = 1", "column XH"},
                          Case{"UPDATE HP SET JJ = JJ + 0.001 WHERE ID = (SELECT min(ID) FROM HP)", "column JJ"}}) {
        to.exec("SAVEPOINT c");
        to.exec(c.change);
        try {
            TableCopy::verify(source, TableCopy::summarise(to));
            ADD_FAILURE() << "not caught: " << c.change;
        } catch (const server::CopyMismatch& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        to.exec("ROLLBACK TO c; RELEASE c");
    }

    // rows the target refuses stop the copy with the table and row named
    SqliteDb seeded(dir.path().toStdString() + "/seeded.mdb", SqliteDb::Mode::ReadWrite, true);
    schema::createAccountTables(seeded);
    schema::seedTemplate(seeded);
    try {
        server::WriteTransaction tx(seeded);
        TableCopy::copy(from, seeded);
        ADD_FAILURE() << "copied over rows that were there";
    } catch (const server::SqlError& e) {
        EXPECT_NE(std::string(e.what()).find("table "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(", row "), std::string::npos) << e.what();
    }
}
