/*
 * Guards change logs that clients send for AppUser, AppUserGroup and CompanyInfo. covers names the
 * tables handled; check sends each change to the check for its table, which demands the table's
 * menu right, then refuses or throws on what it forbids. checkNewRow takes the right a new row
 * needs. afterApply carries a group's rename or deletion over to AppUser and Sys_GroupFuncRight.
 * Every call reads through m_db and m_rights, the shared connection and caller rights.
 */
#include "AdminChanges.h"

#include <QJsonObject>

#include "ApiError.h"
#include "CallerRights.h"
#include "ChangeValues.h"
#include "accounts/SignedInUser.h"
#include "db/DbConnection.h"
#include "schema/SchemaCache.h"

namespace server {

using shopdesk::protocol::ErrorCode;

namespace {

// Case-insensitive: "appuser" matches AppUser.
bool is(std::string_view table, const char* name) {
    return QString::fromUtf8(table.data(), qsizetype(table.size())).compare(QLatin1String(name), Qt::CaseInsensitive) ==
           0;
}

bool isSysCode(const QString& code) { return code.trimmed().compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0; }

struct StoredUser {
    bool found = false;
    QString code, group;
};

// found stays false when no row has the ID; null columns read as empty text.
StoredUser storedUser(DbConnection& db, long long id) {
    StoredUser u;
    auto st = db.prepare("SELECT uCode, gName FROM AppUser WHERE ID = ?");
    st->bind(1, id);
    if (!st->step()) return u;
    u.found = true;
    u.code = QString::fromStdString(st->columnIsNull(0) ? std::string() : st->columnText(0));
    u.group = QString::fromStdString(st->columnIsNull(1) ? std::string() : st->columnText(1));
    return u;
}

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

bool AdminChanges::covers(std::string_view table) {
    return is(table, "AppUser") || is(table, "AppUserGroup") || is(table, "CompanyInfo");
}

// Any table other than the two user tables goes to checkCompany, so this relies on covers having
// accepted the table.
void AdminChanges::check(const TableInfo& table, const QJsonArray& changes) {
    for (const QJsonValue& v : changes) {
        if (is(table.name, "AppUser"))
            checkUser(table, v.toObject());
        else if (is(table.name, "AppUserGroup"))
            checkGroup(table, v.toObject());
        else
            checkCompany(table, v.toObject());
    }
}

// CompanyInfo rows are never added or deleted through a change log.
void AdminChanges::checkNewRow(std::string_view table) {
    if (is(table, "AppUser"))
        m_rights.require("mnuUser");
    else if (is(table, "AppUserGroup"))
        m_rights.require("mnuPopedom");
    else
        m_rights.refuse("add or delete the company record");
}

void AdminChanges::requireGroupToHandOut(const QString& group) {
    // An empty or blank group is not checked at all.
    if (group.trimmed().isEmpty()) return;  // no group: no rights
    auto st = m_db.prepare("SELECT 1 FROM AppUserGroup WHERE gName = ?");
    st->bind(1, utf8(group));
    // An unknown group gets 404 before the caller's rights are asked.
    if (!st->step()) throw ApiError(ErrorCode::NotFound, 404, "there is no user group " + utf8(group));
    if (!m_rights.mayHandOut(utf8(group))) m_rights.refuse("hand out the user group " + utf8(group));
}

void AdminChanges::checkUser(const TableInfo& table, const QJsonObject& json) {
    m_rights.require("mnuUser");
    const ChangeValues change(table, json);
    // A data set carries the column as the null it reads; any value is refused.
    if ((change.sets("uPassword") && !change.value("uPassword").isNull()) || change.original("uPassword").isString())
        m_rights.refuse("write passwords through a change log (the password calls set them)");
    // Inserting SYS is refused here; renaming a user to SYS is refused further down.
    if (change.sets("uCode") && isSysCode(ChangeValues::text(change.value("uCode"))) &&
        change.op() == ChangeValues::Op::Insert)
        m_rights.refuse("add a user with the code SYS: SYS is the built-in administrator");
    // A new row has no stored user to compare with, so only its group is checked.
    if (change.op() == ChangeValues::Op::Insert) {
        requireGroupToHandOut(ChangeValues::text(change.value("gName")));
        return;
    }
    const long long id = change.id();
    // Setting ID to another value than the one the change targets is refused.
    if (change.sets("ID") && ChangeValues::integer(change.value("ID")) != id)
        throw ApiError(400, "a user keeps its ID");
    const StoredUser stored = storedUser(m_db, id);
    if (!stored.found) return;  // the applier answers row_changed
    // For SYS: deletion is always refused, any other change needs all rights, and even then the
    // code (compared trimmed) and the group (compared exactly) must stay.
    if (isSysCode(stored.code)) {
        if (change.op() == ChangeValues::Op::Delete) m_rights.refuse("delete SYS, the built-in administrator");
        if (!m_rights.all()) m_rights.refuse("change SYS, the built-in administrator");
        if ((change.sets("uCode") && ChangeValues::text(change.value("uCode")).trimmed() != stored.code.trimmed()) ||
            (change.sets("gName") && ChangeValues::text(change.value("gName")) != stored.group))
            m_rights.refuse("change the code or group of SYS, the built-in administrator");
        return;
    }
    // The stored group is checked, so users of a group the caller may not hand out can't be moved
    // out of it.
    if (!m_rights.mayHandOut(utf8(stored.group)))
        m_rights.refuse("change the user " + utf8(stored.code) + " of the group " + utf8(stored.group));
    // A deletion needs only the stored group's check.
    if (change.op() == ChangeValues::Op::Delete) return;
    if (change.sets("uCode") && isSysCode(ChangeValues::text(change.value("uCode"))))
        m_rights.refuse("give a user the code SYS: SYS is the built-in administrator");
    // Moving to a different group also needs the caller to be allowed to hand out that group.
    if (change.sets("gName") && ChangeValues::text(change.value("gName")) != stored.group)
        requireGroupToHandOut(ChangeValues::text(change.value("gName")));
}

void AdminChanges::checkGroup(const TableInfo& table, const QJsonObject& json) {
    m_rights.require("mnuPopedom");
    const ChangeValues change(table, json);
    if (change.op() == ChangeValues::Op::Insert) {
        if (ChangeValues::text(change.value("gName")).trimmed().isEmpty())
            throw ApiError(400, "a user group needs a name");
        return;
    }
    // Updates and deletes name their group by the original gName.
    const QString name = ChangeValues::text(change.original("gName"));
    if (name.isEmpty()) throw ApiError(400, "the change names no group (original gName)");
    if (!m_rights.mayHandOut(utf8(name))) m_rights.refuse("change the user group " + utf8(name));
    if (change.op() == ChangeValues::Op::Update) {
        if (change.sets("gName") && ChangeValues::text(change.value("gName")).trimmed().isEmpty())
            throw ApiError(400, "a user group needs a name");
        return;
    }
    // A deletion is refused while any user is in the group; the first user found is named.
    auto users = m_db.prepare("SELECT uCode FROM AppUser WHERE gName = ?");
    users->bind(1, utf8(name));
    if (users->step())
        throw ApiError(
            ErrorCode::Referenced, 409,
            "the user group " + utf8(name) + " still has users (" + users->columnText(0) + "); nothing was deleted");
}

void AdminChanges::checkCompany(const TableInfo& table, const QJsonObject& json) {
    m_rights.require("mnuSystemSet");
    const ChangeValues change(table, json);
    if (change.op() != ChangeValues::Op::Update) m_rights.refuse("add or delete the company record");
    if (!change.sets("fAuditNum")) return;
    auto st = m_db.prepare("SELECT fAuditNum FROM CompanyInfo");
    // No row or a null reads as 0; a change setting the same value as stored passes, for example 3
    // over a stored 3.
    const long long stored = st->step() && !st->columnIsNull(0) ? st->columnInt(0) : 0;
    if (ChangeValues::integer(change.value("fAuditNum")) != stored)
        m_rights.refuse("change the number of audit levels here (the audit-level call does it, with its checks)");
}

void AdminChanges::afterApply(const TableInfo& table, const QJsonArray& changes) {
    // Only group changes need follow-up writes.
    if (!is(table.name, "AppUserGroup")) return;
    for (const QJsonValue& v : changes) {
        const ChangeValues change(table, v.toObject());
        const std::string old = utf8(ChangeValues::text(change.original("gName")));
        if (change.op() == ChangeValues::Op::Delete) {
            auto drop = m_db.prepare("DELETE FROM Sys_GroupFuncRight WHERE UserGroupNo = ?");
            // A deleted group's rights rows go with it.
            drop->bind(1, old);
            drop->step();
        } else if (change.op() == ChangeValues::Op::Update && change.sets("gName")) {
            const std::string fresh = utf8(ChangeValues::text(change.value("gName")));
            // A rename to the same name writes nothing.
            if (fresh == old) continue;
            // Both tables move to the new name, so users and rights follow the renamed group.
            for (const char* sql : {"UPDATE AppUser SET gName = ? WHERE gName = ?",
                                    "UPDATE Sys_GroupFuncRight SET UserGroupNo = ? WHERE UserGroupNo = ?"}) {
                auto st = m_db.prepare(sql);
                st->bind(1, fresh).bind(2, old);
                st->step();
            }
        }
    }
}

}  // namespace server
