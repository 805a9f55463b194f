// The ledger's sums per goods item, warehouse and month (Inv_ItemMonth), kept
// by triggers of the ledger on both engines: whatever writes a ledger row
// (an audit, an un-audit, a till payment, a deleted sale, a stock take, a
// copy) moves its month in the same transaction, and nothing else does.

#include "AccountSchema.h"
#include "SqlExec.h"

#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "jetsql/Translator.h"

#include <chrono>

namespace schema {

namespace {

using detail::exec;
using detail::Statement;

// yyyymm of a ledger date (yyyy-mm-dd), the same text on both engines.
std::string month(const std::string& date) {
    return "CAST(substr(" + date + ", 1, 4) || substr(" + date + ", 6, 2) AS INTEGER)";
}

// The row `r` ("new" or "old") counted into its month; a row without goods,
// warehouse or date belongs to no month (the stock reports never show it).
std::string addRow(const std::string& r) {
    return "INSERT INTO Inv_ItemMonth(HPID, CKID, YM, SL, JE, HS) SELECT " + r + ".HPID, " + r + ".CKID, " +
           month(r + ".RQ") + ", coalesce(" + r + ".SL * " + r + ".Flag, 0), coalesce(" + r + ".JE * " + r +
           ".Flag, 0), 1 WHERE " + r + ".HPID IS NOT NULL AND " + r + ".CKID IS NOT NULL AND " + r +
           ".RQ IS NOT NULL ON CONFLICT (HPID, CKID, YM) DO UPDATE SET SL = Inv_ItemMonth.SL + excluded.SL, "
           "JE = Inv_ItemMonth.JE + excluded.JE, HS = Inv_ItemMonth.HS + 1;";
}

// The row taken out of its month; a month left without rows goes, so that
// no sum rounded away from zero outlives its rows.
std::string removeRow(const std::string& r) {
    const std::string key = " WHERE HPID = " + r + ".HPID AND CKID = " + r + ".CKID AND YM = " + month(r + ".RQ");
    return "UPDATE Inv_ItemMonth SET SL = SL - coalesce(" + r + ".SL * " + r + ".Flag, 0), JE = JE - coalesce(" + r +
           ".JE * " + r + ".Flag, 0), HS = HS - 1" + key + "; DELETE FROM Inv_ItemMonth" + key + " AND HS <= 0;";
}

const char* const kSqliteTriggers[] = {"Inv_ItemMonth_Insert", "Inv_ItemMonth_Delete", "Inv_ItemMonth_Update"};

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
    exec(db, "CREATE TRIGGER Inv_ItemMonth_Insert AFTER INSERT ON Inv_ItemList BEGIN " + addRow("new") + " END");
    exec(db, "CREATE TRIGGER Inv_ItemMonth_Delete AFTER DELETE ON Inv_ItemList BEGIN " + removeRow("old") + " END");
    exec(db, "CREATE TRIGGER Inv_ItemMonth_Update AFTER UPDATE OF RQ, Flag, HPID, CKID, SL, JE ON Inv_ItemList BEGIN " +
                 removeRow("old") + " " + addRow("new") + " END");
}

// On PostgreSQL the sums follow a statement's rows all at once: statement
// triggers see them as transition tables, and an audit of a thousand lines
// moves its months in one grouped statement instead of running a function a
// thousand times. Such a trigger fires on one event and takes no column list,
// so there are three, and the update's sees every row the statement updated:
// rows whose summed columns kept their values cancel out (EXCEPT ALL) before
// anything is summed. The insert's trigger keeps the name the row trigger
// had, so that a server of an older version sharing the database finds it
// and leaves the set alone rather than making its own beside it.
const char* const kPgInsert = "inv_itemmonth_keep";
const char* const kPgDelete = "inv_itemmonth_keep_delete";
const char* const kPgUpdate = "inv_itemmonth_keep_update";
const char* const kPgFunction = "inv_itemmonth_sums";
const char* const kPgRowFunction = "inv_itemmonth_keep";  // the row trigger's, in sets made before
const char* const kSummed = "RQ, Flag, HPID, CKID, SL, JE";

// The rows `rows` summed by month, negated when `sign` is "-"; in key order,
// so that two statements lock the months they share in the same order.
std::string pgMonths(const std::string& rows, const std::string& sign) {
    return "SELECT R.HPID, R.CKID, " + month("R.RQ") + ", " + sign + "coalesce(sum(R.SL * R.Flag), 0), " + sign +
           "coalesce(sum(R.JE * R.Flag), 0), " + sign + "count(*) FROM " + rows +
           " R WHERE R.HPID IS NOT NULL AND R.CKID IS NOT NULL AND R.RQ IS NOT NULL GROUP BY 1, 2, 3 ORDER BY 1, 2, 3";
}

std::string pgUpsert(const std::string& months) {
    return "INSERT INTO Inv_ItemMonth(HPID, CKID, YM, SL, JE, HS) " + months +
           " ON CONFLICT (HPID, CKID, YM) DO UPDATE SET SL = Inv_ItemMonth.SL + excluded.SL, JE = Inv_ItemMonth.JE + "
           "excluded.JE, HS = Inv_ItemMonth.HS + excluded.HS";
}

// The rows counted into their months.
std::string pgAddRows(const std::string& rows) { return " " + pgUpsert(pgMonths(rows, "")) + ";"; }

// The rows taken out of their months (added as negative sums: the same
// arithmetic as a subtraction, in key order like the adding); a month left
// without rows goes. The upsert names those months by their row's place
// (ctid: this transaction holds them locked, so they stay put), and the delete
// goes straight there; a filter on HS would have the planner expect no such
// month and walk the table. A month that was missing comes and goes.
std::string pgRemoveRows(const std::string& rows) {
    return " WITH moved AS (" + pgUpsert(pgMonths(rows, "-")) +
           " RETURNING ctid, HS) SELECT array_agg(ctid) INTO gone FROM moved WHERE HS <= 0; IF gone IS NOT NULL "
           "THEN DELETE FROM Inv_ItemMonth WHERE ctid = ANY(gone) AND HS <= 0; END IF;";
}

// The rows of `from` that `than` does not have as well, by their summed columns.
std::string pgExcept(const char* from, const char* than) {
    return std::string("(SELECT ") + kSummed + " FROM " + from + " EXCEPT ALL SELECT " + kSummed + " FROM " + than +
           ")";
}

enum class PgState { Missing, RowTrigger, Made };

PgState pgState(server::DbConnection& db) {
    using detail::PgTrigger;
    const PgTrigger insert = detail::pgTrigger(db, "inv_itemlist", kPgInsert);
    if (insert == PgTrigger::PerRow) return PgState::RowTrigger;
    if (insert == PgTrigger::PerStatement &&
        detail::pgTrigger(db, "inv_itemlist", kPgDelete) == PgTrigger::PerStatement &&
        detail::pgTrigger(db, "inv_itemlist", kPgUpdate) == PgTrigger::PerStatement)
        return PgState::Made;
    return PgState::Missing;
}

// The function runs with the search path of the set's schema, whoever's
// statement writes the ledger.
void makePgTriggers(server::DbConnection& db) {
    exec(db,
         "CREATE TABLE IF NOT EXISTS \"inv_itemmonth\" (\"hpid\" bigint, \"ckid\" bigint, \"ym\" bigint, "
         "\"sl\" double precision, \"je\" double precision, \"hs\" bigint)");
    exec(db,
         "CREATE UNIQUE INDEX IF NOT EXISTS \"ix_inv_itemmonth_hpid_ckid_ym\" ON \"inv_itemmonth\" (\"hpid\", "
         "\"ckid\", \"ym\")");
    for (const char* name : {kPgInsert, kPgDelete, kPgUpdate})
        exec(db, std::string("DROP TRIGGER IF EXISTS ") + name + " ON inv_itemlist");
    exec(db, std::string("DROP FUNCTION IF EXISTS ") + kPgRowFunction + "()");
    exec(db, std::string("CREATE OR REPLACE FUNCTION ") + kPgFunction +
                 "() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $keep$ DECLARE gone tid[]; "
                 "BEGIN IF TG_OP = 'INSERT' THEN" +
                 pgAddRows("new_rows") + " ELSIF TG_OP = 'DELETE' THEN" + pgRemoveRows("old_rows") + " ELSE" +
                 pgRemoveRows(pgExcept("old_rows", "new_rows")) + pgAddRows(pgExcept("new_rows", "old_rows")) +
                 " END IF; RETURN NULL; END $keep$");
    const auto trigger = [&](const char* name, const char* event, const char* tables) {
        exec(db, std::string("CREATE TRIGGER ") + name + " AFTER " + event + " ON inv_itemlist REFERENCING " + tables +
                     " FOR EACH STATEMENT EXECUTE FUNCTION " + kPgFunction + "()");
    };
    trigger(kPgInsert, "INSERT", "NEW TABLE AS new_rows");
    trigger(kPgDelete, "DELETE", "OLD TABLE AS old_rows");
    trigger(kPgUpdate, "UPDATE", "OLD TABLE AS old_rows NEW TABLE AS new_rows");
}

std::int64_t count(server::DbConnection& db, const char* sql) {
    Statement st(db, sql);
    return st.step() ? st.columnInt(0) : 0;
}

}  // namespace

