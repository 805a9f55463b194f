#include "TillUploader.h"

#include "HeldSales.h"
#include "MalformedMessage.h"
#include "Protocol.h"
#include "ProtocolOpen.h"
#include "TillLocalStore.h"
#include "TillSaleCall.h"
#include "TillSaleRequest.h"
#include "TillShiftCall.h"
#include "TillSyncCall.h"
#include "data/SqlServices.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;
using shopdesk::protocol::ErrorCode;

namespace {

// A failure after which the same sale may well be stored later: nothing was
// judged, so the round stops and the sale stays pending.
bool isPassing(const platform::ServerError& e) {
    if (e.isTransportError()) return true;
    switch (e.code()) {
    case ErrorCode::NotSignedIn:
    case ErrorCode::Throttled:
    case ErrorCode::Unavailable:
    case ErrorCode::ServerFailure:
    case ErrorCode::Cancelled:
    case ErrorCode::InUse: return true;
    default: return e.status() >= 500;
    }
}

// The digits of a date-time down to the second, however it is written.
QString secondsOf(const QJsonValue& v) {
    QString digits;
    for (const QChar c : v.toString())
        if (c.isDigit() && digits.size() < 14) digits.append(c);
    return digits;
}

// The sale's date-time as its header is sent (empty when it is not).
QString soldAtOf(const QJsonObject& body) {
    return secondsOf(body.value(shopdesk::till::kSaleRow).toObject().value(u"RQ"_s));
}

// `columns` of the sale's header as the server has it under the sale's ID
// and number while `state` (a condition on it) holds; empty otherwise.
QJsonArray headerOf(platform::ServerConnection& cn, const OfflineSale& sale, const QString& columns,
                    const QString& state) {
    const QString sql = u"select %1 from LSKDZB where ID = %2 and DJBH = %3 and %4"_s.arg(columns)
                            .arg(BillNoToNumber(sale.saleNo))
                            .arg(QuotedStr(sale.saleNo), state);
    const shopdesk::protocol::OpenAnswer a = cn.openProvider(u"pTmp"_s, sql, -1);
    if (!a.cursor.isEmpty() && !a.eof) cn.closeCursor(a.cursor);
    return a.rows.isEmpty() ? QJsonArray() : a.rows.at(0).toArray();
}

// A sale whose header the server refuses as a duplicate may be this very sale,
// stored by an upload whose answer was lost longer ago than the server keeps
// answers: the same number with the same amount and the same time to the
// second, paid, is that sale. Anything else (a copy of the store's file on
// another till would give its numbers twice; the sale held on the server by a
// hold whose answer was lost, which this payment has not reached) stays
// refused, for the manager to see.
bool storedAlready(platform::ServerConnection& cn, const OfflineSale& sale, const QJsonObject& body) {
    const QJsonArray row = headerOf(cn, sale, u"JE, RQ"_s, u"(BillType is null or trim(BillType) = '')"_s);
    if (row.isEmpty()) return false;
    const QString soldAt = soldAtOf(body);
    return std::fabs(row.at(0).toDouble() - sale.total) < 0.005 && (soldAt.isEmpty() || secondsOf(row.at(1)) == soldAt);
}

// True when the server holds a sale under this number unpaid: the till put
// it on hold, the answer was lost, and the till then sold it offline.
bool heldOnServer(platform::ServerConnection& cn, const OfflineSale& sale) {
    return !headerOf(cn, sale, u"ID"_s, u"trim(BillType) <> ''"_s).isEmpty();
}

// The upload that takes over the held copy, as a recalled sale paid on the
// till does: the server clears it in the transaction that stores the paid
// sale, under a request id of its own (the first upload's answer is the
// refusal). The header goes only while still held or taken by a till.
QJsonObject takingOver(QJsonObject body, const OfflineSale& sale) {
    body.insert(shopdesk::till::kTakeOver, shopdesk::till::kTakeHeldOrTaken);
    body.insert(shopdesk::protocol::key::RequestId, sale.requestId + u"-recall"_s);
    return body;
}

// The sale as the call takes it, under its request id; empty when what the
// outbox kept holds no sale.
QJsonObject bodyOf(const OfflineSale& sale) {
    QJsonObject body = IsTillSaleBody(sale.batch) ? sale.batch : TillSaleFromBatch(sale.batch);
    if (!body.isEmpty()) body.insert(shopdesk::protocol::key::RequestId, sale.requestId);
    return body;
}

}  // namespace

