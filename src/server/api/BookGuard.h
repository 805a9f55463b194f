#pragma once
// What the generic write path (execute, apply, the items of a batch) may do to
// the books, whoever the caller is (SYS included): it keeps drafts and
// registers, while what is posted belongs to the server's own calls.
//
// - the stock ledger (Inv_ItemList) is derived by the server: no client
//   statement or change log writes it;
// - a bill's audit counter (uFlag) is never raised or lowered here: a new
//   header is stored as a draft (0 or null), and an update may only leave it
//   as stored;
// - the header, lines and extra rows of an audited bill (stored uFlag > 0) of
//   any kind are neither inserted, changed nor deleted;
// - a retail sale paid before the call (LSKDZB.BillType null or '') keeps its
//   header, lines and payments; a sale is paid, and its payments (LSKDFK)
//   written, only by the till's sale call (TillSaleCall.h), which the server
//   composes and judges (TillChecks): the generic path may store and change
//   held sales, and a call that leaves a sale paid is refused at its end;
// - to be judged, a write of a bill's tables names its bill: a constant ID
//   (headers) or ZBID (lines, extra rows, a sale's payments) in the rows it
//   inserts or at the top level of its WHERE clause; a change log by the same
//   columns, as stored and as written. An update that sets every column to
//   itself changes nothing and passes (the client's guards).
//
// A bill's state is taken when the call first names it, so the writes of one
// call judge the bill as it was before the call. Refusals are ApiError 403
// forbidden, or 409 where the bill's state is the reason; the call then
// stores nothing.

#include <QJsonArray>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shopdesk {
struct BillKind;
}

namespace jetsql {
struct Translation;
}

namespace server {

class DbConnection;
struct TableInfo;

class BookGuard {
public:
    // Whose writes are judged: a client's on the generic path, the server's
    // own composition of a till's sale, or the server's own tool (only noted).
    enum class Path { Generic, TillSale, Tool };
    BookGuard(DbConnection& db, Path path)
        : m_db(db), m_enforce(path != Path::Tool), m_tillSale(path == Path::TillSale) {}
    BookGuard(DbConnection& db, bool enforce) : BookGuard(db, enforce ? Path::Generic : Path::Tool) {}

    // A statement of execute or of a batch item, before it runs; `rows` the
    // values of a batch item with rows.
    void checkStatement(const jetsql::Translation& t, const std::string& jetSql, const QJsonArray* rows = nullptr);
    // A change log, before it is applied.
    void checkChanges(const TableInfo& table, const QJsonArray& changes);
    // Before a new row's ID is drawn: the ledger draws none.
    static void checkNewRow(std::string_view table);

    // Before the call commits: on the generic path no retail sale it named
    // is paid now.
    void finish();

    // The retail sales the call named, with their numbers before it (empty
    // for a sale not stored then).
    const std::map<long long, std::string>& retailSales() const { return m_retailSales; }

private:
    struct Stored {
        bool exists = false;
        int flag = 0;
        bool paid = false;  // a retail sale paid before the call
        std::string number;
    };
    const Stored& stored(const shopdesk::BillKind& kind, long long id);
    void judge(const shopdesk::BillKind& kind, long long id);
    // The kind whose tables `table` is, null for any other table; the ledger
    // is refused here (only noted for the tool).
    const shopdesk::BillKind* billTables(std::string_view table) const;
    // True when every write names its bill (no -1 in `ids`); otherwise
    // refused, or false for the tool, whose write is not judged further.
    bool allNamed(const std::vector<long long>& ids, const std::string& table) const;

    // The payments of a retail sale belong to the till's sale call.
    void refusePayments(std::string_view table) const;

    DbConnection& m_db;
    bool m_enforce;
    bool m_tillSale;
    std::map<std::pair<std::string, long long>, Stored> m_bills;  // kind code, ID -> as first named
    std::map<long long, std::string> m_retailSales;
};

}  // namespace server
