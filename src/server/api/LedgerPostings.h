#pragma once
// The stock ledger (Inv_ItemList) as the bills post it, for
// `shopdesk-server check`: every row belongs to a bill that posts, and every
// bill that posts has the rows its lines make.
//
// A bill posts when its kind's final audit writes the ledger (uFlag >= the
// set's audit levels) or, for a retail sale, once it is paid (BillType null
// or empty). Its rows are found by its number (DJBH); per line (HH) and goods
// item (HPID) they move the quantity Flag x SL in a warehouse:
//
//   trade, staff, warehouse kinds   the line's SL with the kind's sign, in the
//                                   header's warehouse (CKID)
//   stock take ("KCPD")             SL - F1, only lines with a difference
//   stock adjustment                SL, only lines with a quantity
//   transfer                        SL into DRCID and SL out of DCCID
//   other stock change              SL in or out as the change type (RKL) says
//   retail sale                     a sold line SL out, a returned line -SL in
//
// Amounts follow the moving-average cost at the posting's time, so they are
// not compared.

#include <optional>
#include <string>
#include <vector>

namespace shopdesk {
struct BillKind;
}

namespace server {

class DbConnection;

// Ledger rows of one number that no bill posted.
struct UnpostedLedgerRows {
    std::optional<std::string> billNo;  // the rows' DJBH (none when null)
    long long rows = 0;
    double quantity = 0;  // Σ Flag x SL
    // A bill that has the number without posting (a draft, a sale on hold, a
    // kind that posts nothing); null when no bill has it.
    const shopdesk::BillKind* holder = nullptr;
};

std::vector<UnpostedLedgerRows> unpostedLedgerRows(DbConnection& db);

// A line of a posting bill whose ledger rows differ from what the line posts
// (rows missing, added or moving another quantity), by goods item and
// warehouse.
struct PostingDifference {
    const shopdesk::BillKind* kind = nullptr;
    std::string billNo;
    std::optional<long long> line, goods, warehouse;
    double ledgerQuantity = 0, lineQuantity = 0;
    long long ledgerRows = 0, lineRows = 0;
};

std::vector<PostingDifference> postingDifferences(DbConnection& db);

}  // namespace server
