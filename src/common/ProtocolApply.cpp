/*
 * Converts apply requests and answers between their structs and JSON bodies. ApplyRequest holds
 * Change entries that each serialise themselves, and ApplyAnswer holds RefusedChange entries in
 * the same way. Writers leave out keys that hold nothing. Readers go through MessageFields, so one
 * malformed change or refused change throws MalformedMessage for the whole body.
 */
#include "ProtocolApply.h"

#include "MalformedMessage.h"
#include "MessageFields.h"

namespace shopdesk::protocol {

namespace {

QLatin1StringView opName(Change::Op op) {
    switch (op) {
    case Change::Op::Insert: return op::Insert;
    case Change::Op::Update: return op::Update;
    case Change::Op::Delete: return op::Delete;
    }
    // Not reached for any listed Op; it keeps every path returning a name.
    return op::Insert;
}

}  // namespace

QJsonObject Change::toJson() const {
    QJsonObject out{{key::Op, opName(op)}};
    // An insert sends only values, a delete only original, and an update both.
    if (op != Op::Insert) out.insert(key::Original, original);
    if (op != Op::Delete) out.insert(key::Values, values);
    return out;
}

Change Change::fromJson(const QJsonValue& json) {
    const QJsonObject o = fields::object(json, "a change");
    Change c;
    // An absent op gives an empty name, which throws below as an unknown change kind.
    const QString name = fields::optionalText(o, key::Op);
    if (name == op::Insert)
        c.op = Op::Insert;
    else if (name == op::Update)
        c.op = Op::Update;
    else if (name == op::Delete)
        c.op = Op::Delete;
    else
        throw MalformedMessage("unknown change kind: " + name.toStdString());
    // Neither object is required for any kind, and an absent one is read as an empty object.
    c.original = fields::optionalObject(o, key::Original);
    c.values = fields::optionalObject(o, key::Values);
    return c;
}

QJsonObject ApplyRequest::toJson() const {
    QJsonObject out{{key::Provider, provider}, {key::MaxErrors, maxErrors}, {key::Changes, changesToJson()}};
    // A sql of only whitespace is left out, as is an empty table; provider and maxErrors are
    // always sent.
    if (!sql.trimmed().isEmpty()) out.insert(key::Sql, sql);
    if (!table.isEmpty()) out.insert(key::Table, table);
    return out;
}

QJsonArray ApplyRequest::changesToJson() const {
    QJsonArray out;
    for (const Change& c : changes) out.append(c.toJson());
    return out;
}

ApplyRequest ApplyRequest::fromJson(const QJsonObject& json) {
    ApplyRequest r;
    r.provider = fields::optionalText(json, key::Provider);
    r.sql = fields::optionalText(json, key::Sql);
    r.table = fields::optionalText(json, key::Table);
    // An absent maxErrors reads as 0.
    r.maxErrors = fields::optionalWhole(json, key::MaxErrors).value_or(0);
    const QJsonArray changes = fields::optionalArray(json, key::Changes);
    r.changes.reserve(changes.size());
    for (const QJsonValue& c : changes) r.changes.append(Change::fromJson(c));
    return r;
}

QJsonObject RefusedChange::toJson() const {
    QJsonObject out{{key::Index, index}, {key::Message, message}};
    // None is left out, and a reader gets None back for the missing code. A name the reader does
    // not know also reads as None.
    if (code != ErrorCode::None) out.insert(key::Code, QString(errorCodeName(code)));
    if (!columns.isEmpty()) out.insert(key::Columns, QJsonArray::fromStringList(columns));
    return out;
}

RefusedChange RefusedChange::fromJson(const QJsonValue& json) {
    const QJsonObject o = fields::object(json, "a refused change");
    RefusedChange r;
    r.index = fields::whole(o, key::Index);
    r.message = fields::text(o, key::Message);
    r.code = errorCodeFromName(fields::optionalText(o, key::Code));
    for (const QJsonValue& c : fields::optionalArray(o, key::Columns)) {
        if (!c.isString()) throw MalformedMessage("\"columns\" must be a list of texts");
        r.columns << c.toString();
    }
    return r;
}

QJsonObject ApplyAnswer::toJson() const {
    return {{key::ErrorCount, errorCount}, {key::Errors, errorsToJson()}, {key::RolledBack, rolledBack}};
}

QJsonArray ApplyAnswer::errorsToJson() const {
    QJsonArray out;
    for (const RefusedChange& e : errors) out.append(e.toJson());
    return out;
}

ApplyAnswer ApplyAnswer::fromJson(const QJsonObject& json) {
    ApplyAnswer a;
    // errorCount is taken as sent, not counted from errors. Both errorCount and errors are
    // required, while rolledBack defaults to false.
    a.errorCount = fields::whole(json, key::ErrorCount);
    for (const QJsonValue& e : fields::array(json, key::Errors)) a.errors.append(RefusedChange::fromJson(e));
    a.rolledBack = fields::optionalFlag(json, key::RolledBack, false);
    return a;
}

}  // namespace shopdesk::protocol
