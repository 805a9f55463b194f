#include "Balances.h"

#include <cmath>
#include <string>

#include "db/DbConnection.h"
#include "db/DbStatement.h"

namespace server {

namespace {

// One kind of bill (or the transfers) as it moves a side's balances: the
// column naming the row it moves, the amounts it adds (empty: none) and the
// rows that count.
struct Source {
    const char* table;
    const char* entity;   // GYSID, KHID, ZHID ...
    const char* balance;  // added to QMJE
    const char* advance;  // added to YXJE ("" for none)
    const char* where;    // beyond the audit condition ("" for none)
    bool audited;         // only fully audited bills count (transfers have no audit)
};

constexpr Source kVendorSources[] = {
    {"CGSHZB", "GYSID", "COALESCE(JE, 0) - COALESCE(XFJE, 0)", "", "", true},
    {"CGTHZB", "GYSID", "COALESCE(XFJE, 0) - COALESCE(JE, 0)", "", "", true},
    {"CGFKZB", "GYSID", "-COALESCE(YFJE, 0)", "", "FKLX = 1", true},
    {"CGFKZB", "GYSID", "0", "COALESCE(YFJE, 0)", "FKLX = 2", true},
    {"CGFKZB", "GYSID", "0", "-COALESCE(FKJE, 0)", "FKLX = 1 AND SYJY <> 0", true},
};

constexpr Source kCustomerSources[] = {
    {"XSKDZB", "KHID", "COALESCE(JE, 0) - COALESCE(XSJE, 0)", "", "", true},
    {"XSTHZB", "KHID", "COALESCE(XSJE, 0) - COALESCE(JE, 0)", "", "", true},
    {"XSSKZB", "KHID", "-COALESCE(YFJE, 0)", "", "FKLX = 1", true},
    {"XSSKZB", "KHID", "0", "COALESCE(YFJE, 0)", "FKLX = 2", true},
    {"XSSKZB", "KHID", "0", "-COALESCE(FKJE, 0)", "FKLX = 1 AND SYJY <> 0", true},
};

// Money in minus money out, as the cash movements list them; the till's
// payments (LSKDFK, a refund negative) count as the server let them stand,
// each under a paid sale.
constexpr Source kAccountSources[] = {
    {"CGSHZB", "ZHID", "-COALESCE(XFJE, 0)", "", "", true},
    {"CGFKZB", "ZHID", "-COALESCE(FKJE, 0)", "", "SYJY = 0", true},
    {"CGTHZB", "ZHID", "COALESCE(XFJE, 0)", "", "", true},
    {"XSKDZB", "ZHID", "COALESCE(XSJE, 0)", "", "", true},
    {"XSSKZB", "ZHID", "COALESCE(FKJE, 0)", "", "SYJY = 0", true},
    {"XSTHZB", "ZHID", "-COALESCE(XSJE, 0)", "", "", true},
    {"FYKZZB", "ZHID", "-COALESCE(JE, 0)", "", "", true},
    {"QTSRZB", "ZHID", "COALESCE(JE, 0)", "", "", true},
    {"YHCKQK", "ZRZHID", "COALESCE(JE, 0)", "", "", false},
    {"YHCKQK", "ZCZHID", "-COALESCE(JE, 0)", "", "", false},
    {"LSKDFK", "ZHID", "COALESCE(JE, 0)", "", "", false},
};

struct Sources {
    const Source* begin;
    const Source* end;
};

Sources sourcesOf(BalanceSide side) {
    switch (side) {
    case BalanceSide::Vendors: return {std::begin(kVendorSources), std::end(kVendorSources)};
    case BalanceSide::Customers: return {std::begin(kCustomerSources), std::end(kCustomerSources)};
    case BalanceSide::Accounts: break;
    }
    return {std::begin(kAccountSources), std::end(kAccountSources)};
}

std::string idList(const std::set<long long>& ids) {
    std::string out;
    for (long long id : ids) {
        if (!out.empty()) out += ", ";
        out += std::to_string(id);
    }
    return out;
}

double cents(double v) { return std::round(v * 100) / 100; }

// Takes the balance rows about to be summed again until the transaction
// ends, in the order of their IDs, before their bills are read. Two writers
// moving one row (audits of two vendors' payments out of one account, an
// audit and a till's payment) then take turns, and the later one sums the
// bills with the earlier one's committed: on PostgreSQL each statement sees
// what committed before it began, so without the lock both would sum the
// bills as they were before either, and the later write of the balance would
// lose the earlier one's bill. An SQLite file has one writer at a time.
void holdBalanceRows(DbConnection& db, BalanceSide side, const std::set<long long>* ids) {
    runOnEngine(
        db, [](SqliteDb&) {},
        [&](PgDb&) {
            std::string sql = "SELECT ID FROM " + std::string(balanceTable(side));
            if (ids) sql += " WHERE ID IN (" + idList(*ids) + ")";
            auto st = db.prepareOnce(sql + " ORDER BY ID FOR UPDATE");
            while (st->step()) {}
        });
}

}  // namespace

const char* balanceTable(BalanceSide side) {
    switch (side) {
    case BalanceSide::Vendors: return "GYS";
    case BalanceSide::Customers: return "KH";
    case BalanceSide::Accounts: break;
    }
    return "ZH";
}

bool keepsAdvance(BalanceSide side) { return side != BalanceSide::Accounts; }

bool sameAmount(double a, double b) { return std::fabs(a - b) < 0.005; }

int fullAuditLevel(DbConnection& db) {
    auto st = db.prepare("SELECT fAuditNum FROM CompanyInfo");
    const int n = st->step() && !st->columnIsNull(0) ? int(st->columnInt(0)) : 1;
    return n < 1 ? 1 : n;
}

std::map<long long, BalanceRow> storedBalances(DbConnection& db, BalanceSide side, const std::set<long long>* ids) {
    std::map<long long, BalanceRow> out;
    if (ids && ids->empty()) return out;
    const std::string table = balanceTable(side);
    std::string sql = "SELECT ID, QMJE" + std::string(keepsAdvance(side) ? ", YXJE" : "") + " FROM " + table;
    if (ids) sql += " WHERE ID IN (" + idList(*ids) + ")";
    auto st = db.prepare(sql);
    while (st->step()) {
        BalanceRow& row = out[st->columnInt(0)];
        row.qmje = st->columnIsNull(1) ? 0 : st->columnDouble(1);
        if (keepsAdvance(side)) row.yxje = st->columnIsNull(2) ? 0 : st->columnDouble(2);
    }
    return out;
}

std::map<long long, BalanceRow> balancesFromBills(DbConnection& db, BalanceSide side, const std::set<long long>* ids) {
    std::map<long long, BalanceRow> out;
    if (ids && ids->empty()) return out;
    const std::string list = ids ? idList(*ids) : std::string();
    // every row starts at its opening amount
    {
        std::string sql = "SELECT ID, QCJE FROM " + std::string(balanceTable(side));
        if (ids) sql += " WHERE ID IN (" + list + ")";
        auto st = db.prepare(sql);
        while (st->step()) out[st->columnInt(0)].qmje = st->columnIsNull(1) ? 0 : st->columnDouble(1);
    }
    const int level = fullAuditLevel(db);
    const Sources sources = sourcesOf(side);
    for (const Source* s = sources.begin; s != sources.end; ++s) {
        std::string sql = std::string("SELECT ") + s->entity + ", SUM(" + s->balance + "), SUM(" +
                          (*s->advance ? s->advance : "0") + ") FROM " + s->table + " WHERE " + s->entity +
                          " IS NOT NULL";
        if (s->audited) sql += " AND uFlag >= " + std::to_string(level);
        if (*s->where) sql += std::string(" AND ") + s->where;
        if (ids) sql += std::string(" AND ") + s->entity + " IN (" + list + ")";
        sql += std::string(" GROUP BY ") + s->entity;
        auto st = db.prepare(sql);
        while (st->step()) {
            // bills of a row the table no longer has change nothing
            auto it = out.find(st->columnInt(0));
            if (it == out.end()) continue;
            if (!st->columnIsNull(1)) it->second.qmje += st->columnDouble(1);
            if (!st->columnIsNull(2)) it->second.yxje += st->columnDouble(2);
        }
    }
    for (auto& [id, row] : out) {
        row.qmje = cents(row.qmje);
        row.yxje = cents(row.yxje);
    }
    return out;
}

void storeBalances(DbConnection& db, BalanceSide side, const std::set<long long>* ids) {
    if (ids && ids->empty()) return;
    holdBalanceRows(db, side, ids);
    const std::map<long long, BalanceRow> due = balancesFromBills(db, side, ids);
    const std::map<long long, BalanceRow> stored = storedBalances(db, side, ids);
    const std::string table = balanceTable(side);
    const bool advance = keepsAdvance(side);
    std::unique_ptr<DbStatement> update;
    for (const auto& [id, row] : due) {
        const auto it = stored.find(id);
        if (it != stored.end() && sameAmount(it->second.qmje, row.qmje) &&
            (!advance || sameAmount(it->second.yxje, row.yxje)))
            continue;
        if (!update)
            update = db.prepare("UPDATE " + table + " SET QMJE = ?" + (advance ? ", YXJE = ?" : "") + " WHERE ID = ?");
        update->reset();
        update->bindDouble(1, row.qmje);
        if (advance) update->bindDouble(2, row.yxje);
        update->bind(advance ? 3 : 2, id);
        while (update->step()) {}
    }
}

std::vector<BalanceDifference> balanceDifferences(DbConnection& db) {
    std::vector<BalanceDifference> out;
    for (BalanceSide side : {BalanceSide::Vendors, BalanceSide::Customers, BalanceSide::Accounts}) {
        const auto due = balancesFromBills(db, side, nullptr);
        const auto stored = storedBalances(db, side, nullptr);
        for (const auto& [id, row] : due) {
            const BalanceRow have = stored.count(id) ? stored.at(id) : BalanceRow{};
            if (!sameAmount(have.qmje, row.qmje)) out.push_back({side, id, "QMJE", have.qmje, row.qmje});
            if (keepsAdvance(side) && !sameAmount(have.yxje, row.yxje))
                out.push_back({side, id, "YXJE", have.yxje, row.yxje});
        }
    }
    return out;
}

}  // namespace server
