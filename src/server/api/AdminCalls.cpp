/*
 * Implements the admin calls. Each one first demands a menu right through CallerRights, then reads
 * and validates the JSON body, refusing before it writes anything, then writes and returns an
 * answer with the log line. setGroupRights checks every requested right before it replaces the
 * group's rows. setAuditLevels rewrites the audit items in Sys_FuncItem once it finds no audited
 * bill. setUserPassword stores a hash and marks whether the user must choose a new password.
 * deleteLog reports how many rows it removed.
 */
#include "AdminCalls.h"

#include <QDate>
#include <QJsonArray>

#include "ApiError.h"
#include "BillKinds.h"
#include "CallerRights.h"
#include "StoredPassword.h"
#include "accounts/PasswordResets.h"
#include "accounts/SignedInUser.h"
#include "db/DbConnection.h"
#include "schema/AccountSchema.h"

namespace server {

using shopdesk::protocol::ErrorCode;

namespace {

// A missing key or a value that is not a string gives "", after trimming.
std::string text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString().trimmed().toStdString();
}

// The names of audit levels 2 to 9 ("二审" ...).
std::string levelName(int level) {
    // Indexes 0 to 9: levelName(3) joins kDigits[3] with the suffix; callers pass 2 up to at most
    // 9.
    static const char* const kDigits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    return std::string(kDigits[level]) + "审";
}

}  // namespace

AdminResult setGroupRights(DbConnection& db, CallerRights& rights, const QJsonObject& body) {
    rights.require("mnuPopedom");
    const std::string group = text(body, "group");
    if (group.empty()) throw ApiError(400, "no user group named");
    auto exists = db.prepare("SELECT 1 FROM AppUserGroup WHERE gName = ?");
    exists->bind(1, group);
    // Existence is checked before the caller's rights, so a missing group gets 404, not a refusal.
    if (!exists->step()) throw ApiError(ErrorCode::NotFound, 404, "there is no user group " + group);
    if (!rights.mayHandOut(group)) rights.refuse("change the rights of the user group " + group);
    const QJsonArray granted = body.value(QStringLiteral("rights")).toArray();
    // First pass only validates, so a bad or refused entry throws before Sys_GroupFuncRight is
    // touched.
    for (const QJsonValue& v : granted) {
        const QJsonObject r = v.toObject();
        const std::string object = text(r, "object");
        if (text(r, "node").empty()) throw ApiError(400, "a right names no function node");
        // Length counts UTF-16 units of the trimmed text; "Insert,Auditing1" is 16.
        if (QString::fromStdString(text(r, "items")).size() > 255)
            throw ApiError(400, "the items of " + object + " are too long");
        // An entry with no object name skips the holdsAll check.
        if (!object.empty() && !rights.holdsAll(object, text(r, "items")))
            rights.refuse("grant " + object + " beyond the own rights");
    }
    // Replacement: all rows go, then the listed ones come back, so an empty rights array leaves
    // the group with no rights.
    auto drop = db.prepare("DELETE FROM Sys_GroupFuncRight WHERE UserGroupNo = ?");
    drop->bind(1, group);
    drop->step();
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    auto add = db.prepare(
        "INSERT INTO Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, ObjectName, FuncItems, GrantDate) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    for (const QJsonValue& v : granted) {
        const QJsonObject r = v.toObject();
        // One prepared insert is reused, reset before each row.
        add->reset();
        add->bind(1, std::string(schema::kRightsCompanyCode))
            .bind(2, group)
            .bind(3, text(r, "node"))
            .bind(4, text(r, "object"))
            .bind(5, text(r, "items"))
            .bind(6, today);
        add->step();
    }
    return {{}, "修改组权限 " + group};
}

