#pragma once
// Which writes a client's statements and change logs may make, checked in
// the request's transaction before they run:
//
// - the operation log, the request ids, the function tree and items, the
//   rights of groups and the legacy menu tables are written by the server
//   only (its own calls: group rights, audit levels, log deletion);
// - users, groups and the company record only through change logs, which
//   AdminChanges checks row by row (never through a statement);
// - the tables of a bill kind (BillKinds.h) by the rights of its object:
//   a new header needs Insert, a deleted one Delete, raising the audit
//   counter the item of each level reached, lowering it UnAudit; any other
//   write of its header or lines a row for the object;
// - the register tables by the right of the window that edits them
//   (RegisterTables.h); tables no window writes (the stock per warehouse,
//   the bill counters) by SYS.
//
// What no caller may write through this path, SYS included (the ledger,
// audited bills, paid sales, the audit counter), BookGuard refuses first.
//
// Refusals are ApiError 403 forbidden; nothing of the request is stored.

#include <QJsonArray>
#include <string_view>

namespace shopdesk {
struct BillKind;
}

namespace jetsql {
struct Translation;
}

namespace server {

class CallerRights;
class DbConnection;
struct TableInfo;

class WriteRights {
public:
    WriteRights(DbConnection& db, CallerRights& rights) : m_db(db), m_rights(rights) {}

    // A statement of execute or of a batch item.
    void checkStatement(const jetsql::Translation& t);
    // A change log for `table`, before it is applied.
    void checkChanges(const TableInfo& table, const QJsonArray& changes);
    // A new row of `table`, as its insert would be judged: whoever may not
    // add to a table draws no IDs for it.
    void checkNewRow(const TableInfo& table);

    // Tables no client statement or change log writes.
    static bool serverOnly(std::string_view table);
    // Tables written through checked change logs only.
    static bool changeLogOnly(std::string_view table);

private:
    enum class Write { Insert, Update, Delete };
    void checkAuditStep(const std::string& object, int from, int to);
    // A register table (RegisterTables.h); false for any other table, which
    // this check leaves alone.
    bool checkRegister(std::string_view table, Write write);
    bool tillSells(const shopdesk::BillKind& kind);

    DbConnection& m_db;
    CallerRights& m_rights;
};

}  // namespace server
