/*
 * Compares the stored per-day sums in Pos_SaleDay with the same sums recomputed from the lines by
 * schema::saleDaysFromLinesSql. Both results are read into maps keyed by day and warehouse ID,
 * then merged. Every key whose two sides differ is returned, in key order.
 */
#include "SaleDays.h"

#include <cmath>
#include <map>
#include <utility>

#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "schema/AccountSchema.h"

namespace server {

namespace {

using Key = std::pair<std::string, long long>;

// All fields start at zero, so a key missing on one side is compared against zeros.
struct Sums {
    double quantity = 0;
    double amount = 0;
    double cost = 0;
    long long rows = 0;
};

// The columns must come in this order: day, warehouse, quantity, amount, cost, row count. A
// repeated key keeps the last row read.
std::map<Key, Sums> read(DbConnection& db, const std::string& sql) {
    std::map<Key, Sums> out;
    auto st = db.prepareOnce(sql);
    while (st->step())
        out[{st->columnText(0), st->columnInt(1)}] = {st->columnDouble(2), st->columnDouble(3), st->columnDouble(4),
                                                      st->columnInt(5)};
    return out;
}

// Quantities to a millionth, amounts to the cent: what sums of the same
// doubles added in another order may differ by is far below either.
bool same(const Sums& a, const Sums& b) {
    // Row counts must match exactly. Amounts of 10.004 and 10.000 pass (difference 0.004), while
    // 10.006 and 10.000 do not.
    return a.rows == b.rows && std::fabs(a.quantity - b.quantity) < 1e-6 && std::fabs(a.amount - b.amount) < 0.005 &&
           std::fabs(a.cost - b.cost) < 0.005;
}

}  // namespace

std::vector<SaleDayDifference> saleDayDifferences(DbConnection& db) {
    const std::map<Key, Sums> stored = read(db, "SELECT RQ, CKID, SL, XSJE, CBJE, HS FROM Pos_SaleDay");
    const std::map<Key, Sums> lines = read(db, schema::saleDaysFromLinesSql(db));
    // Indexing by key creates the missing side as zero sums.
    std::map<Key, std::pair<Sums, Sums>> both;
    for (const auto& [key, sums] : stored) both[key].first = sums;
    for (const auto& [key, sums] : lines) both[key].second = sums;
    std::vector<SaleDayDifference> out;
    for (const auto& [key, pair] : both) {
        // A stored day with no lines is reported unless its sums and row count are all zero.
        if (same(pair.first, pair.second)) continue;
        const Sums& s = pair.first;
        const Sums& l = pair.second;
        out.push_back(
            {key.first, key.second, s.quantity, s.amount, s.cost, l.quantity, l.amount, l.cost, s.rows, l.rows});
    }
    return out;
}

}  // namespace server
