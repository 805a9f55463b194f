/*
 * Turns batch requests, their items and their answers into JSON bodies and back. An item is either
 * a change log, written as the apply request's own body with a kind key added, or a statement with
 * its optional expected row count and rows of values. BatchRequest::fromJson reads the items in
 * order and keeps every unknown top-level key in extra; toJson writes extra first, so the batch's
 * own keys win over any key of the same name. An answer carries no kinds of its own, so
 * BatchAnswer::fromJson is given the request it answers and reads each result by the kind of the
 * item at the same place.
 */
#include "ProtocolBatch.h"

#include <string>

#include "MalformedMessage.h"
#include "MessageFields.h"
#include "Protocol.h"

namespace shopdesk::protocol {

namespace {

// The body keys of the batch itself; any other key goes with the batch as extra.
bool isBatchKey(const QString& name) {
    // A key matched here never reaches extra, whether or not fromJson reads it into a field.
    return name == key::Items || name == key::Operation || name == key::RequestId || name == key::Account;
}

}  // namespace

BatchItem BatchItem::applying(ApplyRequest request) {
    BatchItem item;
    item.kind = Kind::Apply;
    item.apply = std::move(request);
    return item;
}

BatchItem BatchItem::executing(ExecuteItem statement) {
    BatchItem item;
    item.kind = Kind::Execute;
    item.execute = std::move(statement);
    return item;
}

QJsonObject BatchItem::toJson() const {
    if (kind == Kind::Apply) {
        // The apply request's keys and the kind share one object, so on reading
        // ApplyRequest::fromJson gets the same object the kind was read from.
        QJsonObject out = apply.toJson();
        out.insert(key::Kind, op::Apply);
        return out;
    }
    QJsonObject out{{key::Kind, op::Execute}, {key::Provider, execute.provider}, {key::Sql, execute.sql}};
    if (execute.expectRows) out.insert(key::ExpectRows, *execute.expectRows);
    if (execute.rows) out.insert(key::Rows, *execute.rows);
    return out;
}

BatchItem BatchItem::fromJson(const QJsonValue& json) {
    const QJsonObject o = fields::object(json, "a batch item");
    const QString kind = fields::optionalText(o, key::Kind);
    // Any kind other than apply or execute is refused, with the kind quoted in the message.
    if (kind == op::Apply) return applying(ApplyRequest::fromJson(o));
    if (kind != op::Execute) throw MalformedMessage("unknown batch item kind: " + kind.toStdString());
    ExecuteItem e;
    e.provider = fields::optionalText(o, key::Provider);
    e.sql = fields::optionalText(o, key::Sql);
    e.expectRows = fields::optionalWhole(o, key::ExpectRows);
    // Rows that are named but are no list would run the statement without its values.
    const QJsonValue rows = o.value(key::Rows);
    if (!rows.isUndefined()) {
        if (!rows.isArray()) throw MalformedMessage("rows is a list of rows of values");
        e.rows = rows.toArray();
    }
    return executing(std::move(e));
}

QJsonObject BatchRequest::toJson() const {
    QJsonObject out = extra;
    QJsonArray list;
    for (const BatchItem& item : items) list.append(item.toJson());
    out.insert(key::Items, list);
    if (!operation.isEmpty()) out.insert(key::Operation, operation);
    if (!requestId.isEmpty()) out.insert(key::RequestId, requestId);
    return out;
}

BatchRequest BatchRequest::fromJson(const QJsonObject& json) {
    BatchRequest r;
    const QJsonArray items = fields::optionalArray(json, key::Items);
    r.items.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        try {
            r.items.append(BatchItem::fromJson(items.at(i)));
        } catch (const MalformedMessage& e) {
            // The message counts items from 1 for people, while the index passed along counts from
            // 0: a fault in the third item reads "batch item 3" and carries 2.
            throw MalformedMessage("batch item " + std::to_string(i + 1) + ": " + e.what(), i);
        }
    }
    r.operation = fields::optionalText(json, key::Operation);
    r.requestId = fields::optionalText(json, key::RequestId);
    for (auto it = json.begin(); it != json.end(); ++it)
        if (!isBatchKey(it.key())) r.extra.insert(it.key(), it.value());
    return r;
}

BatchResult BatchResult::executed(int rowsAffected) {
    BatchResult r;
    r.kind = BatchItem::Kind::Execute;
    r.rowsAffected = rowsAffected;
    return r;
}

BatchResult BatchResult::appliedAs(ApplyAnswer answer) {
    BatchResult r;
    r.kind = BatchItem::Kind::Apply;
    r.applied = std::move(answer);
    return r;
}

QJsonObject BatchResult::toJson() const {
    if (kind == BatchItem::Kind::Apply) return applied.toJson();
    // An execute result is only its count of changed rows; nothing in it marks its kind, which is
    // why reading an answer needs the request.
    return {{key::RowsAffected, rowsAffected}};
}

QJsonObject BatchAnswer::toJson() const {
    QJsonArray list;
    for (const BatchResult& r : results) list.append(r.toJson());
    return {{key::Results, list}};
}

BatchAnswer BatchAnswer::fromJson(const QJsonObject& json, const BatchRequest& sent) {
    const QJsonArray results = fields::array(json, key::Results);
    // An answer that is too short or too long is refused before any result is read, since results
    // are matched to items only by position.
    if (results.size() != sent.items.size())
        throw MalformedMessage("the batch answer holds " + std::to_string(results.size()) + " results for " +
                               std::to_string(sent.items.size()) + " items");
    BatchAnswer a;
    for (int i = 0; i < results.size(); ++i) {
        try {
            const QJsonObject o = fields::object(results.at(i), "a batch result");
            // The sent item's kind, not the result's content, decides how a result is read: an
            // apply item's result must hold an apply answer, an execute item's a whole
            // rowsAffected.
            a.results.append(sent.items.at(i).kind == BatchItem::Kind::Apply
                                 ? BatchResult::appliedAs(ApplyAnswer::fromJson(o))
                                 : BatchResult::executed(fields::whole(o, key::RowsAffected)));
        } catch (const MalformedMessage& e) {
            throw MalformedMessage("batch result " + std::to_string(i + 1) + ": " + e.what(), i);
        }
    }
    return a;
}

}  // namespace shopdesk::protocol
