/*
 * Answers whether the signed-in caller may use a function or an item of one, and throws 403 when
 * the caller may not. The caller's group and its rights are read lazily from AppUser and
 * Sys_GroupFuncRight and cached. m_all, true with no user or with SYS, grants everything without a
 * query.
 */
#include "CallerRights.h"

#include <QString>
#include <QStringList>

#include "ApiError.h"
#include "accounts/SignedInUser.h"
#include "db/DbConnection.h"

namespace server {

namespace {

std::set<std::string> splitItems(const std::string& items) {
    std::set<std::string> out;
    // Empty and blank items are dropped: "A, B,,C" gives {A, B, C}.
    for (const QString& item : QString::fromStdString(items).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (!t.isEmpty()) out.insert(t.toStdString());
    }
    return out;
}

}  // namespace

CallerRights::CallerRights(DbConnection& db, const SignedInUser* user)
    : m_db(db), m_user(user), m_all(!user || user->sys) {}

const std::string& CallerRights::group() {
    // Read once per caller; a user row that is missing or has a null group gives an empty group.
    if (!m_group) {
        auto st = m_db.prepare("SELECT gName FROM AppUser WHERE ID = ?");
        st->bind(1, static_cast<long long>(m_user->userId));
        m_group = st->step() && !st->columnIsNull(0) ? st->columnText(0) : std::string();
    }
    return *m_group;
}

CallerRights::Rights CallerRights::rightsOf(const std::string& group) {
    Rights rights;
    // An empty group holds no rights, with no query made.
    if (group.empty()) return rights;
    auto st = m_db.prepare("SELECT ObjectName, FuncItems FROM Sys_GroupFuncRight WHERE UserGroupNo = ?");
    st->bind(1, group);
    while (st->step()) {
        const std::string object = QString::fromStdString(st->columnText(0)).trimmed().toStdString();
        // Rows for the same object, after trimming, merge their items.
        auto& items = rights[object];
        for (const std::string& item : splitItems(st->columnIsNull(1) ? std::string() : st->columnText(1)))
            items.insert(item);
    }
    return rights;
}

const CallerRights::Rights& CallerRights::own() {
    if (!m_own) m_own = m_all ? Rights() : rightsOf(group());
    return *m_own;
}

bool CallerRights::holds(const std::string& object) {
    if (m_all) return true;
    // An empty object is held only under m_all.
    return !object.empty() && own().count(object) > 0;
}

bool CallerRights::holdsItem(const std::string& object, std::string_view word) {
    if (m_all) return true;
    const auto it = own().find(object);
    if (it == own().end()) return false;
    // Items are matched by substring, so a word found inside a longer item counts.
    for (const std::string& item : it->second)
        if (item.find(word) != std::string::npos) return true;
    return false;
}

bool CallerRights::holdsAuditLevel(const std::string& object, int level) {
    if (m_all) return true;
    const auto it = own().find(object);
    // Only levels 1 to 9 count. The item must contain "Auditing" and end in that digit:
    // "Auditing3" holds level 3.
    if (it == own().end() || level < 1 || level > 9) return false;
    for (const std::string& item : it->second)
        if (item.find("Auditing") != std::string::npos && item.back() == char('0' + level)) return true;
    return false;
}

void CallerRights::refuse(const std::string& why) const {
    throw ApiError(shopdesk::protocol::ErrorCode::Forbidden, 403,
                   "the user " + (m_user ? m_user->userCode : std::string("?")) + " may not " + why);
}

void CallerRights::require(const std::string& object) {
    if (!holds(object)) refuse("use this function (" + (object.empty() ? std::string("SYS only") : object) + ")");
}

void CallerRights::requireItem(const std::string& object, std::string_view word) {
    if (!holdsItem(object, word))
        refuse(std::string(word) + " on " + (object.empty() ? std::string("this bill kind") : object));
}

bool CallerRights::mayHandOut(const std::string& group) {
    // Handing out one's own group, or doing so with m_all, is allowed without comparing rights.
    if (m_all || group == this->group()) return true;
    const Rights theirs = rightsOf(group);
    // Every object and item the target group holds must also be held by the caller; a group with
    // no rights passes.
    for (const auto& [object, items] : theirs) {
        const auto mine = own().find(object);
        if (mine == own().end()) return false;
        for (const std::string& item : items)
            if (!mine->second.count(item)) return false;
    }
    return true;
}

bool CallerRights::holdsAll(const std::string& object, const std::string& items) {
    if (m_all) return true;
    const auto mine = own().find(object);
    if (mine == own().end()) return false;
    // An empty list passes once the object itself is held.
    for (const std::string& item : splitItems(items))
        if (!mine->second.count(item)) return false;
    return true;
}

}  // namespace server
