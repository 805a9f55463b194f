// The paid retail lines summed per day and warehouse (Pos_SaleDay), kept by
// triggers of the retail lines and their headers on both engines: a line
// counts while its sale is paid (the header's BillType empty), so whatever
// writes a line, pays a sale, puts it on hold again or deletes it moves its
// day in the same transaction, and nothing else does. The gross-profit
// summary reads its days from it.

#include "AccountSchema.h"
#include "SqlExec.h"

#include "db/DbConnection.h"
#include "db/DbStatement.h"

#include <chrono>

namespace schema {

namespace {

using detail::exec;
using detail::Statement;

bool postgres(server::DbConnection& db) {
    bool pg = false;
    server::runOnEngine(
        db, [&](server::SqliteDb&) { pg = false; }, [&](server::PgDb&) { pg = true; });
    return pg;
}

// A line's amount as the customer paid it, in cents, halves away from zero:
// the value the reports compute for it (quantity x price x discount).
std::string lineAmount(bool pg, const std::string& r) {
    const std::string x = "(" + r + ".DJ * " + r + ".SL * coalesce(" + r + ".NSL, 1))";
    const std::string whole =
        pg ? "floor(abs" + x + " * 100 + 0.500001)" : "CAST(abs" + x + " * 100 + 0.500001 AS INTEGER)";
    return "(CASE WHEN " + x + " < 0 THEN -1 ELSE 1 END * " + whole + " / 100.0)";
}

// The sums one line adds to its day: quantity, amount, cost (lines without
// a recorded cost add none: the report prices them by the goods), rows.
std::string lineSums(bool pg, const std::string& r) {
    return "coalesce(" + r + ".SL, 0), coalesce(" + lineAmount(pg, r) + ", 0), coalesce(" + r + ".CBDJ * " + r +
           ".SL, 0), 1";
}

std::string paid(const std::string& h) { return "(" + h + ".BillType IS NULL OR " + h + ".BillType = '')"; }

const char* const kUpsert =
    " ON CONFLICT (RQ, CKID) DO UPDATE SET SL = Pos_SaleDay.SL + excluded.SL, XSJE = Pos_SaleDay.XSJE + "
    "excluded.XSJE, CBJE = Pos_SaleDay.CBJE + excluded.CBJE, HS = Pos_SaleDay.HS + excluded.HS;";

// The line `r` counted into its day when its sale is paid.
std::string addLine(bool pg, const std::string& r) {
    return "INSERT INTO Pos_SaleDay(RQ, CKID, SL, XSJE, CBJE, HS) SELECT " + r + ".RQ, " + r + ".CKID, " +
           lineSums(pg, r) + " FROM LSKDZB Z WHERE Z.ID = " + r + ".ZBID AND " + paid("Z") + " AND " + r +
           ".RQ IS NOT NULL AND " + r + ".CKID IS NOT NULL" + kUpsert;
}

// The line taken out of its day; a day left without lines goes.
std::string removeLine(bool pg, const std::string& r) {
    const std::string key = " WHERE RQ = " + r + ".RQ AND CKID = " + r + ".CKID";
    return "UPDATE Pos_SaleDay SET SL = SL - coalesce(" + r + ".SL, 0), XSJE = XSJE - coalesce(" + lineAmount(pg, r) +
           ", 0), CBJE = CBJE - coalesce(" + r + ".CBDJ * " + r + ".SL, 0), HS = HS - 1" + key +
           " AND EXISTS (SELECT 1 FROM LSKDZB Z WHERE Z.ID = " + r + ".ZBID AND " + paid("Z") +
           "); DELETE FROM Pos_SaleDay" + key + " AND HS <= 0;";
}

// Every line of the sale `h` counted in when it is paid.
std::string addSale(bool pg, const std::string& h) {
    return "INSERT INTO Pos_SaleDay(RQ, CKID, SL, XSJE, CBJE, HS) SELECT L.RQ, L.CKID, sum(coalesce(L.SL, 0)), "
           "sum(coalesce(" +
           lineAmount(pg, "L") + ", 0)), sum(coalesce(L.CBDJ * L.SL, 0)), count(*) FROM LSKD L WHERE L.ZBID = " + h +
           ".ID AND " + paid(h) + " AND L.RQ IS NOT NULL AND L.CKID IS NOT NULL GROUP BY L.RQ, L.CKID" + kUpsert;
}

// Every line of the sale `h` taken out when it was paid.
std::string removeSale(bool pg, const std::string& h) {
    const std::string lines = " FROM LSKD L WHERE L.ZBID = " + h +
                              ".ID AND L.RQ = Pos_SaleDay.RQ AND L.CKID = "
                              "Pos_SaleDay.CKID";
    const std::string days = " WHERE RQ IN (SELECT L.RQ FROM LSKD L WHERE L.ZBID = " + h + ".ID)";
    return "UPDATE Pos_SaleDay SET SL = SL - (SELECT coalesce(sum(L.SL), 0)" + lines +
           "), XSJE = XSJE - (SELECT coalesce(sum(" + lineAmount(pg, "L") + "), 0)" + lines +
           "), CBJE = CBJE - (SELECT coalesce(sum(L.CBDJ * L.SL), 0)" + lines + "), HS = HS - (SELECT count(*)" +
           lines + ")" + days + " AND " + paid(h) + " AND EXISTS (SELECT 1" + lines + "); DELETE FROM Pos_SaleDay" +
           days + " AND HS <= 0;";
}

const char* const kSqliteTriggers[] = {"Pos_SaleDay_LineInsert", "Pos_SaleDay_LineDelete", "Pos_SaleDay_LineUpdate",
                                       "Pos_SaleDay_SaleInsert", "Pos_SaleDay_SaleDelete", "Pos_SaleDay_SaleUpdate"};
const char* const kPgLines = "pos_saleday_lines";
const char* const kPgSales = "pos_saleday_sales";

bool sqliteTriggersMade(server::DbConnection& db) {
    for (const char* name : kSqliteTriggers) {
        Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?1");
        st.bind(1, name);
        if (!st.step()) return false;
    }
    return true;
}

void makeSqliteTriggers(server::DbConnection& db) {
    for (const char* name : kSqliteTriggers) exec(db, std::string("DROP TRIGGER IF EXISTS ") + name);
    exec(db, "CREATE TRIGGER Pos_SaleDay_LineInsert AFTER INSERT ON LSKD BEGIN " + addLine(false, "new") + " END");
    exec(db, "CREATE TRIGGER Pos_SaleDay_LineDelete AFTER DELETE ON LSKD BEGIN " + removeLine(false, "old") + " END");
    exec(db, "CREATE TRIGGER Pos_SaleDay_LineUpdate AFTER UPDATE OF ZBID, RQ, CKID, SL, DJ, NSL, CBDJ ON LSKD BEGIN " +
                 removeLine(false, "old") + " " + addLine(false, "new") + " END");
    exec(db, "CREATE TRIGGER Pos_SaleDay_SaleInsert AFTER INSERT ON LSKDZB BEGIN " + addSale(false, "new") + " END");
    exec(db, "CREATE TRIGGER Pos_SaleDay_SaleDelete AFTER DELETE ON LSKDZB BEGIN " + removeSale(false, "old") + " END");
    exec(db,
         "CREATE TRIGGER Pos_SaleDay_SaleUpdate AFTER UPDATE OF ID, BillType ON LSKDZB WHEN old.ID IS NOT new.ID OR " +
             paid("old") + " <> " + paid("new") + " BEGIN " + removeSale(false, "old") + " " + addSale(false, "new") +
             " END");
}

bool pgTriggersMade(server::DbConnection& db) {
    for (const char* name : {kPgLines, kPgSales}) {
        Statement st(db,
                     "SELECT 1 FROM pg_trigger WHERE tgname = ? AND tgrelid IN (to_regclass('lskd'), "
                     "to_regclass('lskdzb'))");
        st.bind(1, name);
        if (!st.step()) return false;
    }
    return true;
}

// The functions run with the search path of the set's schema, whoever's
// statement writes the sales.
void makePgTriggers(server::DbConnection& db) {
    exec(db,
         "CREATE TABLE IF NOT EXISTS \"pos_saleday\" (\"rq\" varchar, \"ckid\" bigint, \"sl\" double precision, "
         "\"xsje\" double precision, \"cbje\" double precision, \"hs\" bigint)");
    exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS \"ix_pos_saleday_rq_ckid\" ON \"pos_saleday\" (\"rq\", \"ckid\")");
    const auto function = [&](const char* name, const std::string& onDelete, const std::string& onInsert,
                              const std::string& unchanged) {
        exec(db, std::string("CREATE OR REPLACE FUNCTION ") + name +
                     "() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $keep$ BEGIN " +
                     (unchanged.empty()
                          ? ""
                          : "IF TG_OP = 'UPDATE' THEN IF " + unchanged + " THEN RETURN NULL; END IF; END IF; ") +
                     "IF TG_OP <> 'INSERT' THEN " + onDelete + " END IF; IF TG_OP <> 'DELETE' THEN " + onInsert +
                     " END IF; RETURN NULL; END $keep$");
    };
    function(kPgLines, removeLine(true, "OLD"), addLine(true, "NEW"), "");
    function(kPgSales, removeSale(true, "OLD"), addSale(true, "NEW"),
             "OLD.ID IS NOT DISTINCT FROM NEW.ID AND " + paid("OLD") + " = " + paid("NEW"));
    exec(db, std::string("DROP TRIGGER IF EXISTS ") + kPgLines + " ON lskd");
    exec(db, std::string("CREATE TRIGGER ") + kPgLines +
                 " AFTER INSERT OR DELETE OR UPDATE OF zbid, rq, ckid, sl, dj, nsl, cbdj ON lskd FOR EACH ROW "
                 "EXECUTE FUNCTION " +
                 kPgLines + "()");
    exec(db, std::string("DROP TRIGGER IF EXISTS ") + kPgSales + " ON lskdzb");
    exec(db, std::string("CREATE TRIGGER ") + kPgSales +
                 " AFTER INSERT OR DELETE OR UPDATE OF id, billtype ON lskdzb FOR EACH ROW EXECUTE FUNCTION " +
                 kPgSales + "()");
}

std::int64_t count(server::DbConnection& db, const char* sql) {
    Statement st(db, sql);
    return st.step() ? st.columnInt(0) : 0;
}

}  // namespace

