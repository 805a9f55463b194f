#pragma once
// Keeps the balances of vendors, customers and accounts (Balances.h) in
// step with the bills, inside the transaction of every client write: the
// rows a write may move are noted as it runs, and before the transaction
// commits their balances are written again as their bills make them. So an
// audit, an un-audit, a delete or any other write of a bill moves the
// balances with it or not at all, and no client can leave them out or write
// them otherwise (a balance a client writes is put right in the same
// transaction).
//
// The till's payments move their accounts by difference
// (TillPaymentBalances.h), so a sale paid costs no recount.
//
// A change log names its rows; a statement names one when its condition
// holds a constant ID (a bill's header by its key), and its balances are
// written again as for a change log; any other statement that writes what a
// balance is made of has its whole side written again. A draft moves no
// balance, before or after a write. A
// payment or receipt audited, and a bill it settles changed, are checked
// against each other (Settlements.h) in the same step: by the rows of a change
// log; for a statement, the bill or payment it names (a constant ID, lines by
// ZBID, as the till's checks read a statement), or, when it names none,
// every audited payment of the tables it wrote.

#include <QJsonArray>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Balances.h"
#include "TillPaymentBalances.h"

namespace jetsql {
struct Translation;
}

namespace server {

class DbConnection;
struct TableInfo;

class BalanceKeeper {
public:
    explicit BalanceKeeper(DbConnection& db) : m_db(db), m_payments(db) {}

    // A change log for `table`, before it is applied and after.
    void beforeChanges(const TableInfo& table, const QJsonArray& changes);
    void afterChanges(const TableInfo& table, const QJsonArray& changes);
    // A statement before it runs, and once it ran and changed `changed` rows.
    void beforeStatement(const jetsql::Translation& t, const std::string& jetSql);
    void afterStatement(const jetsql::Translation& t, long long changed);
    // Writes the balances of every row noted; before the commit.
    void finish();

private:
    struct Touched {
        std::string table;
        long long id;
    };
    void noteRow(const std::string& table, long long id);
    void noteEntities(const std::string& table, long long id);

    DbConnection& m_db;
    std::vector<Touched> m_rows;                       // bill rows to read again at the end
    std::map<BalanceSide, std::set<long long>> m_ids;  // rows of each side to write
    std::set<BalanceSide> m_whole;                     // sides written whole
    std::vector<Touched> m_settlementBills;            // bills and payments statements named, checked alone
    std::set<std::string> m_settlementTables;          // written by statements naming none: checked whole
    long long m_namedBill = -1;                        // the bill the statement before its run names
    long long m_namedRow = -1;                         // the balance-moving row it names by ID
    TillPaymentBalances m_payments;                    // the till's payments, kept by difference
};

}  // namespace server
