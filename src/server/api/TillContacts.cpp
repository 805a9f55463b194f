/*
 * Serves two till calls inside the caller's transaction. hello checks the till's name and reported
 * counts, upserts its row in Pos_Till, and answers with the server's clock and a version for each
 * sync table. voided checks a sale given up on a till and writes one operation-log line for it.
 * Both check every field before writing, and each failure throws ApiError 400 through badRequest,
 * so a bad body changes nothing.
 */
#include "TillContacts.h"

#include "ApiError.h"
#include "OperationLog.h"
#include "TillRights.h"
#include "TillShiftCall.h"
#include "TillSyncCall.h"
#include "accounts/SignedInUser.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"

#include <QDateTime>
#include <QString>

#include <cmath>

namespace server {

namespace t = shopdesk::till;

namespace {

// Each validation failure here is a 400; the throw ends the call, so callers need nothing after
// it.
[[noreturn]] void badRequest(const std::string& message) { throw ApiError(400, message); }

// A count the till reports: a whole number, 0 when absent.
long long countOf(const QJsonObject& body, QLatin1StringView key) {
    const QJsonValue v = body.value(key);
    // An absent or null count reads as 0 rather than being refused.
    if (v.isUndefined() || v.isNull()) return 0;
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d != std::floor(d) || d > 2e9)
        badRequest("tillHello: " + std::string(key.data(), std::size_t(key.size())) + " must be a whole number");
    return static_cast<long long>(d);
}

}  // namespace

QJsonObject TillContacts::hello(DbConnection& db, const SignedInUser& user, const QJsonObject& body) {
    // The name is trimmed before the length test, so " T1 " is stored as "T1" and a name of only
    // spaces is refused.
    const QString till = body.value(t::kTill).toString().trimmed();
    if (till.isEmpty() || till.size() > 30) badRequest("tillHello: the till's name (till) must be 1 to 30 characters");
    const long long pending = countOf(body, t::kPending), refused = countOf(body, t::kRefused);
    const QJsonValue uploaded = body.value(t::kUploaded);
    // uploaded is optional, but when present it must be a real boolean; only true records an
    // upload time below.
    if (!uploaded.isUndefined() && !uploaded.isNull() && !uploaded.isBool())
        badRequest("tillHello: uploaded must be true or false");
    // One timestamp serves as LastSeen, as LastUpload when uploaded, and as the now returned to
    // the till, so all three agree to the second.
    const std::string now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // Uses the user's name, or the user code when the name is empty; it is cut to 20 characters
    // when bound.
    const QString who = QString::fromStdString(user.userName.empty() ? user.userCode : user.userName);
    // Upsert keyed on SYJ: a new till gets a row and a known one is overwritten. LastUpload is the
    // exception: coalesce keeps the old value when this hello binds NULL for it.
    auto up = db.prepare(
        "INSERT INTO Pos_Till(SYJ, LastSeen, UserName, Pending, Refused, LastUpload) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (SYJ) DO UPDATE SET LastSeen = excluded.LastSeen, UserName = excluded.UserName, "
        "Pending = excluded.Pending, Refused = excluded.Refused, "
        "LastUpload = coalesce(excluded.LastUpload, Pos_Till.LastUpload)");
    up->bind(1, till.toStdString()).bind(2, now).bind(3, who.left(20).toStdString());
    up->bind(4, pending).bind(5, refused);
    if (uploaded.toBool())
        up->bind(6, now);
    else
        up->bindNull(6);
    // Stepped until done so the write completes; it yields no rows.
    while (up->step()) {}
    QJsonObject versions;
    // Each sync table starts at 0, so the answer lists every table even when Sync_Ver has no row
    // for it.
    for (const char* table : t::kSyncTables) versions.insert(QLatin1String(table), 0);
    auto st = db.prepare("SELECT TBL, VER FROM Sync_Ver");
    // Names match case-insensitively. A Sync_Ver row for a table outside kSyncTables is ignored,
    // and a later row for the same table overwrites an earlier one.
    while (st->step())
        for (const char* table : t::kSyncTables)
            if (QString::fromStdString(st->columnText(0)).compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
                versions.insert(QLatin1String(table), st->columnInt(1));
    return {{t::kNow, QString::fromStdString(now)}, {t::kVer, versions}};
}

void TillContacts::voided(DbConnection& db, const SignedInUser& user, const QJsonObject& body) {
    const QString till = body.value(t::kTill).toString().trimmed();
    if (till.isEmpty() || till.size() > 30) badRequest("tillVoid: the till's name (till) must be 1 to 30 characters");
    const QString sale = body.value(t::kSale).toString().trimmed();
    if (sale.isEmpty() || sale.size() > 20) badRequest("tillVoid: the sale's number (sale) must be 1 to 20 characters");
    const QJsonValue linesValue = body.value(t::kLines);
    // lines must be a whole number from 1 to 1e6; a missing or non-numeric value fails isDouble.
    const double lines = linesValue.toDouble(-1);
    if (!linesValue.isDouble() || lines < 1 || lines != std::floor(lines) || lines > 1e6)
        badRequest("tillVoid: lines must be a whole number above 0");
    const QJsonValue amountValue = body.value(t::kAmount);
    // amount may be negative, but it must be finite and at most 1e12 in size.
    if (!amountValue.isDouble() || !std::isfinite(amountValue.toDouble()) || std::fabs(amountValue.toDouble()) > 1e12)
        badRequest("tillVoid: amount must be a number");
    QDateTime at = QDateTime::currentDateTime();
    const QJsonValue atValue = body.value(t::kAt);
    // Without at, the log line is dated now; with at, the string must parse in exactly the
    // yyyy-MM-dd HH:mm:ss form or the call is a 400.
    if (!atValue.isUndefined() && !atValue.isNull()) {
        at = QDateTime::fromString(atValue.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid()) badRequest("tillVoid: at must be yyyy-MM-dd hh:mm:ss");
    }
    // lines is printed as an integer and the amount with two decimals, e.g. 12.5 becomes 12.50.
    const QString line = QStringLiteral("作废整单 %1 %2行 %3")
                             .arg(sale)
                             .arg(static_cast<long long>(lines))
                             .arg(QString::number(amountValue.toDouble(), 'f', 2));
    // The line is logged under the signed-in user and the till's name, at the till's time when it
    // sent one.
    OperationLog::write(db, user, line.toStdString(), at, till.toStdString());
}

}  // namespace server
