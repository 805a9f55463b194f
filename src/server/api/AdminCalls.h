#pragma once
// The server's own calls for what no client statement writes: a group's
// rights, the number of audit levels, and the deletion of old log lines.
// Each runs in the caller's write transaction, checks the caller's right
// first and returns its answer with the operation log line to write.

#include <QJsonObject>
#include <string>

namespace server {

class CallerRights;
class DbConnection;

struct AdminResult {
    QJsonObject answer;
    std::string logLine;  // empty: nothing changed, nothing to log
};

// {"group": "店员组", "rights": [{"node": "0401", "object": "mnuCgsh", "items": "Insert,Auditing1"}, ...]}:
// the group's rights become exactly these (mnuPopedom; a user other than
// SYS grants only what the own group holds, and only to groups within it).
AdminResult setGroupRights(DbConnection& db, CallerRights& rights, const QJsonObject& body);

// {"levels": 3}: 1 to 9 audit levels (mnuSystemSet), with the audit items
// of the levels from 2 up. Refused (409 audited_bills) while any bill is
// audited, fully or part of the way, or the stock ledger holds rows.
AdminResult setAuditLevels(DbConnection& db, CallerRights& rights, const QJsonObject& body);

// {"ID": 7, "password": "..."}: sets another user's password (mnuUser; the
// same users the caller may change, SYS's only by SYS); that user must
// change it at the next sign-in.
AdminResult setUserPassword(DbConnection& db, CallerRights& rights, const QJsonObject& body);

// {"upTo": "2026-03-02"}: the log lines of that day and before (mnuLog).
AdminResult deleteLog(DbConnection& db, CallerRights& rights, const QJsonObject& body);

}  // namespace server
