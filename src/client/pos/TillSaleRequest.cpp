/*
 * Builds the JSON body of the till's sale call and sends it. The body comes either from the header
 * and line data sets on screen, or from a batch an older till kept in its outbox. TillSaleRows
 * takes the header change whose ID matches the current row and every line change. SendTillSale
 * adds the operation, the payments, the new, take-over and version markers and the request id,
 * then calls the sale route. It merges both change logs only after that call returns.
 * TillSaleFromBatch reads a batch's change values and parses its payment insert statements into
 * the same shape.
 */
#include "TillSaleRequest.h"

#include "Protocol.h"
#include "ProtocolApply.h"
#include "TillSaleCall.h"
#include "TillSyncCall.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
namespace t = shopdesk::till;
namespace key = shopdesk::protocol::key;

QJsonObject TillSaleRows(const platform::ClientDataSet& header, const platform::ClientDataSet& lines) {
    // The ID is made a double JSON value so it compares equal to the numeric ID in the change
    // values.
    const QJsonValue id = header.fieldByName(u"ID"_s)->value().toDouble();
    QJsonObject sale;
    for (const shopdesk::protocol::Change& row : header.rewriteRequest().changes)
        if (row.values.value(u"ID"_s) == id) sale = row.values;
    QJsonArray rows;
    for (const shopdesk::protocol::Change& row : lines.rewriteRequest().changes) rows.append(row.values);
    return QJsonObject{{t::kSaleRow, sale}, {t::kLines, rows}};
}

// A batch has no kOp key; both bodies built here always insert one.
bool IsTillSaleBody(const QJsonObject& kept) { return kept.contains(t::kOp); }

QJsonObject TillSaleFromBatch(const QJsonObject& kept) {
    // The pattern matches a whole statement inserting the eight LSKDFK columns in this order. Case
    // and whitespace do not matter, and the values list up to the first ')' is captured.
    static const QRegularExpression payment(
        u"^\\s*insert\\s+into\\s+LSKDFK\\s*\\(\\s*ID\\s*,\\s*ZBID\\s*,\\s*XH\\s*,\\s*SFKFSID\\s*,\\s*ZHID\\s*,\\s*"
        u"JE\\s*,"
        "\\s*SSJE\\s*,\\s*ZL\\s*\\)\\s*values\\s*\\(([^)]*)\\)\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption);
    QJsonObject sale;
    QJsonArray lines, payments;
    for (const QJsonValue& v : kept.value(key::Items).toArray()) {
        const QJsonObject item = v.toObject();
        for (const QJsonValue& c : item.value(key::Changes).toArray()) {
            const QJsonObject values = c.toObject().value(key::Values).toObject();
            // Line rows are recognised first, so a row carrying ZBID or HPID is a line even if it
            // also has DJBH.
            if (values.contains(u"ZBID"_s) || values.contains(u"HPID"_s))
                lines.append(values);
            else if (values.contains(u"DJBH"_s) && values.contains(u"ID"_s))
                sale = values;
        }
        const QRegularExpressionMatch m = payment.match(item.value(key::Sql).toString());
        if (!m.hasMatch()) continue;
        const QStringList parts = m.captured(1).split(u',');
        // The values are split on commas, so a statement whose values do not give exactly eight
        // parts is skipped. Parts 0 to 2 (ID, ZBID, XH) are dropped; parts 3 to 7 become method,
        // account, kept, tendered and change.
        if (parts.size() != 8) continue;
        auto number = [&](int i) { return parts.at(i).trimmed().toDouble(); };
        payments.append(QJsonObject{{t::kPayMethod, number(3)},
                                    {t::kPayAccount, number(4)},
                                    {t::kPayKept, number(5)},
                                    {t::kPayTendered, number(6)},
                                    {t::kPayChange, number(7)}});
    }
    // Both the header and at least one line are required. A batch without payments still gives a
    // body.
    if (sale.isEmpty() || lines.isEmpty()) return {};
    QJsonObject body = kept;
    // Only the batch's items and operation go. The other kept keys stay in the body.
    for (const QLatin1StringView gone : {key::Items, key::Operation}) body.remove(gone);
    body.insert(t::kOp, t::kOpPay);
    // A batch sale is always sent as new.
    body.insert(t::kNew, true);
    body.insert(t::kSaleRow, sale);
    body.insert(t::kLines, lines);
    body.insert(t::kPayments, payments);
    return body;
}

void SendTillSale(platform::ServerConnection& connection, platform::ClientDataSet& header,
                  platform::ClientDataSet& lines, const TillSaleSend& send) {
    lines.checkBrowseMode();
    header.checkBrowseMode();
    // Whether the sale is new is read before the call and before the change logs are merged.
    const bool isNew = header.updateStatus() == platform::UpdateStatus::Inserted;
    QJsonObject body = send.extra;
    const QJsonObject rows = TillSaleRows(header, lines);
    // The rows overwrite any key of the same name in extra.
    for (auto it = rows.begin(); it != rows.end(); ++it) body.insert(it.key(), it.value());
    body.insert(t::kOp, send.pay ? t::kOpPay : t::kOpHold);
    if (send.pay) body.insert(t::kPayments, send.payments);
    if (isNew) body.insert(t::kNew, true);
    if (isNew && !send.takeOver.isEmpty()) body.insert(t::kTakeOver, send.takeOver);
    // a stored sale as this till read it
    if (platform::Field* version = header.findField(u"uVersion"_s); !isNew && version && !version->oldValue().isNull())
        body.insert(t::kVersion, version->oldValue().toInt());
    if (!send.requestId.isEmpty()) body.insert(key::RequestId, send.requestId);
    // If the call throws, the merges below are skipped, so both change logs still hold the changes
    // and the same sale can be sent again.
    connection.call(QLatin1String(t::kSaleRoute), body);
    lines.mergeChangeLog();
    header.mergeChangeLog();
}
