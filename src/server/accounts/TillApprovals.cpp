/*
 * Keeps supervisors' till approvals in the ServerTillApproval table and reads them back. prepare
 * makes the table in a write transaction of its own; the other calls run in the caller's. issue
 * writes a row with a fresh id, Used 0 and the current local time in Made. find and forSale read
 * rows through the shared column list and the read helper, and markUsed sets Used to 1.
 * tillActionName maps an action code to the word shown to the user.
 */
#include "TillApprovals.h"

#include <QDateTime>
#include <QUuid>

#include "TillRights.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"

namespace server {

namespace {

// Reads by position in kColumns order (0 ID to 6 Used), so reordering kColumns means reordering
// these reads; any nonzero Used counts as used.
TillApproval read(DbStatement& st) {
    TillApproval a;
    a.id = st.columnText(0);
    a.action = st.columnText(1);
    a.sale = st.columnText(2);
    a.goods = st.columnInt(3);
    a.cashier = int(st.columnInt(4));
    a.approver = st.columnText(5);
    a.used = st.columnInt(6) != 0;
    return a;
}

// Shared by the INSERT in issue and by both SELECTs; issue appends Made after it, so its
// placeholders follow this order.
const char* const kColumns = "ID, Action, Sale, Goods, Cashier, Approver, Used";

}  // namespace

void TillApprovals::prepare(DbConnection& db) {
    const char* const table =
        "CREATE TABLE IF NOT EXISTS ServerTillApproval (ID varchar(40) PRIMARY KEY, Action varchar(20), "
        "Sale varchar(20), Goods bigint, Cashier integer, Approver varchar(20), Used integer DEFAULT 0, "
        "Made varchar(19))";
    // Servers opening the set at once make the table one after the other.
    WriteTransaction tx(db);
    // The lock comes before CREATE, so a second server waits here until the first commits.
    db.lockSetForTransaction("servertillapproval");
    db.exec(table);
    tx.commit();
}

std::string TillApprovals::issue(DbConnection& db, const TillApproval& a) {
    // A UUID without braces is 36 characters, within the ID column's varchar(40).
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // Used is written as the literal 0, so placeholder 7 is Made.
    auto st = db.prepare(std::string("INSERT INTO ServerTillApproval (") + kColumns +
                         ", Made) VALUES (?, ?, ?, ?, ?, ?, 0, ?)");
    st->bind(1, id)
        .bind(2, a.action)
        .bind(3, a.sale)
        .bind(4, a.goods)
        .bind(5, static_cast<long long>(a.cashier))
        .bind(6, a.approver);
    // This format is 19 characters, matching Made varchar(19), and sorts as text in time order,
    // which ORDER BY Made in forSale relies on.
    st->bind(7, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
    st->step();
    return id;
}

std::optional<TillApproval> TillApprovals::find(DbConnection& db, const std::string& id) {
    auto st = db.prepare(std::string("SELECT ") + kColumns + " FROM ServerTillApproval WHERE ID = ?");
    st->bind(1, id);
    // ID is the primary key, so at most one row matches; no row gives nullopt.
    if (!st->step()) return std::nullopt;
    return read(*st);
}

std::vector<TillApproval> TillApprovals::forSale(DbConnection& db, const std::string& sale) {
    // Approvals made in the same second are ordered by ID.
    auto st =
        db.prepare(std::string("SELECT ") + kColumns + " FROM ServerTillApproval WHERE Sale = ? ORDER BY Made, ID");
    st->bind(1, sale);
    std::vector<TillApproval> out;
    while (st->step()) out.push_back(read(*st));
    return out;
}

void TillApprovals::markUsed(DbConnection& db, const std::string& id) {
    auto st = db.prepare("UPDATE ServerTillApproval SET Used = 1 WHERE ID = ?");
    st->bind(1, id);
    // The number of changed rows is not checked, so an unknown id changes nothing and raises
    // nothing here.
    st->step();
}

std::string tillActionName(const std::string& action) {
    namespace t = shopdesk::till;
    static const struct {
        const char* action;
        const char* name;
    } kNames[] = {{t::kPriceChange, "改价"}, {t::kLineDiscount, "单品折扣"}, {t::kSaleDiscount, "整单折扣"},
                  {t::kRefund, "退货"},      {t::kRemoveLine, "删除单品"},   {t::kRemoveSale, "删除整单"},
                  {t::kReturn, "原单退货"}};
    // First matching code wins; an action that is not listed gives an empty string.
    for (const auto& n : kNames)
        if (action == n.action) return n.name;
    return {};
}

}  // namespace server
