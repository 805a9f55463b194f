#pragma once
// The paid retail lines summed per day and warehouse (Pos_SaleDay) that the
// gross-profit summary reads: kept by triggers of the retail lines and their
// headers (schema::ensureSaleDays), compared with the lines by
// `shopdesk-server check`.

#include <string>
#include <vector>

namespace server {

class DbConnection;

// One day of a warehouse whose stored sums differ from its paid lines (a day
// missing on one side counts as zero there).
struct SaleDayDifference {
    std::string day;
    long long ckid = 0;
    double storedQuantity = 0, storedAmount = 0, storedCost = 0;
    double linesQuantity = 0, linesAmount = 0, linesCost = 0;
    long long storedRows = 0, linesRows = 0;
};

std::vector<SaleDayDifference> saleDayDifferences(DbConnection& db);

}  // namespace server
