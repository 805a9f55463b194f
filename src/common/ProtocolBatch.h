#pragma once
// Writes run in one transaction (/v1/batch): change logs and statements, in
// order, and the answer of each. docs/protocol.md describes the call.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "ProtocolApply.h"

namespace shopdesk::protocol {

// A statement of a batch. With `rows` it runs once per row, each row the
// values of its parameters (?); with `expectRows` it must change exactly that
// many rows (per row of values), or the batch fails.
struct ExecuteItem {
    QString provider;
    QString sql;
    std::optional<int> expectRows;
    std::optional<QJsonArray> rows;

    bool operator==(const ExecuteItem&) const = default;
};

struct BatchItem {
    enum class Kind { Apply, Execute };
    Kind kind = Kind::Apply;
    ApplyRequest apply;   // kind Apply
    ExecuteItem execute;  // kind Execute

    static BatchItem applying(ApplyRequest request);
    static BatchItem executing(ExecuteItem statement);
    QString provider() const { return kind == Kind::Apply ? apply.provider : execute.provider; }

    QJsonObject toJson() const;
    static BatchItem fromJson(const QJsonValue& json);  // throws MalformedMessage
    bool operator==(const BatchItem&) const = default;
};

struct BatchRequest {
    QList<BatchItem> items;
    QString operation;  // the batch's line in the operation log; empty: none
    QString requestId;  // the write's own id; empty: the connection makes a fresh one
    // Keys judged with the batch as a whole beside its items (the till's
    // approvals and deleted lines), sent as they are.
    QJsonObject extra;

    QJsonObject toJson() const;
    // A fault in an item names it (MalformedMessage::item).
    static BatchRequest fromJson(const QJsonObject& json);  // throws MalformedMessage
    bool operator==(const BatchRequest&) const = default;
};

// The answer of one item: the rows a statement changed, or a change log's answer.
struct BatchResult {
    BatchItem::Kind kind = BatchItem::Kind::Execute;
    int rowsAffected = 0;  // kind Execute
    ApplyAnswer applied;   // kind Apply

    static BatchResult executed(int rowsAffected);
    static BatchResult appliedAs(ApplyAnswer answer);
    QJsonObject toJson() const;
    bool operator==(const BatchResult&) const = default;
};

struct BatchAnswer {
    QList<BatchResult> results;  // one per item, in order

    QJsonObject toJson() const;
    // Read against the request it answers: one result per item, each of its item's kind.
    static BatchAnswer fromJson(const QJsonObject& json, const BatchRequest& sent);  // throws MalformedMessage
    bool operator==(const BatchAnswer&) const = default;
};

}  // namespace shopdesk::protocol
