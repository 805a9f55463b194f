#pragma once
// The change log a client stores (/v1/apply, and the apply item of a batch)
// and the server's answer to it. docs/protocol.md describes the call.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "Protocol.h"

namespace shopdesk::protocol {

// One change of a change log. An insert carries the new row's values, an
// update the row as it was read and the columns it changes, a delete the row
// as it was read; values are JSON as the column types give them.
struct Change {
    enum class Op { Insert, Update, Delete };
    Op op = Op::Insert;
    QJsonObject original;  // column -> value as read (update, delete)
    QJsonObject values;    // column -> new value (insert, update)

    QJsonObject toJson() const;
    static Change fromJson(const QJsonValue& json);  // throws MalformedMessage
    bool operator==(const Change&) const = default;
};

struct ApplyRequest {
    QString provider;
    QString sql;        // the provider's statement; blank: the provider's own query
    QString table;      // the base table; empty: told from the statement or the provider
    int maxErrors = 0;  // refused changes allowed before nothing is stored; -1: no limit
    QList<Change> changes;

    QJsonObject toJson() const;
    static ApplyRequest fromJson(const QJsonObject& json);  // throws MalformedMessage
    QJsonArray changesToJson() const;
    bool operator==(const ApplyRequest&) const = default;
};

// A change the server refused, by its place in the request's list.
struct RefusedChange {
    int index = -1;
    QString message;
    ErrorCode code = ErrorCode::None;
    QStringList columns;  // a duplicate key's columns

    QJsonObject toJson() const;
    static RefusedChange fromJson(const QJsonValue& json);  // throws MalformedMessage
    bool operator==(const RefusedChange&) const = default;
};

struct ApplyAnswer {
    int errorCount = 0;
    QList<RefusedChange> errors;
    bool rolledBack = false;  // nothing was stored

    QJsonObject toJson() const;
    QJsonArray errorsToJson() const;
    static ApplyAnswer fromJson(const QJsonObject& json);  // throws MalformedMessage
    bool operator==(const ApplyAnswer&) const = default;
};

}  // namespace shopdesk::protocol
