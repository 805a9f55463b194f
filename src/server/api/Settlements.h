#pragma once
// What a payment to a vendor (CGFKZB) or a receipt from a customer (XSSKZB)
// settles, checked when it counts (fully audited) in the transaction that
// audits it: each line names a bill of the partner (DDID, its kind's code in
// S1: a purchase receipt or return, a sale or sales return) and the amount
// applied to it (FKJE, negative for a return). Over every audited payment a
// bill is never settled beyond what it owes (its total less what was paid
// when it was made), so two clerks paying the same bill at once cannot pay
// it twice; and the payment's settled amount (YFJE) is the sum of its lines.

#include <optional>
#include <string>
#include <vector>

namespace server {

class DbConnection;

// Throws ApiError 409 naming the payment and the bill when the fully
// audited payment `id` of `table` breaks the rules above; nothing for a
// payment that is not audited (yet) or not of those tables.
void checkSettlement(DbConnection& db, const std::string& table, long long id);

// A bill of `table` (a purchase receipt or return, a sale or sales return)
// that was written: every fully audited payment that settles it is checked
// again as above, so a bill a payment settles is not un-audited, deleted or
// given to another partner, nor lowered below what was paid, while the
// payment counts. Nothing for other tables.
void checkSettledBill(DbConnection& db, const std::string& table, long long id);

// A write that names its bill: the payment `id` of a payment's header
// table, the payment whose lines (ZBID = `id`) a line table holds, or the
// settled bill `id` of a bill's table, checked as above. Nothing for other
// tables.
void checkSettlementsOfBill(DbConnection& db, const std::string& table, long long id);

// A statement names no rows: every fully audited payment of the payment
// tables that `table` (a payment's header or lines, or a bill they settle)
// bears on is checked. Nothing for other tables.
void checkSettlementsOfTable(DbConnection& db, const std::string& table);

// Whether a write of `table` can bear on settlements at all.
bool bearsOnSettlements(const std::string& table);

// One break of the rules above found over the whole set (for `check`),
// by the same rules the audit is held to.
struct SettlementFault {
    enum Kind {
        LinesDoNotAddUp,  // a payment's YFJE is not the sum of its lines (`amount` vs `applied`)
        UnknownKind,      // a line names a kind no payment of the table settles (`billKind` is S1)
        BillGone,         // the bill a line names (#`billId`) does not exist
        NotAudited,       // ... is not fully audited (`billLevel` of `level`, none when null)
        OtherPartner,     // ... is another partner's
        OverSettled,      // a bill settled (`applied` over all audited payments) beyond what it owes (`amount`)
    };
    Kind kind = LinesDoNotAddUp;
    std::string paymentKind;  // the payment's kind ("CGFK"); for OverSettled the kind whose payments settle it
    std::string payment;      // the payment's DJBH; empty for OverSettled
    std::string billKind;     // the settled bill's kind code (S1)
    std::string bill;         // its DJBH
    long long billId = 0;
    std::optional<long long> billLevel;
    int level = 1;
    double amount = 0, applied = 0;
};

std::vector<SettlementFault> settlementFaults(DbConnection& db);

}  // namespace server
