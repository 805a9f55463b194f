#pragma once
// What the till's payments move in the accounts' balances (ZH.QMJE): each
// payment row (LSKDFK) brings its JE into its account ZHID, a refund's
// negative JE takes money out. A till pays many small sales, so their moves
// are kept by difference rather than by summing the accounts again: a write
// of the payments is read before and after as it runs (a statement by the
// sale it names, a change log by its rows; an insert's constants are what it
// stores), and before the commit each account moved is written once.
// A write that names no sale is left to a whole recount (wholeNeeded()).

#include <QJsonArray>

#include <map>
#include <set>
#include <string>

namespace jetsql {
struct Translation;
}

namespace server {

class DbConnection;
struct TableInfo;

class TillPaymentBalances {
public:
    explicit TillPaymentBalances(DbConnection& db) : m_db(db) {}

    // A statement, before it runs and after it changed `changed` rows.
    void beforeStatement(const jetsql::Translation& t, const std::string& jetSql);
    void afterStatement(const jetsql::Translation& t, long long changed);
    // A change log, before it is applied and after.
    void beforeChanges(const TableInfo& table, const QJsonArray& changes);
    void afterChanges(const TableInfo& table, const QJsonArray& changes);

    // The payments were written so that only summing every account again
    // says what they moved.
    bool wholeNeeded() const { return m_whole; }
    // Writes each account's move, but for those in `recounted` (none when
    // null: every account is recounted).
    void finish(const std::set<long long>* recounted);

private:
    void moveSale(long long sale, double sign);
    void moveRow(long long id, double sign);

    DbConnection& m_db;
    std::map<long long, double> m_moves;  // account ID -> money in
    long long m_updatedSale = -1;         // the sale an update names, read again once it ran
    bool m_whole = false;
};

}  // namespace server
