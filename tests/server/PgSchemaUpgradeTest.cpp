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

// A set made before kept its sums by row triggers, and they are right: its
// opening changes the triggers and nothing else (a sum that differs from the
// rows stays as it was, where a rebuild would have mended it), and from then on
// a statement moves each sum once.
TEST(PgSchemaUpgrade, OlderSetsKeepTheirSumsAndGetTriggersThatRunOncePerStatement) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    PgTestSchema schema;
    auto db = server::openDb(schema.location());
    db->exec(
        "CREATE FUNCTION inv_itemmonth_keep() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$; "
        "CREATE TRIGGER inv_itemmonth_keep AFTER INSERT OR DELETE ON inv_itemlist FOR EACH ROW EXECUTE FUNCTION "
        "inv_itemmonth_keep(); "
        "CREATE FUNCTION pos_saleday_lines() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$; "
        "CREATE TRIGGER pos_saleday_lines AFTER INSERT OR DELETE ON lskd FOR EACH ROW EXECUTE FUNCTION "
        "pos_saleday_lines(); "
        "CREATE FUNCTION pos_saleday_sales() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$; "
        "CREATE TRIGGER pos_saleday_sales AFTER INSERT OR DELETE ON lskdzb FOR EACH ROW EXECUTE FUNCTION "
        "pos_saleday_sales()");
    db->exec(
        "INSERT INTO inv_itemlist (rq, flag, djbh, hpid, sl, je, ckid) VALUES ('2025-03-01', 1, 'CS1', 1, 5, 10, 1); "
        "INSERT INTO inv_itemmonth (hpid, ckid, ym, sl, je, hs) VALUES (1, 1, 202503, 7, 10, 1); "
        "INSERT INTO lskdzb (id, djbh, billtype) VALUES (1, 'PS1', ''); "
        "INSERT INTO lskd (zbid, hh, rq, ckid, hpid, sl, dj) VALUES (1, 1, '2025-03-01', 1, 1, 2, 3); "
        "INSERT INTO pos_saleday (rq, ckid, sl, xsje, cbje, hs) VALUES ('2025-03-01', 1, 9, 6, 0, 1)");
    std::vector<std::string> notes;
    for (int run = 0; run < 2; ++run) {  // as the set's upgrade runs them, in one transaction
        db->exec("BEGIN");
        schema::ensureStockPeriods(*db, [&](const std::string& text) { notes.push_back(text); });
        schema::ensureSaleDays(*db, [&](const std::string& text) { notes.push_back(text); });
        db->exec("COMMIT");
    }
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("now sum once per statement"), std::string::npos) << notes[0];
    EXPECT_EQ(text(*db,
                   "SELECT string_agg(tgname || ':' || (tgtype & 1), ',' ORDER BY tgname) FROM pg_trigger WHERE "
                   "tgrelid IN ('inv_itemlist'::regclass, 'lskd'::regclass)"),
              "inv_itemmonth_keep:0,inv_itemmonth_keep_delete:0,inv_itemmonth_keep_update:0,pos_saleday_lines:0,"
              "pos_saleday_lines_delete:0,pos_saleday_lines_update:0");
    EXPECT_EQ(text(*db,
                   "SELECT count(*) FROM pg_proc WHERE proname IN ('inv_itemmonth_keep', 'pos_saleday_lines') AND "
                   "pronamespace = current_schema()::regnamespace"),
              "0");
    EXPECT_EQ(text(*db, "SELECT sl || ' ' || hs FROM inv_itemmonth"), "7 1");
    EXPECT_EQ(text(*db, "SELECT sl || ' ' || hs FROM pos_saleday"), "9 1");

    db->exec(
        "INSERT INTO inv_itemlist (rq, flag, djbh, hpid, sl, je, ckid) VALUES ('2025-03-02', 1, 'CS2', 1, 1, 2, 1), "
        "('2025-03-03', 1, 'CS2', 1, 2, 4, 1); "
        "INSERT INTO lskd (zbid, hh, rq, ckid, hpid, sl, dj) VALUES (1, 2, '2025-03-01', 1, 1, 1, 4)");
    EXPECT_EQ(text(*db, "SELECT sl || ' ' || je || ' ' || hs FROM inv_itemmonth"), "10 16 3");
    EXPECT_EQ(text(*db, "SELECT sl || ' ' || xsje || ' ' || hs FROM pos_saleday"), "10 10 2");
}

}  // namespace
