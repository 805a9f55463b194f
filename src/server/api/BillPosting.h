#pragma once
// What a bill writes into the stock ledger (Inv_ItemList) when its final
// audit counts, by its kind's ledger rule (BillKinds.h), and what un-auditing
// takes out. The rows are derived here from the bill as stored, never sent by
// a client: one row per line, at the line's price for stock coming in and at
// the moving-average cost for stock going out.
//
// The statements are written in the Jet dialect and run through the account
// set's translator, so they read the same on either engine.

#include <string>
#include <vector>

namespace shopdesk {
struct BillKind;
}

namespace server {

class AccountSet;
class DbConnection;

// The stored bill a posting is derived from.
struct PostedBill {
    long long id = 0;
    std::string billNo;        // DJBH
    std::string stockKind;     // a stock bill's own kind ("KCPD" stock take, "KCTZ" adjustment)
    std::string transferKind;  // a transfer's kind (DBType), the BillType of its rows
};

class BillPosting {
public:
    BillPosting(AccountSet& set, DbConnection& db) : m_set(set), m_db(db) {}

    // The final audit: whatever rows the bill has in the ledger out, then
    // its rows in. Nothing for kinds that do not post on audit.
    void post(const shopdesk::BillKind& kind, const PostedBill& bill);
    // The bill's rows out of the ledger.
    void unpost(const std::string& billNo);

    // The Jet statements of the final audit's rows in (without the rows out).
    static std::vector<std::string> insertStatements(const shopdesk::BillKind& kind, const PostedBill& bill);

private:
    void run(const std::string& jet);

    AccountSet& m_set;
    DbConnection& m_db;
};

}  // namespace server
