/*
 * Checks the payments of vendors and customers against the bills they settle, with one constant
 * table describing both payment kinds. checkSettlement judges one payment and throws on the first
 * broken rule. checkSettledBill, checkSettlementsOfBill and checkSettlementsOfTable find the
 * payments a write may have touched and pass each one to checkSettlement, so every refusal carries
 * the same message. settlementFaults runs the same rules over the whole set but reports every
 * break instead of throwing. All of them count a payment or bill only when its level reaches
 * fullAuditLevel(db), and they read the database as it is when they are called.
 */
#include "Settlements.h"

#include <QString>
#include <cmath>
#include <set>
#include <string_view>
#include <variant>
#include <vector>

#include "ApiError.h"
#include "Balances.h"
#include "BillKinds.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"

namespace server {

namespace {

// What a payment's line settles: a bill, or the partner's opening amount
// (the payable or receivable the set started with, QCJE of its register),
// which is settled like a bill of its own whose ID is the partner's.
// Expressions read the settled row as B.
struct SettledKind {
    const char* code;     // S1 of a line
    const char* table;    // the bill's header table, or the partner's register
    const char* partner;  // its partner column (the register's own ID)
    const char* owed;     // what it owes before payments
    const char* number;   // what messages call it
    // This is an SQL expression over B rather than a column name, so the opening kind can give a
    // constant in its place.
    const char* level;    // its audit counter; the opening always counts
    // Multiplied into the owed amount. A return with JE 80 is owed as -80, so its lines' FKJE must
    // run from 0 down to -80.
    int sign;             // a return owes the other way
};

// An audit counter no set's levels reach: what always counts.
constexpr const char* kAlwaysCounts = "2147483647";

// One kind of payment: its header and lines tables, the header's partner column, the three kinds
// its lines can settle, and the titles that refusal messages use.
struct PaymentTable {
    const char* header;
    const char* lines;
    const char* partner;
    SettledKind kinds[3];
    const char* title;      // what the user calls one
    const char* paidTitle;  // and what left or entered the account
};

// Vendor payments settle purchase receipts and returns (JE less XFJE) and the vendor's opening
// payable in GYS. Customer receipts settle sales and returns (JE less XSJE) and the opening
// receivable in KH. Every table and column placed into SQL below comes from these constants.
const PaymentTable kPayments[] = {
    {"CGFKZB",
     "CGFK",
     "GYSID",
     {{"CGSH", "CGSHZB", "GYSID", "COALESCE(B.JE, 0) - COALESCE(B.XFJE, 0)", "B.DJBH", "B.uFlag", 1},
      {"CGTH", "CGTHZB", "GYSID", "COALESCE(B.JE, 0) - COALESCE(B.XFJE, 0)", "B.DJBH", "B.uFlag", -1},
      {shopdesk::kOpeningCode, "GYS", "ID", "COALESCE(B.QCJE, 0)", "'期初应付 ' || COALESCE(B.MC, '')", kAlwaysCounts,
       1}},
     "付款单",
     "实付金额"},
    {"XSSKZB",
     "XSSK",
     "KHID",
     {{"XSKD", "XSKDZB", "KHID", "COALESCE(B.JE, 0) - COALESCE(B.XSJE, 0)", "B.DJBH", "B.uFlag", 1},
      {"XSTH", "XSTHZB", "KHID", "COALESCE(B.JE, 0) - COALESCE(B.XSJE, 0)", "B.DJBH", "B.uFlag", -1},
      {shopdesk::kOpeningCode, "KH", "ID", "COALESCE(B.QCJE, 0)", "'期初应收 ' || COALESCE(B.MC, '')", kAlwaysCounts,
       1}},
     "收款单",
     "实收金额"},
};

// Quotes the codes and joins them for an SQL IN list, for example 'CGSH', 'CGTH' followed by the
// opening's code.
std::string knownKinds(const PaymentTable& p) {
    std::string out;
    for (const SettledKind& k : p.kinds) out += std::string(out.empty() ? "'" : ", '") + k.code + "'";
    return out;
}

// Formats with two decimals for messages, so 12.5 becomes "12.50".
std::string money(double v) { return QString::number(v, 'f', 2).toStdString(); }

// Table names and S1 codes are compared upper-cased, so "cgfkzb" finds the CGFKZB entry.
std::string upper(const std::string& s) { return QString::fromStdString(s).toUpper().toStdString(); }

// What all audited payments together apply to a bill stays between nothing
// and what it owes (a return owes the other way).
bool settledWithin(double paid, double owed) {
    // Allows half a cent of rounding either way. When owed is 100, a paid amount of 100.004 passes
    // and 100.01 fails. When owed is -50, -50 and 0.003 pass and 0.01 fails.
    return owed >= 0 ? paid >= -0.005 && paid <= owed + 0.005 : paid <= 0.005 && paid >= owed - 0.005;
}

// Throwing aborts the caller's write with status 409.
[[noreturn]] void refuse(const std::string& message) {
    throw ApiError(shopdesk::protocol::ErrorCode::BadRequest, 409, message);
}

}  // namespace

// Only a header table name matches here. A line or bill table returns at once, so callers pass the
// header of the payment.
void checkSettlement(DbConnection& db, const std::string& table, long long id) {
    const PaymentTable* p = nullptr;
    for (const PaymentTable& t : kPayments)
        if (upper(table) == t.header) p = &t;
    if (!p) return;
    const int level = fullAuditLevel(db);
    long long partner = 0;
    double settled = 0, paidOut = 0;
    int type = 0;
    std::string number;
    {
        auto st = db.prepare(std::string("SELECT uFlag, ") + p->partner + ", YFJE, FKLX, DJBH, FKJE FROM " + p->header +
                             " WHERE ID = ?");
        st->bind(1, id);
        // Returns when the payment is missing, has a null uFlag, or sits below the audit level. A
        // payment that does not count yet is not held to the rules.
        if (!st->step() || st->columnIsNull(0) || st->columnInt(0) < level) return;
        // A null partner is read as 0, and each bill's partner is compared to it the same way.
        partner = st->columnIsNull(1) ? 0 : st->columnInt(1);
        settled = st->columnIsNull(2) ? 0 : st->columnDouble(2);
        type = st->columnIsNull(3) ? 0 : int(st->columnInt(3));
        number = st->columnText(4);
        paidOut = st->columnIsNull(5) ? 0 : st->columnDouble(5);
    }
    // the discount is 0 to 100 % of what is settled: never more paid than settled
    if (!settledWithin(paidOut, settled))
        refuse(std::string(p->title) + " " + number + " 的" + p->paidTitle + " " + money(paidOut) +
               " 不在 0 到结算金额 " + money(settled) + " 之间（折扣率须在 0 到 100% 之间），不能审核！");
    // One line is kept for each non-zero line. FKJE only feeds the sum, because the per-bill total
    // is queried again below.
    struct Line {
        long long bill;
        std::string kind, number;  // S1, and the bill's number as the payment wrote it
    };
    std::vector<Line> lines;
    double sum = 0;
    {
        // Lines with a zero FKJE are skipped, so a zero line of unknown or empty kind is never
        // refused.
        auto st = db.prepare(std::string("SELECT DDID, S1, FKJE, SRCBillNo FROM ") + p->lines +
                             " WHERE ZBID = ? AND FKJE <> 0");
        st->bind(1, id);
        while (st->step()) {
            lines.push_back({st->columnIsNull(0) ? 0 : st->columnInt(0), upper(st->columnText(1)),
                             st->columnIsNull(3) ? std::string() : st->columnText(3)});
            sum += st->columnDouble(2);
        }
    }
    const std::string payment = std::string(p->title) + " " + number;
    // Only payments with FKLX 1 must have lines adding up to YFJE, and a payment without non-zero
    // lines is exempt. For example, YFJE 300 with lines of 200 and 99.99 differs by 0.01 and is
    // refused.
    if (type == 1 && !lines.empty() && std::fabs(sum - settled) >= 0.005)
        refuse(payment + " 的结算金额 " + money(settled) + " 与明细的结算合计 " + money(sum) + " 不符！");
    for (const Line& line : lines) {
        const SettledKind* kind = nullptr;
        for (const SettledKind& k : p->kinds)
            if (line.kind == k.code) kind = &k;
        // An empty S1 and an unknown S1 get different messages. The first names the bill number
        // the line wrote.
        if (!kind)
            refuse(payment + (line.kind.empty()
                                  ? std::string(" 的明细没有所结算单据的类型（单据 ") + line.number + "）！"
                                  : " 结算了不能结算的单据类型：" + line.kind + "！"));
        double owed = 0;
        std::string bill;
        {
            // Runs one query per line. For the opening kind the table is the partner register and
            // its partner column is the register's own ID, so a line settling an opening must name
            // the payment's own partner.
            auto st = db.prepare(std::string("SELECT ") + kind->owed + ", " + kind->number + ", B." + kind->partner +
                                 ", " + kind->level + " FROM " + kind->table + " B WHERE B.ID = ?");
            st->bind(1, line.bill);
            if (!st->step())
                refuse(payment + " 结算的单据 " + line.number + "（ID " + std::to_string(line.bill) + "）已不存在：" +
                       p->title + "审核后，它结算的单据不能删除！");
            // Refused when the bill's level is null or below the audit level, or when its partner
            // (null read as 0) differs from the payment's. The opening's level is kAlwaysCounts,
            // so it always passes the level test.
            if (st->columnIsNull(3) || st->columnInt(3) < level ||
                (st->columnIsNull(2) ? 0 : st->columnInt(2)) != partner)
                refuse(payment + " 结算的单据 " + st->columnText(1) + " 不是同一往来单位已审核的单据：" + p->title +
                       "审核后，它结算的单据须保持审核，往来单位不能更改！");
            owed = kind->sign * st->columnDouble(0);
            bill = st->columnText(1);
        }
        double paid = 0;
        {
            // Sums the lines of every audited payment that name this bill and kind. This payment's
            // own lines are included, since its uFlag already passed the level. If a bill owes
            // 100, an earlier payment applied 60 and this one applies 50, the total of 110 is
            // refused.
            auto st = db.prepare(std::string("SELECT SUM(M.FKJE) FROM ") + p->lines + " M, " + p->header +
                                 " Z WHERE M.ZBID = Z.ID AND Z.uFlag >= ? AND M.DDID = ? AND M.S1 = ?");
            st->bind(1, static_cast<long long>(level));
            st->bind(2, line.bill);
            st->bind(3, std::string_view(kind->code));
            if (st->step() && !st->columnIsNull(0)) paid = st->columnDouble(0);
        }
        if (!settledWithin(paid, owed))
            refuse("单据 " + bill + " 应结 " + money(owed) + "，经" + payment + " 结算后共结算 " + money(paid) +
                   "，超过其应结金额！");
    }
}

// Looks up every kind whose bill table this is and searches payment lines by that kind's code.
// Each audited payment found is checked in full, so the refusal and its message come from
// checkSettlement.
void checkSettledBill(DbConnection& db, const std::string& table, long long id) {
    const std::string t = upper(table);
    for (const PaymentTable& p : kPayments) {
        for (const SettledKind& k : p.kinds) {
            if (t != k.table) continue;
            std::vector<long long> payments;
            {
                auto st = db.prepare(std::string("SELECT DISTINCT Z.ID FROM ") + p.lines + " M, " + p.header +
                                     " Z WHERE M.ZBID = Z.ID AND Z.uFlag >= ? AND M.DDID = ? AND UPPER(M.S1) = ? "
                                     "AND M.FKJE <> 0");
                st->bind(1, static_cast<long long>(fullAuditLevel(db)));
                st->bind(2, id);
                st->bind(3, std::string_view(k.code));
                while (st->step()) payments.push_back(st->columnInt(0));
            }
            // A payment settling several lines of the same bill appears once, because the query
            // uses DISTINCT.
            for (long long payment : payments) checkSettlement(db, p.header, payment);
        }
    }
}

// True for either payment header, either line table, or any of the six bill and register tables.
bool bearsOnSettlements(const std::string& table) {
    const std::string t = upper(table);
    for (const PaymentTable& p : kPayments) {
        if (t == p.header || t == p.lines) return true;
        for (const SettledKind& k : p.kinds)
            if (t == k.table) return true;
    }
    return false;
}

// For a line table, `id` is the payment's ID (ZBID), so both branches check the payment itself.
// The bill check then runs for every table and finds nothing unless the table belongs to a bill.
void checkSettlementsOfBill(DbConnection& db, const std::string& table, long long id) {
    const std::string t = upper(table);
    for (const PaymentTable& p : kPayments) {
        if (t == p.header) checkSettlement(db, p.header, id);
        if (t == p.lines) checkSettlement(db, p.header, id);
    }
    checkSettledBill(db, table, id);
}

void checkSettlementsOfTable(DbConnection& db, const std::string& table) {
    const std::string t = upper(table);
    for (const PaymentTable& p : kPayments) {
        bool bears = t == p.header || t == p.lines;
        for (const SettledKind& k : p.kinds) bears = bears || t == k.table;
        if (!bears) continue;
        // The audit level is read once per payment kind that the table bears on.
        const long long level = fullAuditLevel(db);
        // The payments that may break a rule, found over the whole table at
        // once; each is then judged by the check above, which says why.
        std::set<long long> suspects;
        using Param = std::variant<long long, std::string_view>;
        // Binds each long long or string_view to the placeholders 1, 2 and so on, in order. Ids
        // land in a set, so a payment found by several queries is checked only once.
        const auto collect = [&](const std::string& sql, const std::vector<Param>& params) {
            auto st = db.prepare(sql);
            int i = 1;
            for (const Param& param : params) std::visit([&](const auto& v) { st->bind(i++, v); }, param);
            while (st->step()) suspects.insert(st->columnInt(0));
        };
        // Joins lines to their payment headers, so each query can filter on the payment's uFlag
        // and partner.
        const std::string lines = std::string(p.lines) + " M INNER JOIN " + p.header + " Z ON Z.ID = M.ZBID";
        // settled amounts that do not add up to the payment's
        collect(std::string("SELECT Z.ID FROM ") + p.header + " Z INNER JOIN (SELECT ZBID, SUM(FKJE) AS S FROM " +
                    p.lines +
                    " WHERE FKJE <> 0 GROUP BY ZBID) T ON T.ZBID = Z.ID WHERE Z.uFlag >= ? AND Z.FKLX = 1 "
                    "AND ABS(COALESCE(Z.YFJE, 0) - T.S) >= 0.005",
                {level});
        // lines of a kind no payment of the table settles
        collect("SELECT DISTINCT M.ZBID FROM " + lines +
                    " WHERE Z.uFlag >= ? AND M.FKJE <> 0 AND (M.S1 IS NULL OR "
                    "UPPER(M.S1) NOT IN (" +
                    knownKinds(p) + "))",
                {level});
        // Builds one query per settled kind, with that kind's table, partner column and level
        // expression inlined.
        for (const SettledKind& k : p.kinds) {
            // a bill that is gone, not audited or another partner's
            collect("SELECT DISTINCT M.ZBID FROM " + lines + " LEFT JOIN " + k.table +
                        " B ON B.ID = M.DDID WHERE Z.uFlag >= ? AND M.FKJE <> 0 AND UPPER(M.S1) = ? AND (B.ID IS "
                        "NULL OR " +
                        k.level + " IS NULL OR " + k.level + " < ? OR COALESCE(B." + k.partner + ", 0) <> COALESCE(Z." +
                        p.partner + ", 0))",
                    {level, std::string_view(k.code), level});
            // a bill settled beyond what it owes
            auto st = db.prepare("SELECT S.DDID, S.PAID, " + std::string(k.owed) +
                                 " FROM (SELECT M.DDID AS DDID, SUM(M.FKJE) AS PAID FROM " + lines +
                                 " WHERE Z.uFlag >= ? AND M.S1 = ? GROUP BY M.DDID) S INNER JOIN " + k.table +
                                 " B ON B.ID = S.DDID");
            st->bind(1, level);
            st->bind(2, std::string_view(k.code));
            // The over-settled bills are gathered first. Then each one's non-zero payers become
            // suspects.
            std::vector<long long> overSettled;
            while (st->step())
                if (!settledWithin(st->columnDouble(1), k.sign * st->columnDouble(2)))
                    overSettled.push_back(st->columnInt(0));
            for (long long bill : overSettled)
                collect("SELECT DISTINCT M.ZBID FROM " + lines +
                            " WHERE Z.uFlag >= ? AND M.DDID = ? AND M.S1 = ? AND "
                            "M.FKJE <> 0",
                        {level, bill, std::string_view(k.code)});
        }
        // Each suspect is judged again one by one, and the first one that breaks a rule throws
        // with its own message.
        for (long long payment : suspects) checkSettlement(db, p.header, payment);
    }
}

// Uses the same conditions as the table check but returns a fault for every matching row instead
// of throwing. Rows are ordered by payment number and line order (HH) so the report comes out the
// same each time.
std::vector<SettlementFault> settlementFaults(DbConnection& db) {
    const int level = fullAuditLevel(db);
    const auto levelParam = static_cast<long long>(level);
    std::vector<SettlementFault> out;
    const auto text = [](DbStatement& st, int column) {
        return st.columnIsNull(column) ? std::string() : st.columnText(column);
    };
    // Here paymentKind receives the lines table name (for example "CGFK"), as the fault's field
    // expects.
    const auto fault = [](SettlementFault::Kind kind, const char* paymentKind, std::string payment,
                          std::string billKind = {}, std::string bill = {}) {
        SettlementFault f;
        f.kind = kind;
        f.paymentKind = paymentKind;
        f.payment = std::move(payment);
        f.billKind = std::move(billKind);
        f.bill = std::move(bill);
        return f;
    };
    for (const PaymentTable& p : kPayments) {
        const std::string lines = std::string(p.lines) + " M INNER JOIN " + p.header + " Z ON Z.ID = M.ZBID";
        {
            auto st = db.prepare(std::string("SELECT Z.DJBH, COALESCE(Z.YFJE, 0), T.S FROM ") + p.header +
                                 " Z INNER JOIN (SELECT ZBID, SUM(FKJE) AS S FROM " + p.lines +
                                 " WHERE FKJE <> 0 GROUP BY ZBID) T ON T.ZBID = Z.ID WHERE Z.uFlag >= ? AND Z.FKLX = "
                                 "1 AND ABS(COALESCE(Z.YFJE, 0) - T.S) >= 0.005 ORDER BY Z.DJBH");
            st->bind(1, levelParam);
            while (st->step()) {
                // Records YFJE as `amount` and the line sum as `applied`.
                SettlementFault f = fault(SettlementFault::LinesDoNotAddUp, p.lines, text(*st, 0));
                f.amount = st->columnDouble(1);
                f.applied = st->columnDouble(2);
                out.push_back(std::move(f));
            }
        }
        {
            auto st = db.prepare("SELECT Z.DJBH, M.S1, M.DDID FROM " + lines +
                                 " WHERE Z.uFlag >= ? AND M.FKJE <> 0 AND (M.S1 IS NULL OR UPPER(M.S1) NOT IN (" +
                                 knownKinds(p) + ")) ORDER BY Z.DJBH, M.HH");
            st->bind(1, levelParam);
            while (st->step()) {
                SettlementFault f = fault(SettlementFault::UnknownKind, p.lines, text(*st, 0), text(*st, 1));
                f.billId = st->columnIsNull(2) ? 0 : st->columnInt(2);
                out.push_back(std::move(f));
            }
        }
        for (const SettledKind& k : p.kinds) {
            {
                // One query covers three faults. Each row starts as OtherPartner and is narrowed:
                // no B.ID means the bill is gone, and a null or low level means it is not audited.
                // Only when neither holds is the partner the reason.
                auto st = db.prepare("SELECT Z.DJBH, M.DDID, B.ID, " + std::string(k.number) + ", " + k.level +
                                     " FROM " + lines + " LEFT JOIN " + k.table +
                                     " B ON B.ID = M.DDID WHERE Z.uFlag >= ? AND M.FKJE <> 0 AND UPPER(M.S1) = ? AND "
                                     "(B.ID IS NULL OR " +
                                     k.level + " IS NULL OR " + k.level + " < ? OR COALESCE(B." + k.partner +
                                     ", 0) <> COALESCE(Z." + p.partner + ", 0)) ORDER BY Z.DJBH, M.HH");
                st->bind(1, levelParam);
                st->bind(2, std::string_view(k.code));
                st->bind(3, levelParam);
                while (st->step()) {
                    SettlementFault f =
                        fault(SettlementFault::OtherPartner, p.lines, text(*st, 0), k.code, text(*st, 3));
                    f.billId = st->columnIsNull(1) ? 0 : st->columnInt(1);
                    f.level = level;
                    if (st->columnIsNull(2)) {
                        f.kind = SettlementFault::BillGone;
                    } else if (st->columnIsNull(4) || st->columnInt(4) < level) {
                        f.kind = SettlementFault::NotAudited;
                        // billLevel stays empty when the bill's level is null.
                        if (!st->columnIsNull(4)) f.billLevel = st->columnInt(4);
                    }
                    out.push_back(std::move(f));
                }
            }
            // An over-settled bill may gather its total from several payments, so the fault names
            // the bill and leaves the payment empty.
            auto st = db.prepare("SELECT " + std::string(k.number) + " AS N, S.PAID, " + k.owed +
                                 " FROM (SELECT M.DDID AS DDID, SUM(M.FKJE) AS PAID FROM " + lines +
                                 " WHERE Z.uFlag >= ? AND M.S1 = ? GROUP BY M.DDID) S INNER JOIN " + k.table +
                                 " B ON B.ID = S.DDID ORDER BY N");
            st->bind(1, levelParam);
            st->bind(2, std::string_view(k.code));
            while (st->step()) {
                // A null sum counts as nothing paid.
                const double paid = st->columnIsNull(1) ? 0 : st->columnDouble(1);
                const double owed = k.sign * st->columnDouble(2);
                if (settledWithin(paid, owed)) continue;
                SettlementFault f = fault(SettlementFault::OverSettled, p.lines, {}, k.code, text(*st, 0));
                f.amount = owed;
                f.applied = paid;
                out.push_back(std::move(f));
            }
        }
    }
    return out;
}

}  // namespace server
