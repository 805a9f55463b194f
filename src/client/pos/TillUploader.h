#pragma once
// Brings the sales the till made offline home: each pending sale of the
// store's outbox, in order, as its own sale call (TillSaleCall.h) under its
// own request id, so a
// sale is stored once however often a round is repeated or cut short (the
// server answers a request id it has seen with its first answer). A sale
// with a temporary number gets its real number first (stored locally before
// the upload). A transport failure, or a server that is busy or no longer
// knows the sign-in, ends the round with the rest still pending; a refusal
// (the server judged the sale and stored nothing) marks that sale refused
// with the server's message and the round goes on. Then the sales given up
// unstored while offline go to the server's log, each under its own request
// id, and leave the store once logged. After every round the
// till tells the server its counts (/v1/tillHello).

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "Protocol.h"

class TillLocalStore;
struct OfflineSale;
namespace platform {
class ServerConnection;
}

struct TillUploadRound {
    int stored = 0;            // sales the server stored in this round
    int refused = 0;           // sales refused in this round
    int pending = 0;           // still pending after it
    int voidsLogged = 0;       // voided sales the server logged in this round
    bool interrupted = false;  // ended early by a transport failure
    QString failure;           // the transport failure's message when interrupted
    bool helloSent = false;    // the server took the till's counts
    QJsonObject hello;         // the hello's answer ({"now", "ver": {...}}) when sent
};

class TillUploader {
public:
    // `till`: this workstation's till name as the server lists it.
    TillUploader(TillLocalStore& store, platform::ServerConnection& connection, QString till);

    // One round over the pending sales; never throws for a sale the server
    // refuses or a connection that fails (both are in the result). Other
    // failures (the store's file) throw.
    TillUploadRound Run();

    // Only the hello: tells the server the till is alive and its counts.
    // Throws ServerError when the server cannot be reached.
    QJsonObject Hello(bool uploaded);

private:
    // `body`: the sale's call as sent, for the take-over of a held copy.
    bool refused(const OfflineSale& sale, const QJsonObject& body, shopdesk::protocol::ErrorCode code, QString message,
                 TillUploadRound& round);

    TillLocalStore& m_store;
    platform::ServerConnection& m_connection;
    QString m_till;
};
