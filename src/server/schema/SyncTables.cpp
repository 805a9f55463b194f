// Change counters of the registers a till keeps a copy of (goods, members,
// payment methods, accounts), kept by triggers on both engines: every insert,
// delete and change of a column a till reads raises the table's counter in
// Sync_Ver and stamps the row with it in Sync_Row (DEL 1 for a row gone), so
// a till asks for the rows stamped above the counter it last saw. The row
// lock of Sync_Ver orders writers, so counters come in commit order on
// PostgreSQL too. A goods item's retail price that changes leaves the old
// price in Sync_Price with the counter of the change: a sale made from an
// older copy is judged by the price the till knew. Stock, cost, balance and
// points columns raise nothing, so the bill path never waits on the counters.

#include "AccountSchema.h"
#include "SqlExec.h"

#include "db/DbConnection.h"
#include "db/DbStatement.h"

#include <chrono>
#include <string>
#include <vector>

namespace schema {

namespace {

using detail::exec;
using detail::Statement;

struct SyncTable {
    const char* name;
    // the columns whose change a till sees (ID first)
    std::vector<const char*> columns;
};

const SyncTable kSyncTables[] = {
    {"HP", {"ID", "BH", "BARCODE", "PM", "GG", "DW", "JJ", "JJJ", "JQJ", "ZT"}},
    {"VIP",
     {"ID", "VIPID", "VIPCardID", "VIPName", "iDiscount", "IsClose", "cCardType", "VIPTelphone", "Mobile",
      "CustomerID"}},
    {"SFKFS", {"ID", "MC", "ZHID"}},
    {"ZH", {"ID", "MC", "YHL"}},
};

bool postgres(server::DbConnection& db) {
    bool pg = false;
    server::runOnEngine(
        db, [&](server::SqliteDb&) { pg = false; }, [&](server::PgDb&) { pg = true; });
    return pg;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string quoted(const char* text) { return std::string("'") + text + "'"; }

std::string columnList(const SyncTable& t, bool pg) {
    std::string out;
    for (const char* c : t.columns) out += std::string(out.empty() ? "" : ", ") + (pg ? lower(c) : c);
    return out;
}

// True when an update changed a column a till reads.
std::string changed(const SyncTable& t, bool pg) {
    std::string out;
    for (const char* c : t.columns) {
        if (!out.empty()) out += " OR ";
        out +=
            pg ? "OLD." + lower(c) + " IS DISTINCT FROM NEW." + lower(c) : std::string("old.") + c + " IS NOT new." + c;
    }
    return out;
}

const char* const kMarkConflict = " ON CONFLICT (TBL, RID) DO UPDATE SET VER = excluded.VER, DEL = excluded.DEL;";

// SQLite: the counter raised, then the row `id` stamped with it.
std::string sqliteBump(const SyncTable& t) {
    return "UPDATE Sync_Ver SET VER = VER + 1 WHERE TBL = " + quoted(t.name) + ";";
}
std::string sqliteMark(const SyncTable& t, const std::string& id, int del, const std::string& when = "") {
    return "INSERT INTO Sync_Row(TBL, RID, VER, DEL) SELECT TBL, " + id + ", VER, " + std::to_string(del) +
           " FROM Sync_Ver WHERE TBL = " + quoted(t.name) + " AND " + id + " IS NOT NULL" +
           (when.empty() ? "" : " AND (" + when + ")") + kMarkConflict;
}
std::string sqlitePrice() {
    return "INSERT INTO Sync_Price(RID, VER, LSJ) SELECT new.ID, VER, old.JQJ FROM Sync_Ver WHERE TBL = 'HP' AND "
           "new.ID IS NOT NULL AND old.JQJ IS NOT new.JQJ;";
}

std::string sqliteTrigger(const SyncTable& t, const char* event) { return std::string("Sync_") + t.name + "_" + event; }

bool sqliteTriggersMade(server::DbConnection& db) {
    for (const SyncTable& t : kSyncTables)
        for (const char* event : {"Insert", "Delete", "Update"}) {
            Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?1");
            st.bind(1, sqliteTrigger(t, event));
            if (!st.step()) return false;
        }
    return true;
}

void makeSqliteTriggers(server::DbConnection& db) {
    for (const SyncTable& t : kSyncTables) {
        for (const char* event : {"Insert", "Delete", "Update"})
            exec(db, "DROP TRIGGER IF EXISTS " + sqliteTrigger(t, event));
        exec(db, "CREATE TRIGGER " + sqliteTrigger(t, "Insert") + " AFTER INSERT ON " + t.name + " BEGIN " +
                     sqliteBump(t) + " " + sqliteMark(t, "new.ID", 0) + " END");
        exec(db, "CREATE TRIGGER " + sqliteTrigger(t, "Delete") + " AFTER DELETE ON " + t.name + " BEGIN " +
                     sqliteBump(t) + " " + sqliteMark(t, "old.ID", 1) + " END");
        exec(db, "CREATE TRIGGER " + sqliteTrigger(t, "Update") + " AFTER UPDATE OF " + columnList(t, false) + " ON " +
                     t.name + " WHEN " + changed(t, false) + " BEGIN " + sqliteBump(t) + " " +
                     sqliteMark(t, "old.ID", 1, "old.ID IS NOT new.ID") + " " + sqliteMark(t, "new.ID", 0) +
                     (std::string_view(t.name) == "HP" ? " " + sqlitePrice() : std::string()) + " END");
    }
}

std::string pgFunction(const SyncTable& t) { return "sync_" + lower(t.name); }

bool pgTriggersMade(server::DbConnection& db) {
    for (const SyncTable& t : kSyncTables) {
        Statement st(db, "SELECT 1 FROM pg_trigger WHERE tgname = ? AND tgrelid = to_regclass(?)");
        st.bind(1, pgFunction(t));
        st.bind(2, lower(t.name));
        if (!st.step()) return false;
    }
    return true;
}

// One function per table, run with the search path of the set's schema
// whoever's statement writes the register.
void makePgTriggers(server::DbConnection& db) {
    for (const SyncTable& t : kSyncTables) {
        const std::string name = pgFunction(t);
        const auto mark = [&](const char* id, int del) {
            return std::string("IF ") + id + " IS NOT NULL THEN INSERT INTO sync_row(tbl, rid, ver, del) VALUES (" +
                   quoted(t.name) + ", " + id + ", v, " + std::to_string(del) + ")" + kMarkConflict + " END IF; ";
        };
        const std::string price =
            std::string_view(t.name) == "HP"
                ? "IF TG_OP = 'UPDATE' THEN IF OLD.jqj IS DISTINCT FROM NEW.jqj AND NEW.id IS NOT NULL THEN "
                  "INSERT INTO sync_price(rid, ver, lsj) VALUES (NEW.id, v, OLD.jqj); END IF; END IF; "
                : "";
        exec(db, "CREATE OR REPLACE FUNCTION " + name +
                     "() RETURNS trigger LANGUAGE plpgsql SET search_path FROM CURRENT AS $keep$ DECLARE v bigint; "
                     "BEGIN IF TG_OP = 'UPDATE' THEN IF NOT (" +
                     changed(t, true) +
                     ") THEN RETURN NULL; END IF; END IF; UPDATE sync_ver SET ver = ver + 1 WHERE tbl = " +
                     quoted(t.name) + " RETURNING ver INTO v; IF TG_OP = 'DELETE' THEN " + mark("OLD.id", 1) +
                     "ELSE IF TG_OP = 'UPDATE' THEN IF OLD.id IS DISTINCT FROM NEW.id THEN " + mark("OLD.id", 1) +
                     "END IF; END IF; " + mark("NEW.id", 0) + price + "END IF; RETURN NULL; END $keep$");
        exec(db, "DROP TRIGGER IF EXISTS " + name + " ON " + lower(t.name));
        exec(db, "CREATE TRIGGER " + name + " AFTER INSERT OR DELETE OR UPDATE OF " + columnList(t, true) + " ON " +
                     lower(t.name) + " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
    }
}

}  // namespace

void ensureSyncCounters(server::DbConnection& db) {
    const bool pg = postgres(db);
    if (pg ? pgTriggersMade(db) : sqliteTriggersMade(db)) return;
    // A new set, one made before the counters, or a restored file (which
    // brings no triggers): every row is stamped afresh with a counter above
    // any a till may hold from before, taken from the clock, so a till that
    // asks for the rows above its counter gets every row again.
    detail::Savepoint sp(db, "sync_counters");
    if (pg)
        makePgTriggers(db);
    else
        makeSqliteTriggers(db);
    std::int64_t base =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    {
        Statement top(db, "SELECT max(VER) FROM Sync_Ver");
        if (top.step()) base = std::max(base, top.columnInt(0) + 1);
    }
    exec(db, "DELETE FROM Sync_Row");
    for (const SyncTable& t : kSyncTables) {
        const std::string v = std::to_string(base);
        exec(db, "INSERT INTO Sync_Row(TBL, RID, VER, DEL) SELECT DISTINCT " + quoted(t.name) + ", ID, " + v +
                     ", 0 FROM " + t.name + " WHERE ID IS NOT NULL");
        exec(db, "INSERT INTO Sync_Ver(TBL, VER) VALUES (" + quoted(t.name) + ", " + v +
                     ") ON CONFLICT (TBL) DO UPDATE SET VER = excluded.VER");
    }
    sp.commit();
}

}  // namespace schema
