// An account set in PostgreSQL made by an older version, brought up to date
// when it is opened.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineParam.h"
#include "db/DbConnection.h"
#include "db/DbLocation.h"
#include "schema/AccountSchema.h"
#include "schema/PostgresSchema.h"

namespace {

std::string text(server::DbConnection& db, const std::string& sql) {
    auto st = db.prepare(sql);
    return st->step() && !st->columnIsNull(0) ? st->columnText(0) : std::string("<none>");
}

// Bill numbers of five digits fit an older set's headers once it is opened;
// its goods codes become unique where the rows allow, and rows that repeat a
// code are kept as they are (the set opens) until they are mended.
TEST(PgSchemaUpgrade, OlderSetsTakeLongerBillNumbersAndUniqueGoodsCodesWhereTheRowsAllow) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    PgTestSchema schema;
    auto db = server::openDb(schema.location());
    db->exec(
        "ALTER TABLE cgshzb DROP CONSTRAINT \"CGSHZB.DJBH is longer than 14 characters\", ADD CONSTRAINT "
        "\"CGSHZB.DJBH is longer than 12 characters\" CHECK (length(djbh) <= 12)");
    db->exec("DROP INDEX ix_hp_bh; CREATE INDEX ix_hp_bh ON hp (bh); DROP INDEX ix_hp_barcode_set");
    db->exec("INSERT INTO hp (id, bh, barcode) VALUES (1, 'A01', '69001'), (2, 'a01', '69001')");
    EXPECT_THROW(db->exec("INSERT INTO cgshzb (id, djbh, uflag) VALUES (20080510000, 'CS20080510000', 0)"),
                 server::SqlError);

    const std::string unique =
        "SELECT string_agg(c.relname, ',' ORDER BY c.relname) FROM pg_index i JOIN pg_class c ON "
        "c.oid = i.indexrelid WHERE i.indisunique AND c.relname IN ('ix_hp_bh', 'ix_hp_barcode_set') "
        "AND c.relnamespace = current_schema()::regnamespace";
    db->exec(schema::postgresMissingColumns());
    db->exec("INSERT INTO cgshzb (id, djbh, uflag) VALUES (20080510000, 'CS20080510000', 0)");
    EXPECT_EQ(text(*db, unique), "<none>");
    EXPECT_EQ(text(*db, "SELECT count(*) FROM hp"), "2");

    db->exec("UPDATE hp SET bh = 'A02', barcode = '69002' WHERE id = 2");
    db->exec(schema::postgresMissingColumns());
    EXPECT_EQ(text(*db, unique), "ix_hp_barcode_set,ix_hp_bh");
    EXPECT_THROW(db->exec("INSERT INTO hp (id, bh) VALUES (3, 'a02')"), server::SqlError);
    EXPECT_THROW(db->exec("INSERT INTO hp (id, bh, barcode) VALUES (3, 'A03', '69001')"), server::SqlError);
    db->exec("INSERT INTO hp (id, bh, barcode) VALUES (3, 'A03', ''), (4, 'A04', '')");
}

// A retail sale's payments came later: an older set gets their table, a
// payment's order once per sale.
TEST(PgSchemaUpgrade, OlderSetsGetTheRetailPaymentsTable) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    PgTestSchema schema;
    auto db = server::openDb(schema.location());
    db->exec("DROP TABLE lskdfk");
    for (int run = 0; run < 2; ++run) db->exec(schema::postgresMissingColumns());
    db->exec("INSERT INTO lskdfk (id, zbid, xh, je) VALUES (20261200010001, 202612000100, 1, 18)");
    EXPECT_THROW(db->exec("INSERT INTO lskdfk (id, zbid, xh) VALUES (20261200010002, 202612000100, 1)"),
                 server::SqlError);
    EXPECT_EQ(text(*db, "SELECT je FROM lskdfk"), "18");
}

// Indexes that came later (goods by name, purchase lines by goods and date)
// are made when an older set is opened, named in one line; a set that has
// them makes none and says nothing.
TEST(PgSchemaUpgrade, OlderSetsGetTheIndexesThatCameLater) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    PgTestSchema schema;
    auto db = server::openDb(schema.location());
    db->exec("DROP INDEX ix_hp_pm; DROP INDEX ix_cgsh_hpid_rq; DROP INDEX ix_cgth_hpid_rq");
    std::vector<std::string> notes;
    for (int run = 0; run < 2; ++run) {  // as the set's upgrade runs them, in one transaction
        db->exec("BEGIN");
        db->exec(schema::postgresMissingColumns());
        schema::ensureAccountIndexes(*db, [&](const std::string& text) { notes.push_back(text); });
        db->exec("COMMIT");
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("made 3 missing (ix_cgsh_hpid_rq, ix_cgth_hpid_rq, ix_hp_pm)"), std::string::npos)
        << notes[0];
    EXPECT_EQ(text(*db,
                   "SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace AND relname IN "
                   "('ix_hp_pm', 'ix_cgsh_hpid_rq', 'ix_cgth_hpid_rq')"),
              "3");
}

}  // namespace