std::string stockPeriodsFromLedgerSql() {
    return "SELECT HPID, CKID, " + month("RQ") +
           " AS YM, coalesce(sum(SL * Flag), 0), coalesce(sum(JE * Flag), 0), count(*) FROM Inv_ItemList "
           "WHERE HPID IS NOT NULL AND CKID IS NOT NULL AND RQ IS NOT NULL GROUP BY HPID, CKID, " +
           month("RQ");
}

void ensureStockPeriods(server::DbConnection& db, const std::function<void(const std::string&)>& note) {
    bool made = false;
    bool rowTrigger = false;
    server::runOnEngine(
        db, [&](server::SqliteDb&) { made = sqliteTriggersMade(db); },
        [&](server::PgDb&) {
            const PgState state = pgState(db);
            made = state == PgState::Made;
            rowTrigger = state == PgState::RowTrigger;
        });
    if (made) return;
    if (rowTrigger) {
        // A set made before on PostgreSQL: its row trigger kept the sums
        // right, and only the triggers change.
        detail::Savepoint sp(db, "stock_periods");
        makePgTriggers(db);
        sp.commit();
        if (note) note("stock periods: the ledger's triggers now sum once per statement");
        return;
    }
    // A set made before the table was kept, or a restored file (which brings
    // no triggers): the table is made again from the ledger, with its keepers,
    // all at once.
    const auto start = std::chrono::steady_clock::now();
    detail::Savepoint sp(db, "stock_periods");
    server::runOnEngine(
        db, [&](server::SqliteDb&) { makeSqliteTriggers(db); }, [&](server::PgDb&) { makePgTriggers(db); });
    const std::int64_t ledger = count(db, "SELECT count(*) FROM Inv_ItemList");
    if (note && ledger > 0)
        note("stock periods: summing " + std::to_string(ledger) + " ledger rows by goods, warehouse and month");
    exec(db, "DELETE FROM Inv_ItemMonth");
    exec(db, "INSERT INTO Inv_ItemMonth(HPID, CKID, YM, SL, JE, HS) " + stockPeriodsFromLedgerSql());
    // the planner weighs the table as it now is, not as the empty one it was made
    server::runOnEngine(
        db,
        [&](server::SqliteDb&) {
            if (detail::hasRow(db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'"))
                exec(db, "ANALYZE Inv_ItemMonth");
        },
        [](server::PgDb&) {});
    sp.commit();
    if (note && ledger > 0) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        note("stock periods: " + std::to_string(count(db, "SELECT count(*) FROM Inv_ItemMonth")) + " months kept, in " +
             std::to_string(ms) + " ms");
    }
}

}  // namespace schema
