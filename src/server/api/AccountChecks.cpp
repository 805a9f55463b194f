/*
 * Implements the check command. Each check function takes the differences one module computes
 * (balances, stock periods, sale days, ledger rows, postings, settlements) and turns each into one
 * text line, with money in two decimals and quantities in six significant digits. kChecks fixes
 * the order in which they run. runCheckCommand opens the set, leases a connection, opens a read
 * snapshot on it, runs every check on that one connection, prints each line and a per-check count,
 * and returns 1 when anything was found or anything threw.
 */
#include "AccountChecks.h"

#include <cstdio>
#include <optional>
#include <ostream>

#include "Balances.h"
#include "BillKinds.h"
#include "LedgerPostings.h"
#include "SaleDays.h"
#include "Settlements.h"
#include "StockPeriods.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"

namespace server {

namespace {

// Two decimals: 1234.5 gives "1234.50".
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

// Six significant digits: 12.5 gives "12.5", 1234567 gives "1.23457e+06".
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

// "采购入库单 CS2026030001"
std::string bill(const shopdesk::BillKind* kind, const std::string& number) {
    // An unknown kind leaves just the number.
    return (kind ? std::string(kind->title) + " " : std::string()) + number;
}

std::string billOfCode(const std::string& code, const std::string& number) {
    return bill(shopdesk::billKindOfCode(code), number);
}

// "采购入库单", or the code of a kind the program does not know
std::string kindTitle(const std::string& code) {
    const shopdesk::BillKind* kind = shopdesk::billKindOfCode(code);
    // An unknown code is returned as it stands.
    return kind ? kind->title : code;
}

// An absent id prints as "-".
std::string optionalId(const std::optional<long long>& id) { return id ? std::to_string(*id) : std::string("-"); }

// rowsOf(3, 2) gives "3 in 2 row(s)".
std::string rowsOf(double q, long long rows) { return quantity(q) + " in " + std::to_string(rows) + " row(s)"; }

std::vector<std::string> checkLedgerRows(DbConnection& db) {
    std::vector<std::string> out;
    for (const UnpostedLedgerRows& r : unpostedLedgerRows(db)) {
        // Ledger rows without a bill number are reported under "(none)".
        const std::string number = r.billNo ? *r.billNo : std::string("(none)");
        std::string why;
        // Reasons are tried in this order: no bill with the number, then a kind posting on save
        // (so unpaid), then one posting on audit (so not fully audited); a kind answering both
        // save and audit gets the unpaid reason.
        if (!r.holder)
            why = "no bill has this number";
        else if (r.holder->postsOnSave())
            why = bill(r.holder, number) + " is not paid";
        else if (r.holder->postsOnAudit())
            why = bill(r.holder, number) + " is not fully audited";
        else
            why = bill(r.holder, number) + " is of a kind that posts no stock";
        out.push_back("Inv_ItemList DJBH " + number + ": " + rowsOf(r.quantity, r.rows) + " that no bill posted (" +
                      why + ")");
    }
    return out;
}

std::vector<std::string> checkPostings(DbConnection& db) {
    std::vector<std::string> out;
    for (const PostingDifference& d : postingDifferences(db))
        out.push_back(bill(d.kind, d.billNo) + " line " + optionalId(d.line) + " goods " + optionalId(d.goods) +
                      " warehouse " + optionalId(d.warehouse) + ": the ledger holds " +
                      rowsOf(d.ledgerQuantity, d.ledgerRows) + ", the line posts " +
                      rowsOf(d.lineQuantity, d.lineRows));
    return out;
}

std::vector<std::string> checkSettlements(DbConnection& db) {
    std::vector<std::string> out;
    for (const SettlementFault& f : settlementFaults(db)) {
        // Built for every fault; UnknownKind and BillGone name the settled bill by its id and kind
        // instead.
        const std::string payment = billOfCode(f.paymentKind, f.payment);
        const std::string settled = billOfCode(f.billKind, f.bill);
        switch (f.kind) {
        case SettlementFault::LinesDoNotAddUp:
            out.push_back(payment + ": settles " + money(f.amount) + " but its lines apply " + money(f.applied));
            break;
        case SettlementFault::UnknownKind:
            out.push_back(payment + ": a line settles bill #" + std::to_string(f.billId) + " of an unknown kind '" +
                          f.billKind + "'");
            break;
        case SettlementFault::BillGone:
            out.push_back(payment + ": settles " + kindTitle(f.billKind) + " #" + std::to_string(f.billId) +
                          ", which does not exist");
            break;
        case SettlementFault::NotAudited:
            // The bill's audit level prints as "-" when it has none; f.level is the level a full
            // audit needs.
            out.push_back(payment + ": settles " + settled + ", which is not fully audited (uFlag " +
                          optionalId(f.billLevel) + " of " + std::to_string(f.level) + ")");
            break;
        case SettlementFault::OtherPartner:
            out.push_back(payment + ": settles " + settled + ", which is another partner's");
            break;
        case SettlementFault::OverSettled:
            // Here amount is what the bill owes and applied is the total settled on it.
            out.push_back(settled + ": settled " + money(f.applied) + " by fully audited " + kindTitle(f.paymentKind) +
                          ", but owes " + money(f.amount));
            break;
        }
    }
    return out;
}

// The command runs and prints the checks in this order; a new check is one more entry.
constexpr AccountCheck kChecks[] = {
    {"balances", checkBalances},      {"stock periods", checkStockPeriods}, {"sale days", checkSaleDays},
    {"ledger rows", checkLedgerRows}, {"bill postings", checkPostings},     {"settlements", checkSettlements},
};

// A read of its own: writers go on meanwhile, the checks see one state.
class Snapshot {
public:
    // The snapshot starts on construction, and the destructor rolls it back; a rollback error is
    // swallowed because a destructor must not throw, and since nothing is written nothing is lost.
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
        // Declared after the lease, so it is destroyed first and the rollback runs while the
        // connection is still leased.
        Snapshot snapshot(lease.db());
        std::size_t found = 0;
        for (const AccountCheck& check : accountChecks()) {
            const std::vector<std::string> differences = check.run(lease.db());
            // Each line carries its check's name, as "balances: ...".
            for (const std::string& line : differences) out << check.name << ": " << line << "\n";
            out << check.name << ": "
                << (differences.empty() ? "no difference" : std::to_string(differences.size()) + " difference(s)")
                << "\n";
            found += differences.size();
        }
        // Exit status 1 when any check found at least one difference.
        return found ? 1 : 0;
    } catch (const std::exception& e) {
        err << "shopdesk-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
