#pragma once
// The body of the till's sale call (TillSaleCall.h) from the sale on screen,
// and from a payment an older till kept in its outbox as a batch of change
// logs and statements.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace platform {
class ClientDataSet;
class ServerConnection;
}  // namespace platform

// {"sale": the header row's stored columns, "lines": each line's}; the
// header is the data set's current row.
QJsonObject TillSaleRows(const platform::ClientDataSet& header, const platform::ClientDataSet& lines);

// True when `kept` is the call's own body (an outbox row written since the
// till sends its sales so).
bool IsTillSaleBody(const QJsonObject& kept);

// The payment an older till kept as a batch, as the call takes it: the
// header and lines its change logs insert, the payments its statements
// insert, the keys judged with it (approvals, removed lines, "offline").
// Anything it wrote besides (the ledger rows an older till derived itself)
// is the server's now and goes. Empty when the batch holds no sale.
QJsonObject TillSaleFromBatch(const QJsonObject& kept);

// What a sale's call carries beside its rows.
struct TillSaleSend {
    bool pay = false;     // paid with `payments`, else held
    QJsonArray payments;  // TillPaymentRows
    QString takeOver;     // "held" / "heldOrTaken": the server's unpaid copy goes first; empty: none
    QJsonObject extra;    // the approvals and removed lines judged with it
    QString requestId;    // kept while the answer is outstanding; empty: a fresh one
};

// Sends the sale on the two data sets (numbered, its lines checked) to the
// server, which writes it; on success both change logs are merged. A sale
// the header holds as inserted goes as new, any other as the stored unpaid
// sale at the version read. Throws ServerError as the call failed.
void SendTillSale(platform::ServerConnection& connection, platform::ClientDataSet& header,
                  platform::ClientDataSet& lines, const TillSaleSend& send);