TillUploader::TillUploader(TillLocalStore& store, platform::ServerConnection& connection, QString till)
    : m_store(store), m_connection(connection), m_till(std::move(till)) {}

// The server judged the sale and stored nothing: refused, unless the refusal
// is a duplicate of this very sale, stored already. True when the round must
// stop (the check itself found no server).
bool TillUploader::refused(const OfflineSale& sale, const QJsonObject& body, ErrorCode code, QString message,
                           TillUploadRound& round) {
    bool stored = false;
    // the server finds the number taken (a duplicate key), or the sale under
    // it paid already, which no upload may write again
    if (code == ErrorCode::DuplicateKey || code == ErrorCode::RowChanged) {
        try {
            stored = storedAlready(m_connection, sale, body);
            // held there: this payment takes the held copy over
            if (!stored && code == ErrorCode::DuplicateKey && heldOnServer(m_connection, sale)) {
                try {
                    m_connection.call(QLatin1String(shopdesk::till::kSaleRoute), takingOver(body, sale));
                    stored = true;
                } catch (const platform::ServerError& e) {
                    if (isPassing(e)) throw;
                    message = e.message();
                }
            }
        } catch (const platform::ServerError& e) {
            round.interrupted = true;
            round.failure = e.message();
            return true;
        }
    }
    if (stored) {
        m_store.MarkStored(sale.seq);
        ++round.stored;
    } else {
        m_store.MarkRefused(sale.seq, message);
        ++round.refused;
    }
    return false;
}

TillUploadRound TillUploader::Run() {
    TillUploadRound round;
    for (const OfflineSale& queued : m_store.Pending()) {
        OfflineSale sale = queued;
        QJsonObject body;
        try {
            if (TillLocalStore::isTemporary(sale.saleNo)) {
                m_store.ReplaceTemporaryNumber(m_connection, sale.seq);
                m_store.Sale(sale.seq, sale);
            }
            body = bodyOf(sale);
            if (body.isEmpty()) {
                m_store.MarkRefused(sale.seq, u"本地保存的销售数据已损坏，无法上传"_s);
                ++round.refused;
                continue;
            }
            m_connection.call(QLatin1String(shopdesk::till::kSaleRoute), body);
            m_store.MarkStored(sale.seq);
            ++round.stored;
        } catch (const platform::ServerError& e) {
            if (isPassing(e)) {
                round.interrupted = true;
                round.failure = e.message();
                break;
            }
            if (refused(sale, body, e.code(), e.message(), round)) break;
        }
    }
    for (const OfflineVoid& voided : round.interrupted ? QVector<OfflineVoid>() : m_store.Voids()) {
        try {
            m_connection.call(QLatin1String(shopdesk::till::kVoidRoute), voided.body);
            m_store.VoidLogged(voided.seq);
            ++round.voidsLogged;
        } catch (const platform::ServerError& e) {
            if (isPassing(e)) {
                round.interrupted = true;
                round.failure = e.message();
                break;
            }
            // refused: kept for the next round rather than lost
        }
    }
    round.pending = m_store.PendingCount();
    try {
        round.hello = Hello(round.stored > 0);
        round.helloSent = true;
    } catch (const platform::ServerError&) {
        // the counts go with the next round
    }
    return round;
}

QJsonObject TillUploader::Hello(bool uploaded) {
    namespace t = shopdesk::till;
    return m_connection.call(QLatin1String(t::kHelloRoute), {{t::kTill, m_till},
                                                             {t::kPending, m_store.PendingCount()},
                                                             {t::kRefused, m_store.RefusedCount()},
                                                             {t::kUploaded, uploaded}});
}
