/*
 * Maps SQLite failures to the protocol's error codes. classifyEngineError picks a code from the
 * extended result code and, for uniqueness failures, adds the key columns named in the message.
 * engineApiError wraps that result in an ApiError for the HTTP answer.
 */
#include "EngineErrors.h"

#include <sqlite3.h>

#include <QString>
#include <QStringList>

#include "SqliteDb.h"

namespace server {

using shopdesk::protocol::ErrorCode;

namespace {

// "UNIQUE constraint failed: HP.BH, HP.CK" -> ["BH", "CK"].
QJsonArray uniqueColumns(const QString& message) {
    QJsonArray columns;
    const QLatin1StringView marker("constraint failed: ");
    const qsizetype at = message.indexOf(marker);
    if (at < 0) return columns;
    for (const QString& part : message.mid(at + marker.size()).split(QStringLiteral(", "))) {
        const QString name = part.trimmed();
        // Entries such as "index 'name'" name an index, not a column, and are skipped. A name
        // without a table prefix is kept whole.
        if (name.isEmpty() || name.startsWith(QLatin1String("index "))) continue;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        columns.append(dot < 0 ? name : name.mid(dot + 1));
    }
    return columns;
}

}  // namespace

EngineFailure classifyEngineError(const SqlError& error) {
    EngineFailure f;
    switch (error.code()) {
    case SQLITE_AUTH:
        f.code = error.structureRefused() ? ErrorCode::StructureChange : ErrorCode::Forbidden;
        break;
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        f.code = ErrorCode::DuplicateKey;
        f.columns = uniqueColumns(QString::fromUtf8(error.what()));
        break;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        f.code = ErrorCode::Referenced;
        break;
    case SQLITE_TOOBIG:
        f.code = ErrorCode::ValueTooLong;
        break;
    // Any other result code leaves the EngineFailure's default code and no columns.
    default:
        break;
    }
    return f;
}

ApiError engineApiError(const SqlError& error, const std::string& prefix) {
    const EngineFailure f = classifyEngineError(error);
    QJsonObject extra;
    if (!f.columns.isEmpty()) extra.insert(shopdesk::protocol::key::Columns, f.columns);
    // Forbidden answers 403 and every other code answers 400. The columns are added only when some
    // were found.
    return ApiError(f.code, f.code == ErrorCode::Forbidden ? 403 : 400, prefix + error.what(), extra);
}

}  // namespace server
