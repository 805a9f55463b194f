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

// On PostgreSQL the lines' sums follow a statement's lines all at once
// (statement triggers over transition tables: one grouped statement for a
// sale's lines, or for the cost written into all of them). Such a trigger
// fires on one event and takes no column list, so there are three, and the
// update's sees every line the statement updated: lines whose summed columns
// kept their values cancel out (EXCEPT ALL) first. The insert's trigger keeps
// the name the row trigger had, so that a server of an older version sharing
// the database finds it and leaves the set alone. The headers keep their row
// trigger: a statement writes one sale's header, and its column list spares
// every other write of a header.
const char* const kLineColumns = "ZBID, RQ, CKID, SL, DJ, NSL, CBDJ";

// The lines `rows` of paid sales summed by day; negated with `sign` "-"; in
// key order, so that two statements lock the days they share in one order.
// Counted in, a line joins its header (as the row trigger did); taken out, it
// needs one.
std::string pgDays(const std::string& rows, const std::string& sign) {
    const bool adding = sign.empty();
    return "SELECT L.RQ, L.CKID, " + sign + "sum(coalesce(L.SL, 0)), " + sign + "sum(coalesce(" +
           lineAmount(true, "L") + ", 0)), " + sign + "sum(coalesce(L.CBDJ * L.SL, 0)), " + sign + "count(*) FROM " +
           rows + " L" + (adding ? " JOIN LSKDZB Z ON Z.ID = L.ZBID AND " + paid("Z") : std::string()) +
           " WHERE L.RQ IS NOT NULL AND L.CKID IS NOT NULL" +
           (adding ? std::string() : " AND EXISTS (SELECT 1 FROM LSKDZB Z WHERE Z.ID = L.ZBID AND " + paid("Z") + ")") +
           " GROUP BY L.RQ, L.CKID ORDER BY 1, 2";
}

std::string pgAddLines(const std::string& rows) {
    return " INSERT INTO Pos_SaleDay(RQ, CKID, SL, XSJE, CBJE, HS) " + pgDays(rows, "") + kUpsert;
}

// Taken out as negative sums (the same arithmetic as a subtraction); a day
// left without lines goes, found by its row's place as the upsert left it
// (as the month sums do); a day that was missing comes and goes at once.
std::string pgRemoveLines(const std::string& rows) {
    std::string upsert = kUpsert;
    upsert.pop_back();  // its ';'
    return " WITH moved AS (INSERT INTO Pos_SaleDay(RQ, CKID, SL, XSJE, CBJE, HS) " + pgDays(rows, "-") + upsert +
           " RETURNING ctid, HS) SELECT array_agg(ctid) INTO gone FROM moved WHERE HS <= 0; IF gone IS NOT NULL THEN "
           "DELETE FROM Pos_SaleDay WHERE ctid = ANY(gone) AND HS <= 0; END IF;";
}

std::string pgExcept(const char* from, const char* than) {
    return std::string("(SELECT ") + kLineColumns + " FROM " + from + " EXCEPT ALL SELECT " + kLineColumns + " FROM " +
           than + ")";
}

const char* const kSqliteTriggers[] = {"Pos_SaleDay_LineInsert", "Pos_SaleDay_LineDelete", "Pos_SaleDay_LineUpdate",
                                       "Pos_SaleDay_SaleInsert", "Pos_SaleDay_SaleDelete", "Pos_SaleDay_SaleUpdate"};
const char* const kPgLines = "pos_saleday_lines";
const char* const kPgLinesDelete = "pos_saleday_lines_delete";
const char* const kPgLinesUpdate = "pos_saleday_lines_update";
const char* const kPgLineSums = "pos_saleday_line_sums";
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

enum class PgState { Missing, RowTriggers, Made };

PgState pgState(server::DbConnection& db) {
    using detail::PgTrigger;
    if (detail::pgTrigger(db, "lskdzb", kPgSales) != PgTrigger::PerRow) return PgState::Missing;
    const PgTrigger lines = detail::pgTrigger(db, "lskd", kPgLines);
    if (lines == PgTrigger::PerRow) return PgState::RowTriggers;
    if (lines == PgTrigger::PerStatement && detail::pgTrigger(db, "lskd", kPgLinesDelete) == PgTrigger::PerStatement &&
        detail::pgTrigger(db, "lskd", kPgLinesUpdate) == PgTrigger::PerStatement)
        return PgState::Made;
    return PgState::Missing;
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
    function(kPgSales, removeSale(true, "OLD"), addSale(true, "NEW"),
             "OLD.ID IS NOT DISTINCT FROM NEW.ID AND " + paid("OLD") + " = " + paid("NEW"));
    for (const char* name : {kPgLines, kPgLinesDelete, kPgLinesUpdate})
        exec(db, std::string("DROP TRIGGER IF EXISTS ") + name + " ON lskd");
    exec(db, std::string("DROP FUNCTION IF EXISTS ") + kPgLines + "()");  // the row trigger's, in sets made before
    exec(db, std::string("CREATE OR REPLACE FUNCTION ") + kPgLineSums +
                 "() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $keep$ DECLARE gone tid[]; "
                 "BEGIN IF TG_OP = 'INSERT' THEN" +
                 pgAddLines("new_rows") + " ELSIF TG_OP = 'DELETE' THEN" + pgRemoveLines("old_rows") + " ELSE" +
                 pgRemoveLines(pgExcept("old_rows", "new_rows")) + pgAddLines(pgExcept("new_rows", "old_rows")) +
                 " END IF; RETURN NULL; END $keep$");
    const auto trigger = [&](const char* name, const char* event, const char* tables) {
        exec(db, std::string("CREATE TRIGGER ") + name + " AFTER " + event + " ON lskd REFERENCING " + tables +
                     " FOR EACH STATEMENT EXECUTE FUNCTION " + kPgLineSums + "()");
    };
    trigger(kPgLines, "INSERT", "NEW TABLE AS new_rows");
    trigger(kPgLinesDelete, "DELETE", "OLD TABLE AS old_rows");
    trigger(kPgLinesUpdate, "UPDATE", "OLD TABLE AS old_rows NEW TABLE AS new_rows");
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
    const PgState state = pg ? pgState(db) : PgState::Missing;
    if (pg ? state == PgState::Made : sqliteTriggersMade(db)) return;
    if (state == PgState::RowTriggers) {
        // A set made before on PostgreSQL: its row triggers kept the sums
        // right, and only the triggers change.
        detail::Savepoint sp(db, "sale_days");
        makePgTriggers(db);
        sp.commit();
        if (note) note("sale days: the retail lines' triggers now sum once per statement");
        return;
    }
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
