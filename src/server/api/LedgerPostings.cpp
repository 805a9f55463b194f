#include "LedgerPostings.h"

#include "Balances.h"
#include "BillKinds.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"

namespace server {

namespace {

using shopdesk::BillKind;
using shopdesk::LedgerRule;

bool posts(const BillKind& k) { return k.postsOnAudit() || k.postsOnSave(); }

// The bills of the kind that post (header alias M), as a WHERE condition.
std::string posted(const BillKind& k, int level) {
    if (k.postsOnSave()) return "(M.BillType IS NULL OR M.BillType = '')";
    return "M.uFlag >= " + std::to_string(level);
}

// One SELECT per row a line of the kind posts: bill number, line, goods
// item, warehouse, then the ledger's side (quantity, rows) as nothing and the
// line's quantity in one row.
std::vector<std::string> lineRows(const BillKind& k, int level) {
    const std::string from =
        std::string(" FROM ") + k.headerTable + " M INNER JOIN " + k.lineTable + " D ON D.ZBID = M.ID";
    const std::string where = " WHERE " + posted(k, level);
    const auto row = [&](const std::string& warehouse, const std::string& quantity, const std::string& join = {},
                         const std::string& also = {}) {
        return "SELECT M.DJBH AS DJBH, D.HH AS HH, D.HPID AS HPID, " + warehouse + " AS CKID, 0 AS LQ, 0 AS LN, " +
               quantity + " AS EQ, 1 AS EN" + from + join + where + also;
    };
    const std::string sl = "COALESCE(D.SL, 0)";
    switch (k.ledger) {
    case LedgerRule::Trade:
    case LedgerRule::Staff:
    case LedgerRule::Warehouse: return {row("M.CKID", std::to_string(k.ledgerSign) + " * " + sl)};
    case LedgerRule::StockBill: {
        // A stock take (its kind in BillType; older bills kept it in CZY)
        // posts what was counted over the book; an adjustment its quantity.
        const std::string take =
            "(UPPER(TRIM(M.BillType)) = 'KCPD' OR ((M.BillType IS NULL OR TRIM(M.BillType) = '') "
            "AND UPPER(TRIM(M.CZY)) = 'KCPD'))";
        const std::string q = "(CASE WHEN " + take + " THEN D.SL - D.F1 ELSE D.SL END)";
        return {row("M.CKID", q, {}, " AND " + q + " <> 0")};
    }
    case LedgerRule::Transfer: return {row("M.DRCID", sl), row("M.DCCID", "-" + sl)};
    case LedgerRule::OtherChange:
        return {row("M.CKID", "(CASE WHEN T.RKL <> 0 THEN " + sl + " ELSE -" + sl + " END)",
                    " INNER JOIN QTKCBDLX T ON T.ID = M.QTKCBDLXID")};
    case LedgerRule::RetailSale:  // sold lines go out, returned ones (SL < 0) come back in
        return {row("M.CKID", "-" + sl)};
    case LedgerRule::None: break;
    }
    return {};
}

std::optional<long long> optionalInt(DbStatement& st, int column) {
    if (st.columnIsNull(column)) return std::nullopt;
    return st.columnInt(column);
}

}  // namespace

std::vector<UnpostedLedgerRows> unpostedLedgerRows(DbConnection& db) {
    const int level = fullAuditLevel(db);
    std::string numbers;
    for (const BillKind& k : shopdesk::billKinds()) {
        if (!posts(k)) continue;
        if (!numbers.empty()) numbers += " UNION ";
        numbers += std::string("SELECT M.DJBH AS DJBH FROM ") + k.headerTable + " M WHERE " + posted(k, level);
    }
    // The kind of a bill that has the number all the same, posting kinds first.
    std::vector<const BillKind*> kinds;
    for (const BillKind& k : shopdesk::billKinds())
        if (posts(k)) kinds.push_back(&k);
    for (const BillKind& k : shopdesk::billKinds())
        if (!posts(k)) kinds.push_back(&k);
    // Each number's holder found by one join per kind (a list of its numbers
    // made once), not by a search per number: a damaged set may have many.
    std::string holder = "CASE";
    std::string holders;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::string h = "H" + std::to_string(i);
        holder += " WHEN " + h + ".DJBH IS NOT NULL THEN " + std::to_string(i);
        holders += std::string(" LEFT JOIN (SELECT DISTINCT DJBH FROM ") + kinds[i]->headerTable + ") " + h + " ON " +
                   h + ".DJBH = O.DJBH";
    }
    holder += " ELSE -1 END";
    auto st = db.prepare("SELECT O.DJBH, O.N, O.Q, " + holder +
                         " FROM (SELECT L.DJBH AS DJBH, COUNT(*) AS N, SUM(COALESCE(L.Flag * L.SL, 0)) AS Q FROM "
                         "Inv_ItemList L LEFT JOIN (" +
                         numbers + ") P ON P.DJBH = L.DJBH WHERE P.DJBH IS NULL GROUP BY L.DJBH) O" + holders +
                         " ORDER BY O.DJBH");
    std::vector<UnpostedLedgerRows> out;
    while (st->step()) {
        UnpostedLedgerRows r;
        if (!st->columnIsNull(0)) r.billNo = st->columnText(0);
        r.rows = st->columnInt(1);
        r.quantity = st->columnIsNull(2) ? 0 : st->columnDouble(2);
        const long long i = st->columnInt(3);
        if (i >= 0 && i < static_cast<long long>(kinds.size())) r.holder = kinds[static_cast<std::size_t>(i)];
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<PostingDifference> postingDifferences(DbConnection& db) {
    const int level = fullAuditLevel(db);
    std::vector<PostingDifference> out;
    for (const BillKind& k : shopdesk::billKinds()) {
        if (!posts(k)) continue;
        // The ledger's rows of the kind's posted bills beside the rows their
        // lines make, summed per line, goods item and warehouse: one grouped
        // read per kind.
        std::string rows = std::string(
                               "SELECT M.DJBH AS DJBH, L.HH AS HH, L.HPID AS HPID, L.CKID AS CKID, "
                               "COALESCE(L.Flag * L.SL, 0) AS LQ, 1 AS LN, 0 AS EQ, 0 AS EN FROM ") +
                           k.headerTable + " M INNER JOIN Inv_ItemList L ON L.DJBH = M.DJBH WHERE " + posted(k, level);
        for (const std::string& select : lineRows(k, level)) rows += " UNION ALL " + select;
        auto st = db.prepare("SELECT DJBH, HH, HPID, CKID, SUM(LQ), SUM(LN), SUM(EQ), SUM(EN) FROM (" + rows +
                             ") T GROUP BY DJBH, HH, HPID, CKID HAVING SUM(LN) <> SUM(EN) OR ABS(SUM(LQ) - SUM(EQ)) > "
                             "0.000001 ORDER BY DJBH, HH, HPID, CKID");
        while (st->step()) {
            PostingDifference d;
            d.kind = &k;
            d.billNo = st->columnText(0);
            d.line = optionalInt(*st, 1);
            d.goods = optionalInt(*st, 2);
            d.warehouse = optionalInt(*st, 3);
            d.ledgerQuantity = st->columnIsNull(4) ? 0 : st->columnDouble(4);
            d.ledgerRows = st->columnInt(5);
            d.lineQuantity = st->columnIsNull(6) ? 0 : st->columnDouble(6);
            d.lineRows = st->columnInt(7);
            out.push_back(std::move(d));
        }
    }
    return out;
}

}  // namespace server
