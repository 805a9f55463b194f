#pragma once
// The save of a draft bill (BillSaveCall.h), judged and written by the
// server in the caller's transaction: the kind's right, the bill still the
// draft at the version the window read (the header's guarded update takes
// its row first), the lines told apart from the stored ones by their number
// and only those that differ written, one prepared statement per kind of
// write; the copied quantities held within their source lines, and the
// header's total summed from the lines as stored. A draft moves no balance
// and posts nothing, so nothing else is written. Every refusal is an
// ApiError with a message for the user.

#include <QJsonObject>

namespace server {

class AccountSet;
class CallerRights;
class DbConnection;

class BillSaves {
public:
    BillSaves(AccountSet& set, DbConnection& db, CallerRights& rights) : m_set(set), m_db(db), m_rights(rights) {}

    // Saves the bill the request carries; answers {"version", "total",
    // "inserted", "updated", "deleted"}.
    QJsonObject run(const QJsonObject& body);

private:
    AccountSet& m_set;
    DbConnection& m_db;
    CallerRights& m_rights;
};

}  // namespace server
