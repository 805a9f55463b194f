#pragma once
// Change logs of the users (AppUser), the groups (AppUserGroup) and the
// company record (CompanyInfo): the only way a client writes them. Each
// change is checked against the caller's rights before anything is applied,
// and what a change implies is done after it, in the same transaction:
//
// - users need mnuUser: the SYS row keeps its code and is neither deleted
//   nor changed by anyone else, no other user takes the code SYS, a user is
//   given, changed or deleted only within groups the caller may hand out,
//   and passwords are never part of a change;
// - groups need mnuPopedom: a group still holding users is not deleted, a
//   deleted group's rights go with it, a renamed group takes its users and
//   rights along;
// - the company record needs mnuSystemSet and is only updated; its number of
//   audit levels changes through the audit-level call only.

#include <QJsonArray>
#include <string_view>

namespace server {

class CallerRights;
class DbConnection;
struct TableInfo;

class AdminChanges {
public:
    AdminChanges(DbConnection& db, CallerRights& rights) : m_db(db), m_rights(rights) {}

    static bool covers(std::string_view table);

    // Throws ApiError (403, 400, 409) when a change may not be made.
    void check(const TableInfo& table, const QJsonArray& changes);
    // A new row of a covered table, as an insert of it needs: the right to
    // draw its ID.
    void checkNewRow(std::string_view table);
    // After the changes were applied (all of them).
    void afterApply(const TableInfo& table, const QJsonArray& changes);

private:
    void checkUser(const TableInfo& table, const QJsonObject& change);
    void checkGroup(const TableInfo& table, const QJsonObject& change);
    void checkCompany(const TableInfo& table, const QJsonObject& change);
    void requireGroupToHandOut(const QString& group);

    DbConnection& m_db;
    CallerRights& m_rights;
};

}  // namespace server
