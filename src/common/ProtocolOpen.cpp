/*
 * Converts the open and fetch calls' requests and answers to and from JSON. An open answer carries
 * the column descriptions, the first packet of rows, an end flag, a cursor and the limit that cut
 * the packet short; a fetch request names that cursor and how many rows to take, and its answer
 * carries the next rows in the same form. Both answers check their rows through rowsOf.
 */
#include "ProtocolOpen.h"

#include "MalformedMessage.h"
#include "MessageFields.h"
#include "Protocol.h"

namespace shopdesk::protocol {

namespace {

// Rows are lists of values; anything else would shift every later column.
QJsonArray rowsOf(const QJsonObject& json) {
    const QJsonArray rows = fields::array(json, key::Rows);
    for (const QJsonValue& r : rows)
        if (!r.isArray()) throw MalformedMessage("every row must be a list of values");
    return rows;
}

}  // namespace

QJsonObject ColumnDescription::toJson() const {
    QJsonObject out{{key::Name, name}, {key::Type, type}, {key::Size, size}};
    if (!table.isEmpty()) out.insert(key::Table, table);
    if (!column.isEmpty()) out.insert(key::Column, column);
    return out;
}

ColumnDescription ColumnDescription::fromJson(const QJsonValue& json) {
    const QJsonObject o = fields::object(json, "a field");
    ColumnDescription c;
    // The name is the only key required; a missing size reads as 0.
    c.name = fields::text(o, key::Name);
    c.type = fields::optionalText(o, key::Type);
    c.size = fields::optionalWhole(o, key::Size).value_or(0);
    c.table = fields::optionalText(o, key::Table);
    c.column = fields::optionalText(o, key::Column);
    return c;
}

QJsonObject OpenRequest::toJson() const {
    QJsonObject out{{key::Provider, provider}};
    // A statement of only spaces is left out, so the server runs the provider's own query just as
    // it does for an empty one.
    if (!sql.trimmed().isEmpty()) out.insert(key::Sql, sql);
    if (packet > 0) out.insert(key::Packet, packet);
    return out;
}

OpenRequest OpenRequest::fromJson(const QJsonObject& json) {
    OpenRequest r;
    r.provider = fields::optionalText(json, key::Provider);
    r.sql = fields::optionalText(json, key::Sql);
    r.packet = fields::optionalWhole(json, key::Packet).value_or(0);
    return r;
}

QJsonObject OpenAnswer::toJson() const {
    QJsonArray columns;
    for (const ColumnDescription& f : fields) columns.append(f.toJson());
    QJsonObject out{{key::Fields, columns}, {key::Rows, rows}, {key::Eof, eof}};
    // The cursor key is always written, as null when every row came, so the reader can tell there
    // is nothing to fetch.
    out.insert(key::Cursor, cursor.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(cursor));
    if (!limit.isEmpty()) out.insert(key::Limit, limit);
    return out;
}

OpenAnswer OpenAnswer::fromJson(const QJsonObject& json) {
    OpenAnswer a;
    for (const QJsonValue& f : fields::array(json, key::Fields)) a.fields.append(ColumnDescription::fromJson(f));
    a.rows = rowsOf(json);
    // An answer without eof counts as complete.
    a.eof = fields::optionalFlag(json, key::Eof, true);
    a.cursor = fields::optionalText(json, key::Cursor);
    a.limit = fields::optionalText(json, key::Limit);
    return a;
}

QJsonObject FetchRequest::toJson() const { return {{key::Cursor, cursor}, {key::Count, count}}; }

FetchRequest FetchRequest::fromJson(const QJsonObject& json) {
    FetchRequest r;
    r.cursor = fields::optionalText(json, key::Cursor);
    // A missing count takes 50, the same as the struct's default.
    r.count = fields::optionalWhole(json, key::Count).value_or(50);
    return r;
}

QJsonObject FetchAnswer::toJson() const {
    QJsonObject out{{key::Rows, rows}, {key::Eof, eof}};
    if (!limit.isEmpty()) out.insert(key::Limit, limit);
    return out;
}

FetchAnswer FetchAnswer::fromJson(const QJsonObject& json) {
    FetchAnswer a;
    a.rows = rowsOf(json);
    a.eof = fields::optionalFlag(json, key::Eof, true);
    a.limit = fields::optionalText(json, key::Limit);
    return a;
}

}  // namespace shopdesk::protocol
