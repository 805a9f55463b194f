/*
 * Compares the per goods item, warehouse and month sums stored in Inv_ItemMonth with the same sums
 * worked out by the ledger query. Both sides are read into maps keyed by (HPID, CKID, YM). The
 * maps are merged so that a key found on only one side meets zero Sums on the other. Every key
 * whose sums fail the tolerance check is reported.
 */
#include "StockPeriods.h"

#include <cmath>
#include <map>
#include <tuple>

#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "schema/AccountSchema.h"

namespace server {

namespace {

using Key = std::tuple<long long, long long, long long>;

struct Sums {
    double quantity = 0;
    double amount = 0;
    long long rows = 0;
};

std::map<Key, Sums> read(DbConnection& db, const std::string& sql) {
    std::map<Key, Sums> out;
    auto st = db.prepareOnce(sql);
    while (st->step())
        out[{st->columnInt(0), st->columnInt(1), st->columnInt(2)}] = {st->columnDouble(3), st->columnDouble(4),
                                                                       st->columnInt(5)};
    return out;
}

// Quantities to a millionth, amounts to the cent: what sums of the same
// doubles added in another order may differ by is far below either.
bool same(const Sums& a, const Sums& b) {
    // Row counts must match exactly. Quantities 5.0000004 and 5 count as the same, and so do
    // amounts 10.004 and 10; amounts 10.005 and 10 do not.
    return a.rows == b.rows && std::fabs(a.quantity - b.quantity) < 1e-6 && std::fabs(a.amount - b.amount) < 0.005;
}

}  // namespace

std::vector<StockPeriodDifference> stockPeriodDifferences(DbConnection& db) {
    const std::map<Key, Sums> stored = read(db, "SELECT HPID, CKID, YM, SL, JE, HS FROM Inv_ItemMonth");
    const std::map<Key, Sums> ledger = read(db, schema::stockPeriodsFromLedgerSql());
    std::map<Key, std::pair<Sums, Sums>> both;
    for (const auto& [key, sums] : stored) both[key].first = sums;
    for (const auto& [key, sums] : ledger) both[key].second = sums;
    std::vector<StockPeriodDifference> out;
    // Because the map is ordered, the differences come out sorted by HPID, then CKID, then month.
    for (const auto& [key, pair] : both) {
        if (same(pair.first, pair.second)) continue;
        out.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), pair.first.quantity, pair.first.amount,
                       pair.second.quantity, pair.second.amount, pair.first.rows, pair.second.rows});
    }
    return out;
}

}  // namespace server
