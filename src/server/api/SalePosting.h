#pragma once
// The stock ledger rows of retail sales, derived by the server at the end of
// each write call that named the sales (BookGuard::retailSales): a sale's rows
// (its number, BillType 'PS') come out, under its number before the call and
// now; a sale stored paid then gets its line costs and its rows again. A sold
// line leaves stock at the moving-average cost of its goods (CBDJ, from the
// ledger's sums by month without the sale's own rows; the goods' purchase
// price where no stock is on hand); a returned line (a negative quantity that
// names the sold line, SRCNO/SRCSEQ) comes back in at the cost its sale
// recorded, so the stock's value and the sale's profit are undone exactly.
// A held sale has no rows.

#include <map>
#include <string>

namespace jetsql {
class Translator;
}

namespace server {

class DbConnection;

class SalePosting {
public:
    SalePosting(DbConnection& db, jetsql::Translator& translator) : m_db(db), m_translator(translator) {}

    // `sales`: sale ID -> its number before the call ("" when not stored then).
    void post(const std::map<long long, std::string>& sales);

private:
    void postEach(const std::map<long long, std::string>& sales);
    void run(const std::string& jet, long long id);

    DbConnection& m_db;
    jetsql::Translator& m_translator;
};

}  // namespace server
