#pragma once
// Reading a provider's rows: /v1/open (the first packet and the fields) and
// /v1/fetch (the next packets of its cursor). docs/protocol.md describes the calls.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace shopdesk::protocol {

// One column of a result: its name as the statement gives it, its field type
// by wire name ("string", "integer" ...), the declared size of text columns
// and the base-table column it comes from (empty for expressions).
struct ColumnDescription {
    QString name;
    QString type;
    int size = 0;
    QString table;
    QString column;

    QJsonObject toJson() const;
    static ColumnDescription fromJson(const QJsonValue& json);  // throws MalformedMessage
    bool operator==(const ColumnDescription&) const = default;
};

struct OpenRequest {
    QString provider;
    QString sql;     // blank: the provider's own query
    int packet = 0;  // rows of the first packet; 0 or less: every row

    QJsonObject toJson() const;
    static OpenRequest fromJson(const QJsonObject& json);  // throws MalformedMessage
    bool operator==(const OpenRequest&) const = default;
};

struct OpenAnswer {
    QList<ColumnDescription> fields;
    QJsonArray rows;  // each row a list of values in field order
    bool eof = true;
    QString cursor;  // where the rest is fetched from; empty when every row came
    QString limit;   // the limit that ended the packet early ("rows", "bytes", "memory"), if any

    QJsonObject toJson() const;
    static OpenAnswer fromJson(const QJsonObject& json);  // throws MalformedMessage
    bool operator==(const OpenAnswer&) const = default;
};

struct FetchRequest {
    QString cursor;
    int count = 50;

    QJsonObject toJson() const;
    static FetchRequest fromJson(const QJsonObject& json);  // throws MalformedMessage
    bool operator==(const FetchRequest&) const = default;
};

struct FetchAnswer {
    QJsonArray rows;
    bool eof = true;
    QString limit;

    QJsonObject toJson() const;
    static FetchAnswer fromJson(const QJsonObject& json);  // throws MalformedMessage
    bool operator==(const FetchAnswer&) const = default;
};

}  // namespace shopdesk::protocol
