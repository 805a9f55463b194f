/*
 * Writes and reads the body of a failed call; toJson writes each optional key only when it is set,
 * and fromJson reads leniently, taking a key only when it has the expected JSON type.
 */
#include "ProtocolErrorAnswer.h"

#include <QJsonArray>

#include "MalformedMessage.h"

namespace shopdesk::protocol {

QJsonObject ErrorAnswer::toJson() const {
    QJsonObject out{{key::Error, message}};
    if (code != ErrorCode::None) out.insert(key::Code, QString(errorCodeName(code)));
    if (!columns.isEmpty()) out.insert(key::Columns, QJsonArray::fromStringList(columns));
    if (item >= 0) out.insert(key::Item, item);
    if (row >= 0) out.insert(key::Row, row);
    if (!limit.isEmpty()) out.insert(key::Limit, limit);
    if (!errors.isEmpty()) {
        QJsonArray list;
        for (const RefusedChange& e : errors) list.append(e.toJson());
        out.insert(key::Errors, list);
    }
    return out;
}

ErrorAnswer ErrorAnswer::fromJson(const QJsonObject& json) {
    ErrorAnswer a;
    a.message = json.value(key::Error).toString();
    a.code = errorCodeFromName(json.value(key::Code).toString());
    for (const QJsonValue& c : json.value(key::Columns).toArray())
        if (c.isString()) a.columns << c.toString();
    // Only a number becomes the item; a fraction or a value beyond int leaves -1, as a missing key
    // does.
    if (const QJsonValue v = json.value(key::Item); v.isDouble()) a.item = v.toInt(-1);
    if (const QJsonValue v = json.value(key::Row); v.isDouble()) a.row = v.toInt(-1);
    a.limit = json.value(key::Limit).toString();
    for (const QJsonValue& e : json.value(key::Errors).toArray()) {
        try {
            // Each refused change is read on its own, so one malformed entry drops only itself.
            a.errors.append(RefusedChange::fromJson(e));
        } catch (const MalformedMessage&) {
            // a refused change without its index or message says nothing more than the message above
        }
    }
    return a;
}

}  // namespace shopdesk::protocol
