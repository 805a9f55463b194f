#pragma once
// The ledger's sums per goods item, warehouse and month (Inv_ItemMonth) that
// the stock reports read their opening balances from: kept by triggers of the
// ledger (schema::ensureStockPeriods), compared with the ledger by
// `shopdesk-server check`.

#include <string>
#include <vector>

namespace server {

class DbConnection;

// One goods item's month in a warehouse whose stored sums differ from its
// ledger rows (a month missing on one side counts as zero there).
struct StockPeriodDifference {
    long long hpid = 0;
    long long ckid = 0;
    long long month = 0;  // yyyymm
    double storedQuantity = 0, storedAmount = 0;
    double ledgerQuantity = 0, ledgerAmount = 0;
    long long storedRows = 0, ledgerRows = 0;
};

std::vector<StockPeriodDifference> stockPeriodDifferences(DbConnection& db);

}  // namespace server