AdminResult setAuditLevels(DbConnection& db, CallerRights& rights, const QJsonObject& body) {
    rights.require("mnuSystemSet");
    const QJsonValue v = body.value(QStringLiteral("levels"));
    const int levels = v.toInt(0);
    // Only a JSON number that is a whole number from 1 to 9 passes: 2.5 and "3" are refused.
    if (!v.isDouble() || levels < 1 || levels > 9 || double(levels) != v.toDouble())
        throw ApiError(400, "the number of audit levels is a whole number from 1 to 9");
    auto st = db.prepare("SELECT fAuditNum FROM CompanyInfo");
    // No CompanyInfo row, or a null, counts as 1 level.
    const int old = st->step() && !st->columnIsNull(0) ? int(st->columnInt(0)) : 1;
    // An unchanged count writes nothing and returns no log line.
    if (old == levels) return {};
    // The steps a bill went through, and what its final audit posted, would
    // mean something else under another number of levels.
    auto posted = db.prepare("SELECT DJBH FROM Inv_ItemList LIMIT 1");
    if (posted->step())
        throw ApiError(ErrorCode::Audited, 409,
                       "the stock ledger holds audited bills (" + posted->columnText(0) + "); undo their audit first");
    for (const shopdesk::BillKind& kind : shopdesk::billKinds()) {
        // uFlag > 0 catches bills audited only part of the way, not just fully audited ones.
        auto bills = db.prepare(std::string("SELECT DJBH FROM ") + kind.headerTable + " WHERE uFlag > 0 LIMIT 1");
        if (bills->step())
            throw ApiError(ErrorCode::Audited, 409,
                           "the bill " + bills->columnText(0) + " is audited; undo its audit first");
    }
    auto set = db.prepare("UPDATE CompanyInfo SET fAuditNum = ?");
    set->bind(1, static_cast<long long>(levels));
    set->step();
    // Every bill item with an IndexNo starting 04 goes, then one item per level from 2 up is
    // written.
    db.prepare("DELETE FROM Sys_FuncItem WHERE ObjectType = 'Bill' AND IndexNo LIKE '04%'")->step();
    auto item =
        db.prepare("INSERT INTO Sys_FuncItem (ObjectType, IndexNo, FuncItemNo, FuncItemName) VALUES ('Bill', ?, ?, ?)");
    // For 3 levels: k=2 gives IndexNo "041" with FuncItemNo "Auditing2", k=3 gives "042" with
    // "Auditing3"; 1 level writes none.
    for (int k = 2; k <= levels; ++k) {
        item->reset();
        item->bind(1, "04" + std::to_string(k - 1)).bind(2, "Auditing" + std::to_string(k)).bind(3, levelName(k));
        item->step();
    }
    return {{}, "设置多层审核 " + std::to_string(levels)};
}

AdminResult setUserPassword(DbConnection& db, CallerRights& rights, const QJsonObject& body) {
    rights.require("mnuUser");
    // A missing ID reads as 0, and a fractional one is truncated.
    const long long id = static_cast<long long>(body.value(QStringLiteral("ID")).toDouble(0));
    const QString password = body.value(QStringLiteral("password")).toString();
    if (password.size() > 50) throw ApiError(ErrorCode::ValueTooLong, 400, "the password is too long");
    auto user = db.prepare("SELECT uCode, gName FROM AppUser WHERE ID = ?");
    user->bind(1, id);
    if (!user->step()) throw ApiError(ErrorCode::NotFound, 404, "there is no user " + std::to_string(id));
    const std::string code = user->columnIsNull(0) ? std::string() : user->columnText(0);
    const std::string group = user->columnIsNull(1) ? std::string() : user->columnText(1);
    // Code is compared trimmed and case-insensitively, so " sys " counts as SYS.
    const bool sysRow = QString::fromStdString(code).trimmed().compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0;
    if (sysRow && !rights.all()) rights.refuse("set the password of SYS, the built-in administrator");
    if (!rights.mayHandOut(group)) rights.refuse("set the password of the user " + code + " of the group " + group);
    // Only the hash is stored, as its UTF-8 bytes.
    const QByteArray hash = shopdesk::hashPassword(password).toUtf8();
    auto store = db.prepare("UPDATE AppUser SET uPassword = ? WHERE ID = ?");
    store->bind(1, std::string_view(hash.constData(), std::size_t(hash.size()))).bind(2, id);
    store->step();
    // Set by someone else: the user chooses their own at the next sign-in.
    const bool own = rights.user() && rights.user()->userId == id;
    if (own)
        PasswordResets::clear(db, int(id));
    else
        PasswordResets::mark(db, int(id));
    return {{}, "设置密码 " + code};
}

AdminResult deleteLog(DbConnection& db, CallerRights& rights, const QJsonObject& body) {
    rights.require("mnuLog");
    const QDate upTo = QDate::fromString(QString::fromStdString(text(body, "upTo")), QStringLiteral("yyyy-MM-dd"));
    // A text that does not parse as yyyy-MM-dd is refused.
    if (!upTo.isValid()) throw ApiError(400, "upTo takes a date (yyyy-mm-dd)");
    auto st = db.prepare("DELETE FROM AppLog WHERE RQ <= ?");
    // The parsed date is formatted again, so the bound value and the log line share one form.
    const std::string day = upTo.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    st->bind(1, day);
    st->step();
    // Read right after the delete, so it counts the removed log lines.
    const long long removed = db.changes();
    return {{{QStringLiteral("rowsAffected"), removed}}, "删除日志 " + day};
}

}  // namespace server
