/*
 * Works out and takes the transaction-long advisory locks that an act on a bill needs. keysOf
 * reads the bill as stored and yields a sorted set of text keys: the bill itself, the partner and
 * account balances its header names, the bills its payment lines settle, and a retail sale's
 * payment accounts. take() locks each key not yet held, in the set's order, and m_held remembers
 * them for holdsAll.
 */
#include "BookLocks.h"

#include <QString>
#include <string_view>

#include "BillKinds.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"

namespace server {

namespace {

// Keys are upper-cased so the same table spelled in a different case gives the same lock.
std::string upper(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toUpper().toStdString();
}

// Table "xskdzb" with ID 42 gives "bill:XSKDZB:42".
std::string billKey(std::string_view headerTable, long long id) {
    return "bill:" + upper(headerTable) + ":" + std::to_string(id);
}

// The partner and account columns of the header tables whose bills move a
// kept balance (Balances.h), and the balance table each names.
struct BalanceColumn {
    const char* table;
    const char* column;
    const char* balance;
};

// Each entry pairs a header table and one of its columns with the balance prefix its value keys.
const BalanceColumn kBalanceColumns[] = {
    {"CGSHZB", "GYSID", "GYS"}, {"CGSHZB", "ZHID", "ZH"}, {"CGTHZB", "GYSID", "GYS"}, {"CGTHZB", "ZHID", "ZH"},
    {"CGFKZB", "GYSID", "GYS"}, {"CGFKZB", "ZHID", "ZH"}, {"XSKDZB", "KHID", "KH"},   {"XSKDZB", "ZHID", "ZH"},
    {"XSTHZB", "KHID", "KH"},   {"XSTHZB", "ZHID", "ZH"}, {"XSSKZB", "KHID", "KH"},   {"XSSKZB", "ZHID", "ZH"},
    {"FYKZZB", "ZHID", "ZH"},   {"QTSRZB", "ZHID", "ZH"},
};

// The bills a payment's lines settle: line table, and per kind code (S1)
// the settled bill's header table.
struct SettledBy {
    const char* paymentKind;
    const char* lines;
    const char* codes[2];
    const char* tables[2];
};

const SettledBy kSettled[] = {
    {"CGFK", "CGFK", {"CGSH", "CGTH"}, {"CGSHZB", "CGTHZB"}},
    {"XSSK", "XSSK", {"XSKD", "XSTH"}, {"XSKDZB", "XSTHZB"}},
};

}  // namespace

std::set<std::string> BookLocks::keysOf(const shopdesk::BillKind& kind, long long id) {
    std::set<std::string> keys{billKey(kind.headerTable, id)};
    const std::string header = upper(kind.headerTable);
    for (const BalanceColumn& b : kBalanceColumns) {
        // Matched against the upper-cased header, so a kind naming its table in lower case still
        // finds its entries.
        if (header != b.table) continue;
        auto st = m_db.prepare(std::string("SELECT ") + b.column + " FROM " + b.table + " WHERE ID = ?");
        st->bind(1, id);
        // A null partner or account adds no key; a set value, such as 17 under prefix "KH", gives
        // "KH:17".
        if (st->step() && !st->columnIsNull(0)) keys.insert(std::string(b.balance) + ":" + st->columnText(0));
    }
    for (const SettledBy& s : kSettled) {
        if (std::string_view(kind.code) != s.paymentKind) continue;
        auto st = m_db.prepare(std::string("SELECT DISTINCT DDID, UPPER(S1) FROM ") + s.lines +
                               " WHERE ZBID = ? AND DDID IS NOT NULL");
        st->bind(1, id);
        while (st->step()) {
            // S1 is upper-cased in SQL so the codes match whatever their stored case; a null or
            // unknown code settles nothing here.
            const std::string code = st->columnIsNull(1) ? std::string() : st->columnText(1);
            for (int i = 0; i < 2; ++i)
                if (code == s.codes[i]) keys.insert(billKey(s.tables[i], st->columnInt(0)));
        }
    }
    // the till's payments of a retail sale move their accounts
    if (std::string_view(kind.code) == "LSKD") {
        auto st = m_db.prepare("SELECT DISTINCT ZHID FROM LSKDFK WHERE ZBID = ? AND ZHID IS NOT NULL");
        st->bind(1, id);
        while (st->step()) keys.insert("ZH:" + st->columnText(0));
    }
    return keys;
}

void BookLocks::take(const std::set<std::string>& keys) {
    for (const std::string& key : keys) {
        // Keys already held are skipped, so calling take() again for overlapping sets locks each
        // key once.
        if (m_held.count(key)) continue;
        // The set's sorted order fixes the order in which locks are taken.
        m_db.lockSetForTransaction("book:" + key);
        m_held.insert(key);
    }
}

bool BookLocks::holdsAll(const std::set<std::string>& keys) const {
    for (const std::string& key : keys)
        if (!m_held.count(key)) return false;
    return true;
}

}  // namespace server
