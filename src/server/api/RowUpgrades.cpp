#include "RowUpgrades.h"

#include "Balances.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"

#include <QDateTime>

#include <cstdio>

namespace server {

namespace {

using Note = std::function<void(const std::string&)>;

std::string money(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Balances kept before the till's payments moved them: the whole formula
// again, which writes only the accounts it finds different.
void recountAccounts(DbConnection& db, const Note& note) {
    const auto before = storedBalances(db, BalanceSide::Accounts, nullptr);
    storeBalances(db, BalanceSide::Accounts, nullptr);
    if (!note) return;
    for (const auto& [id, row] : storedBalances(db, BalanceSide::Accounts, nullptr)) {
        const auto it = before.find(id);
        const double was = it == before.end() ? 0 : it->second.qmje;
        if (!sameAmount(was, row.qmje))
            note("account balances: ZH ID " + std::to_string(id) + " QMJE " + money(was) + " -> " + money(row.qmje) +
                 ", recounted with the till's payments");
    }
}

// Settlement lines an older version stored without the kind of the bill
// they settle: such a line settles the payment's default kind (a purchase
// receipt, a sale), as the bill viewer always read it; written down once so
// that every count of what was paid sees it.
void settlementKinds(DbConnection& db, const Note& note) {
    for (const auto& [lines, kind] : {std::pair{"CGFK", "CGSH"}, std::pair{"XSSK", "XSKD"}}) {
        auto st = db.prepare(std::string("UPDATE ") + lines + " SET S1 = ? WHERE S1 IS NULL OR TRIM(S1) = ''");
        st->bind(1, std::string_view(kind));
        while (st->step()) {}
        const long long changed = db.changes();
        if (note && changed > 0)
            note("settlement lines: " + std::to_string(changed) + " of " + lines + " without a kind now settle " +
                 kind);
    }
}

// Member discounts typed as a percentage (95) before the register took one
// convention: the till reads a factor (0.95) and gave such members none.
void memberDiscounts(DbConnection& db, const Note& note) {
    auto st = db.prepare("UPDATE VIP SET iDiscount = iDiscount / 100 WHERE iDiscount > 1 AND iDiscount < 100");
    while (st->step()) {}
    const long long changed = db.changes();
    if (note && changed > 0)
        note("member discounts: " + std::to_string(changed) + " of VIP given as a percentage now a factor");
}

struct RowUpgrade {
    const char* name;  // its mark in Sys_Upgrade: never renamed
    void (*make)(DbConnection&, const Note&);
};

constexpr RowUpgrade kUpgrades[] = {
    {"ZH.QMJE till payments", recountAccounts},
    {"CGFK.S1 XSSK.S1 default kind", settlementKinds},
    {"VIP.iDiscount factor", memberDiscounts},
};

bool made(DbConnection& db, const char* name) {
    auto st = db.prepare("SELECT 1 FROM Sys_Upgrade WHERE Name = ?");
    st->bind(1, std::string_view(name));
    return st->step();
}

void mark(DbConnection& db, const char* name) {
    auto st = db.prepare("INSERT INTO Sys_Upgrade(Name, Done) VALUES (?, ?)");
    st->bind(1, std::string_view(name));
    st->bind(2, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
    while (st->step()) {}
}

bool allMade(DbConnection& db) {
    for (const RowUpgrade& u : kUpgrades)
        if (!made(db, u.name)) return false;
    return true;
}

}  // namespace

void upgradeRows(AccountSet& set, const Note& note) {
    ConnectionLease lease = set.acquire();
    DbConnection& db = lease.db();
    // a look first, so that opening an upgraded set waits for no writer
    if (allMade(db)) return;
    WriteTransaction tx(db);
    // Several servers may open the set at once: one upgrades, the others
    // wait for it and find the marks.
    db.lockSetForTransaction("upgrade");
    for (const RowUpgrade& u : kUpgrades) {
        if (made(db, u.name)) continue;
        u.make(db, note);
        mark(db, u.name);
    }
    tx.commit();
}

}  // namespace server
