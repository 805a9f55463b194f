#include "AccountChecks.h"

#include <cstdio>
#include <ostream>

#include "Balances.h"
#include "SaleDays.h"
#include "StockPeriods.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"

namespace server {

namespace {

std::string money(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::vector<std::string> checkBalances(DbConnection& db) {
    std::vector<std::string> out;
    for (const BalanceDifference& d : balanceDifferences(db))
        out.push_back(std::string(balanceTable(d.side)) + " ID " + std::to_string(d.id) + " " + d.column + ": stored " +
                      money(d.stored) + ", from the bills " + money(d.fromBills));
    return out;
}

std::string quantity(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::vector<std::string> checkStockPeriods(DbConnection& db) {
    std::vector<std::string> out;
    for (const StockPeriodDifference& d : stockPeriodDifferences(db))
        out.push_back("Inv_ItemMonth HPID " + std::to_string(d.hpid) + " CKID " + std::to_string(d.ckid) + " YM " +
                      std::to_string(d.month) + ": stored " + quantity(d.storedQuantity) + " / " +
                      money(d.storedAmount) + " (" + std::to_string(d.storedRows) + " rows), from the ledger " +
                      quantity(d.ledgerQuantity) + " / " + money(d.ledgerAmount) + " (" + std::to_string(d.ledgerRows) +
                      " rows)");
    return out;
}

std::vector<std::string> checkSaleDays(DbConnection& db) {
    std::vector<std::string> out;
    for (const SaleDayDifference& d : saleDayDifferences(db))
        out.push_back("Pos_SaleDay RQ " + d.day + " CKID " + std::to_string(d.ckid) + ": stored " +
                      quantity(d.storedQuantity) + " / " + money(d.storedAmount) + " / cost " + money(d.storedCost) +
                      " (" + std::to_string(d.storedRows) + " lines), from the lines " + quantity(d.linesQuantity) +
                      " / " + money(d.linesAmount) + " / cost " + money(d.linesCost) + " (" +
                      std::to_string(d.linesRows) + " lines)");
    return out;
}

constexpr AccountCheck kChecks[] = {
    {"balances", checkBalances},
    {"stock periods", checkStockPeriods},
    {"sale days", checkSaleDays},
};

// A read of its own: writers go on meanwhile, the checks see one state.
class Snapshot {
public:
    explicit Snapshot(DbConnection& db) : m_db(db) { m_db.beginSnapshot(); }
    ~Snapshot() {
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {}
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    DbConnection& m_db;
};

}  // namespace

std::span<const AccountCheck> accountChecks() { return kChecks; }

int runCheckCommand(AccountRegistry& registry, const std::string& account, std::ostream& out, std::ostream& err) {
    try {
        auto set = registry.open(account);
        auto lease = set->acquire();
        Snapshot snapshot(lease.db());
        std::size_t found = 0;
        for (const AccountCheck& check : accountChecks()) {
            const std::vector<std::string> differences = check.run(lease.db());
            for (const std::string& line : differences) out << check.name << ": " << line << "\n";
            out << check.name << ": "
                << (differences.empty() ? "no difference" : std::to_string(differences.size()) + " difference(s)")
                << "\n";
            found += differences.size();
        }
        return found ? 1 : 0;
    } catch (const std::exception& e) {
        err << "shopdesk-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