std::string saleDaysFromLinesSql(server::DbConnection& db) {
    const bool pg = postgres(db);
    return "SELECT L.RQ, L.CKID, sum(coalesce(L.SL, 0)), sum(coalesce(" + lineAmount(pg, "L") +
           ", 0)), sum(coalesce(L.CBDJ * L.SL, 0)), count(*) FROM LSKD L, LSKDZB Z WHERE Z.ID = L.ZBID AND " +
           paid("Z") + " AND L.RQ IS NOT NULL AND L.CKID IS NOT NULL GROUP BY L.RQ, L.CKID";
}

void ensureSaleDays(server::DbConnection& db, const std::function<void(const std::string&)>& note) {
    const bool pg = postgres(db);
    if (pg ? pgTriggersMade(db) : sqliteTriggersMade(db)) return;
    // A set made before the table was kept, or a restored file (which brings
    // no triggers): the table is made again from the lines, with its keepers.
    const auto start = std::chrono::steady_clock::now();
    detail::Savepoint sp(db, "sale_days");
    if (pg)
        makePgTriggers(db);
    else
        makeSqliteTriggers(db);
    const std::int64_t lines = count(db, "SELECT count(*) FROM LSKD");
    if (note && lines > 0) note("sale days: summing " + std::to_string(lines) + " retail lines by day and warehouse");
    exec(db, "DELETE FROM Pos_SaleDay");
    exec(db, "INSERT INTO Pos_SaleDay(RQ, CKID, SL, XSJE, CBJE, HS) " + saleDaysFromLinesSql(db));
    sp.commit();
    if (note && lines > 0) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        note("sale days: " + std::to_string(count(db, "SELECT count(*) FROM Pos_SaleDay")) + " days kept, in " +
             std::to_string(ms) + " ms");
    }
}

}  // namespace schema
