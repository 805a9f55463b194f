#pragma once
// The till's sale call (TillSaleCall.h) turned into the writes the server
// runs for it: the server's own statements and change logs, built from what
// the till rang up, which then run as any write of the sale does (the book
// guard, the till's checks, the sale's posting).

#include "ProtocolBatch.h"

#include <QJsonObject>

namespace server {

class DbConnection;

struct TillSaleWrites {
    shopdesk::protocol::BatchRequest request;
    int takeOverItems = 0;  // the first items clear the server's unpaid copy
    qint64 id = 0;
    QString billNo;
};

// Reads the sale as stored to choose insert or update. Throws ApiError 400
// for a body that names no sale, an unknown op, or lines that are not rows.
TillSaleWrites composeTillSale(DbConnection& db, const QJsonObject& body);

}  // namespace server
