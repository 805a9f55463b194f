#pragma once
// The balances an account set keeps beside its bills, as the bills make
// them (fully audited bills only, uFlag >= the set's audit levels):
//
//   vendor  GYS.QMJE = QCJE + purchase receipts (JE - XFJE) - purchase returns
//                      (JE - XFJE) - payments of payables (YFJE)
//           GYS.YXJE = prepayments (YFJE) - payments that use the prepayment
//                      (FKLX 1 with SYJY: what they paid, FKJE, came from it)
//   customer KH.QMJE = QCJE + sales (JE - XSJE) - sales returns (JE - XSJE)
//                      - receipts of receivables (YFJE)
//           KH.YXJE  = advances received (YFJE) - receipts that use the
//                      advance (FKLX 1 with SYJY: FKJE)
//   account ZH.QMJE  = QCJE + money in - money out of every movement: paid at
//                      purchase (XFJE out; a return's XFJE back in), payments
//                      (FKJE out; none when it uses the prepayment), received at sale (XSJE in; a return's back
//                      out), receipts (FKJE in), expenses (JE out), other
//                      income (JE in), transfers (JE out of ZCZHID, into ZRZHID),
//                      the till's payments (LSKDFK.JE in; a refund's is negative)
//
// Only the server writes them (BalanceKeeper, in the transaction of the write
// that changes a bill); `shopdesk-server check` compares them with these
// formulas.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace server {

class DbConnection;

enum class BalanceSide { Vendors, Customers, Accounts };

struct BalanceRow {
    double qmje = 0;  // payable, receivable or the account's balance
    double yxje = 0;  // advance paid or received (partners only)
};

// The balance table of a side ("GYS", "KH", "ZH").
const char* balanceTable(BalanceSide side);
// Whether the side keeps an advance (YXJE) beside the balance.
bool keepsAdvance(BalanceSide side);

// The number of audit levels a bill passes to count (at least 1).
int fullAuditLevel(DbConnection& db);

// The balances of the rows `ids` of a side (every row when `ids` is null) as
// the bills make them, by the row's ID.
std::map<long long, BalanceRow> balancesFromBills(DbConnection& db, BalanceSide side, const std::set<long long>* ids);

// The stored balances of the same rows.
std::map<long long, BalanceRow> storedBalances(DbConnection& db, BalanceSide side, const std::set<long long>* ids);

// Two amounts of money that agree to the cent.
bool sameAmount(double a, double b);

// Writes the balances of the rows `ids` (all when null) as the bills make
// them, where the stored ones differ. Runs in the caller's transaction, and
// holds the rows to its end from before it reads their bills: another
// writer of one of them waits, and then reads this one's bills.
void storeBalances(DbConnection& db, BalanceSide side, const std::set<long long>* ids);

// One row whose stored balance differs from the bills.
struct BalanceDifference {
    BalanceSide side;
    long long id = 0;
    const char* column = "";  // "QMJE" or "YXJE"
    double stored = 0;
    double fromBills = 0;
};

// Every balance of the set that differs from its bills.
std::vector<BalanceDifference> balanceDifferences(DbConnection& db);

}  // namespace server
