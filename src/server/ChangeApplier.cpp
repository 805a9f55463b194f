/*
 * Applies a JSON array of row changes (insert, update or delete) to one table, building SQL from
 * the table's schema and binding each value as its column type stores it. Every change runs in its
 * own savepoint inside an outer one, so a failing change is undone alone and reported with its
 * index and a protocol error code. When the failures exceed maxErrors, the outer savepoint undoes
 * every change of the call; a negative maxErrors keeps every change that succeeded.
 */
#include "ChangeApplier.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QJsonValue>
#include <stdexcept>
#include <vector>

#include "ApiError.h"
#include "EngineErrors.h"
#include "SchemaCache.h"
#include "SqliteDb.h"

namespace server {

using shopdesk::FieldType;

namespace {

// Double quotes let reserved words and names with spaces stand as table or column names.
std::string quoteName(const std::string& name) { return "\"" + name + "\""; }

// Binds a JSON value to a parameter as the column's type stores it.
void bindValue(Statement& st, int index, const ColumnInfo& col, const QJsonValue& v) {
    // A null or missing value is bound as NULL, except in a yes/no column, which gets 0 (no).
    if (v.isNull() || v.isUndefined()) {
        if (col.type == FieldType::Boolean) st.bind(index, 0LL);  // a yes/no column holds no null
        else st.bindNull(index);
        return;
    }
    switch (col.type) {
    case FieldType::Boolean:
        // Yes is stored as -1; any non-zero number counts as yes, so 2 binds -1; text is refused.
        if (v.isBool()) st.bind(index, v.toBool() ? -1LL : 0LL);
        else if (v.isDouble()) st.bind(index, v.toDouble() != 0.0 ? -1LL : 0LL);
        else throw std::invalid_argument("column " + col.name + " takes a yes/no value");
        return;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (v.isDouble()) {
            const double d = v.toDouble();
            // A whole number such as 3.0 binds as integer 3; 2.5 binds as a double unchanged.
            if (d == double(qint64(d))) st.bind(index, qint64(d));
            else st.bindDouble(index, d);
        } else if (v.isBool()) {
            st.bind(index, v.toBool() ? -1LL : 0LL);
        } else if (v.isString()) {
            bool ok = false;
            // Text is trimmed first: " 42 " binds 42, while "4.2" is refused.
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            if (!ok) throw std::invalid_argument("column " + col.name + " takes a whole number");
            st.bind(index, n);
        } else {
            throw std::invalid_argument("column " + col.name + " takes a whole number");
        }
        return;
    case FieldType::Float:
    case FieldType::Bcd:
        if (v.isDouble()) st.bindDouble(index, v.toDouble());
        else if (v.isBool()) st.bind(index, v.toBool() ? -1LL : 0LL);
        else if (v.isString()) {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            if (!ok) throw std::invalid_argument("column " + col.name + " takes a number");
            st.bindDouble(index, d);
        } else {
            throw std::invalid_argument("column " + col.name + " takes a number");
        }
        return;
    case FieldType::Blob: {
        const QByteArray bytes = QByteArray::fromBase64(v.toString().toLatin1());
        st.bindBlob(index, bytes.constData(), int(bytes.size()));
        return;
    }
    default: {
        QString text;
        if (v.isString()) text = v.toString();
        else if (v.isDouble()) text = QString::number(v.toDouble(), 'g', 15);
        else if (v.isBool()) text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else throw std::invalid_argument("column " + col.name + " takes a text");
        // A date column holds the day only, so that "RQ <= #d#" finds that day's rows.
        if (col.type == FieldType::Date && text.size() > 10 && text.at(4) == QLatin1Char('-') &&
            (text.at(10) == QLatin1Char(' ') || text.at(10) == QLatin1Char('T')))
            text.truncate(10);
        // Checked after the date is cut, in QString characters; a size of 0 or less sets no limit.
        if (col.size > 0 && text.size() > col.size)
            throw ApiError(shopdesk::protocol::ErrorCode::ValueTooLong, 400,
                           "the value of column " + col.name + " is longer than " + std::to_string(col.size) +
                               " characters");
        const QByteArray utf8 = text.toUtf8();
        st.bind(index, std::string_view(utf8.constData(), size_t(utf8.size())));
        return;
    }
    }
}

// A WHERE fragment and its parameters, in the order of its ? marks.
struct Condition {
    std::string sql;
    std::vector<std::pair<const ColumnInfo*, QJsonValue>> params;
};

// Finds the row by ID where the table has one, else by every original value.
Condition whereClause(const TableInfo& table, const QJsonObject& original, const QJsonObject& values) {
    Condition c;
    // The ID is taken from the original values first, then from the new ones; only when neither
    // holds a non-null ID does the match fall back to every original column.
    if (const ColumnInfo* id = table.column("ID")) {
        QJsonValue key;
        for (auto it = original.begin(); it != original.end(); ++it)
            if (table.column(it.key().toStdString()) == id) key = it.value();
        if (key.isUndefined() || key.isNull())
            for (auto it = values.begin(); it != values.end(); ++it)
                if (table.column(it.key().toStdString()) == id) key = it.value();
        if (!key.isUndefined() && !key.isNull()) {
            c.sql = quoteName(id->name) + " = ?";
            c.params.push_back({id, key});
            return c;
        }
    }
    for (auto it = original.begin(); it != original.end(); ++it) {
        const ColumnInfo* col = table.column(it.key().toStdString());
        // Columns the table lacks and blob columns are skipped; a null original becomes IS NULL
        // because "= NULL" never matches.
        if (!col || col->type == FieldType::Blob) continue;
        if (!c.sql.empty()) c.sql += " AND ";
        if (it.value().isNull()) {
            c.sql += quoteName(col->name) + " IS NULL";
        } else {
            c.sql += quoteName(col->name) + " = ?";
            c.params.push_back({col, it.value()});
        }
    }
    // Nothing left to match on: refused rather than touching every row.
    if (c.sql.empty()) throw std::invalid_argument("the change names no column of table " + table.name + " to find its row");
    return c;
}

void applyOne(SqliteDb& db, const TableInfo& table, const QJsonObject& change) {
    const QString op = change.value(QStringLiteral("op")).toString();
    const QJsonObject values = change.value(QStringLiteral("values")).toObject();
    const QJsonObject original = change.value(QStringLiteral("original")).toObject();

    std::vector<std::pair<const ColumnInfo*, QJsonValue>> sets;
    // Keys that are not columns of the table are dropped.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (const ColumnInfo* col = table.column(it.key().toStdString())) sets.push_back({col, it.value()});

    std::string sql;
    std::vector<std::pair<const ColumnInfo*, QJsonValue>> params;
    if (op == QLatin1String("insert")) {
        if (sets.empty()) throw std::invalid_argument("the new row has no column of table " + table.name);
        std::string names, marks;
        for (const auto& [col, v] : sets) {
            // The comma operator appends a separator to both lists.
            if (!names.empty()) names += ", ", marks += ", ";
            names += quoteName(col->name);
            marks += "?";
        }
        sql = "INSERT INTO " + quoteName(table.name) + " (" + names + ") VALUES (" + marks + ")";
        params = sets;
    } else if (op == QLatin1String("update")) {
        // Returning here also skips the row check below, so such an update succeeds without
        // touching the table.
        if (sets.empty()) return;  // only joined or calculated columns changed
        std::string assign;
        for (const auto& [col, v] : sets) {
            if (!assign.empty()) assign += ", ";
            assign += quoteName(col->name) + " = ?";
        }
        Condition where = whereClause(table, original, values);
        sql = "UPDATE " + quoteName(table.name) + " SET " + assign + " WHERE " + where.sql;
        params = sets;
        // SET values come first, then WHERE values, matching the order of the ? marks in the
        // statement.
        params.insert(params.end(), where.params.begin(), where.params.end());
    } else if (op == QLatin1String("delete")) {
        // A deletion finds its row from the original values only.
        Condition where = whereClause(table, original, QJsonObject());
        sql = "DELETE FROM " + quoteName(table.name) + " WHERE " + where.sql;
        params = where.params;
    } else {
        throw std::invalid_argument("unknown change kind: " + op.toStdString());
    }

    Statement st = db.prepare(sql);
    // SQL parameters are numbered from 1.
    for (size_t i = 0; i < params.size(); ++i) bindValue(st, int(i + 1), *params[i].first, params[i].second);
    st.step();
    // An update or deletion that matched no row means the row no longer holds the original values;
    // an insert is not checked.
    if (op != QLatin1String("insert") && db.changes() == 0)
        throw ApiError(shopdesk::protocol::ErrorCode::RowChanged, 409,
                       "the record was changed or deleted by another user (table " + table.name + ")");
}

// One entry of the answer's error list: index, message and the protocol's code.
QJsonObject refusedChange(int index, const std::exception& e) {
    namespace key = shopdesk::protocol::key;
    using shopdesk::protocol::ErrorCode;
    // Index is the change's position in the request array.
    QJsonObject out{{key::Index, index}, {key::Message, QString::fromUtf8(e.what())}};
    ErrorCode code = ErrorCode::BadRequest;
    // An ApiError keeps its own code; an engine error is classified and may name the columns
    // involved; anything else, such as a refused value, is BadRequest.
    if (const auto* api = dynamic_cast<const ApiError*>(&e)) {
        code = api->code();
    } else if (const auto* sql = dynamic_cast<const SqlError*>(&e)) {
        const EngineFailure f = classifyEngineError(*sql);
        code = f.code;
        if (!f.columns.isEmpty()) out.insert(key::Columns, f.columns);
    }
    out.insert(key::Code, QString(shopdesk::protocol::errorCodeName(code)));
    return out;
}

}  // namespace

// The savepoints nest inside whatever transaction the caller holds. With maxErrors 0 the first
// failure rolls everything back; with maxErrors 2, two failures keep the successful changes, a
// third undoes them all.
ApplyResult applyChanges(SqliteDb& db, const TableInfo& table, const QJsonArray& changes, int maxErrors) {
    ApplyResult result;
    db.exec("SAVEPOINT apply_all");
    for (int i = 0; i < changes.size(); ++i) {
        db.exec("SAVEPOINT apply_one");
        try {
            applyOne(db, table, changes.at(i).toObject());
            db.exec("RELEASE apply_one");
        } catch (const std::exception& e) {
            // ROLLBACK TO keeps the savepoint open, so it is released afterwards to leave none
            // behind.
            db.exec("ROLLBACK TO apply_one");
            db.exec("RELEASE apply_one");
            ++result.errorCount;
            result.errors.append(refusedChange(i, e));
            // Changes after the breaking one are neither tried nor reported.
            if (maxErrors >= 0 && result.errorCount > maxErrors) break;
        }
    }
    if (maxErrors >= 0 && result.errorCount > maxErrors) {
        // Undoes every change of this call while leaving the caller's transaction open.
        db.exec("ROLLBACK TO apply_all");
        result.rolledBack = true;
    }
    db.exec("RELEASE apply_all");
    return result;
}

}  // namespace server
