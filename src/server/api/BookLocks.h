#pragma once
// The locks an act on a bill takes before it reads anything it judges: on
// PostgreSQL, whose transactions read what others committed a moment ago,
// two acts that check or recount the same figures take turns, so that the
// second reads what the first wrote:
//
// - the bill itself (two acts on one bill);
// - the partner whose kept balance it moves, and the accounts (twenty audits
//   of one vendor's bills each recount the vendor once the one before has
//   committed);
// - for a payment or receipt, every bill it settles (two payments of one
//   bill, or a payment audited while its bill is un-audited, are judged one
//   after the other).
//
// The keys are taken in one sorted pass, so two acts never wait for each
// other in a circle. An SQLite file has one writer at a time: nothing to do.

#include <set>
#include <string>

namespace shopdesk {
struct BillKind;
}

namespace server {

class DbConnection;

class BookLocks {
public:
    explicit BookLocks(DbConnection& db) : m_db(db) {}

    // The keys an act on bill `id` of `kind` needs, as the bill is stored now.
    std::set<std::string> keysOf(const shopdesk::BillKind& kind, long long id);
    // Takes the keys to the end of the transaction, in order.
    void take(const std::set<std::string>& keys);
    // The keys taken so far.
    const std::set<std::string>& held() const { return m_held; }
    // True when every key of `keys` is held.
    bool holdsAll(const std::set<std::string>& keys) const;

private:
    DbConnection& m_db;
    std::set<std::string> m_held;
};

}  // namespace server
