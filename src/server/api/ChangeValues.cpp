/*
 * Reads one JSON change into an op and two column-keyed objects, so the checks that run before
 * apply can look values up by the table's own column names. Both "values" and "original" pass
 * through byColumn, which drops keys the table does not know. text and integer give loose
 * readings, and id prefers the original ID.
 */
#include "ChangeValues.h"

#include "ApiError.h"
#include "schema/SchemaCache.h"

namespace server {

namespace {

// Keys as the table declares its columns; columns of other tables are left
// out, as the applier ignores them.
QJsonObject byColumn(const TableInfo& table, const QJsonObject& in) {
    QJsonObject out;
    for (auto it = in.begin(); it != in.end(); ++it) {
        const ColumnInfo* col = table.column(it.key().toStdString());
        if (!col) continue;
        const QString name = QString::fromStdString(col->name);
        // Two keys that find the same column, such as "id" and "ID", would otherwise let the later
        // one silently replace the earlier.
        if (out.contains(name)) throw ApiError(400, "the change names column " + col->name + " twice");
        out.insert(name, it.value());
    }
    return out;
}

}  // namespace

ChangeValues::ChangeValues(const TableInfo& table, const QJsonObject& change) {
    const QString op = change.value(shopdesk::protocol::key::Op).toString();
    if (op == shopdesk::protocol::op::Insert)
        m_op = Op::Insert;
    else if (op == shopdesk::protocol::op::Update)
        m_op = Op::Update;
    else if (op == shopdesk::protocol::op::Delete)
        m_op = Op::Delete;
    else
        throw ApiError(400, "unknown change kind: " + op.toStdString());
    m_values = byColumn(table, change.value(shopdesk::protocol::key::Values).toObject());
    m_original = byColumn(table, change.value(shopdesk::protocol::key::Original).toObject());
}

QString ChangeValues::text(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return {};
}

long long ChangeValues::integer(const QJsonValue& v) {
    // A fraction is cut toward zero: 12.9 gives 12.
    if (v.isDouble()) return static_cast<long long>(v.toDouble());
    if (v.isString()) return v.toString().trimmed().toLongLong();
    // True reads as -1, the value bindColumnValue stores for true in a yes/no column.
    if (v.isBool()) return v.toBool() ? -1 : 0;
    return 0;
}

long long ChangeValues::id() const {
    // The original ID finds the row as it was; a new row has none, so its ID comes from the new
    // values.
    QJsonValue key = m_original.value(QLatin1String("ID"));
    if (key.isUndefined() || key.isNull()) key = m_values.value(QLatin1String("ID"));
    if (key.isUndefined() || key.isNull()) throw ApiError(400, "the change names no ID to find its row by");
    return integer(key);
}

}  // namespace server
