#include "TillUploader.h"

#include "MalformedMessage.h"
#include "Protocol.h"
#include "ProtocolBatch.h"
#include "ProtocolOpen.h"
#include "TillLocalStore.h"
#include "data/SqlServices.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;
using shopdesk::protocol::ErrorCode;

namespace {

const QString kHelloRoute = u"/v1/tillHello"_s;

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

// A sale whose header the server refuses as a duplicate may be this very sale,
// stored by an upload whose answer was lost longer ago than the server keeps
// answers: the same number with the same amount is that sale.
bool storedAlready(platform::ServerConnection& cn, const OfflineSale& sale) {
    const QString sql = u"select JE from LSKDZB where ID = %1 and DJBH = %2"_s.arg(BillNoToNumber(sale.saleNo))
                            .arg(QuotedStr(sale.saleNo));
    const shopdesk::protocol::OpenAnswer a = cn.openProvider(u"pTmp"_s, sql, -1);
    if (!a.cursor.isEmpty() && !a.eof) cn.closeCursor(a.cursor);
    if (a.rows.isEmpty()) return false;
    const double je = a.rows.at(0).toArray().at(0).toDouble();
    return std::fabs(je - sale.total) < 0.005;
}

}  // namespace

TillUploader::TillUploader(TillLocalStore& store, platform::ServerConnection& connection, QString till)
    : m_store(store), m_connection(connection), m_till(std::move(till)) {}

TillUploadRound TillUploader::Run() {
    TillUploadRound round;
    for (const OfflineSale& queued : m_store.Pending()) {
        OfflineSale sale = queued;
        try {
            if (TillLocalStore::isTemporary(sale.saleNo)) {
                m_store.ReplaceTemporaryNumber(m_connection, sale.seq);
                m_store.Sale(sale.seq, sale);
            }
            shopdesk::protocol::BatchRequest request;
            try {
                request = shopdesk::protocol::BatchRequest::fromJson(sale.batch);
            } catch (const shopdesk::protocol::MalformedMessage&) {
                m_store.MarkRefused(sale.seq, u"本地保存的销售数据已损坏，无法上传"_s);
                ++round.refused;
                continue;
            }
            request.requestId = sale.requestId;
            const shopdesk::protocol::BatchAnswer answer = m_connection.batch(request);
            // a change log the server refused in part stored nothing
            bool rolledBack = false;
            for (const shopdesk::protocol::BatchResult& r : answer.results)
                if (r.kind == shopdesk::protocol::BatchItem::Kind::Apply && r.applied.rolledBack) rolledBack = true;
            if (rolledBack) {
                m_store.MarkRefused(sale.seq, u"服务器没有保存这张销售单"_s);
                ++round.refused;
                continue;
            }
            m_store.MarkStored(sale.seq);
            ++round.stored;
        } catch (const platform::ServerError& e) {
            if (isPassing(e)) {
                round.interrupted = true;
                round.failure = e.message();
                break;
            }
            bool stored = false;
            if (e.code() == ErrorCode::DuplicateKey) {
                try {
                    stored = storedAlready(m_connection, sale);
                } catch (const platform::ServerError& again) {
                    round.interrupted = true;
                    round.failure = again.message();
                    break;
                }
            }
            if (stored) {
                m_store.MarkStored(sale.seq);
                ++round.stored;
            } else {
                m_store.MarkRefused(sale.seq, e.message());
                ++round.refused;
            }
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
    return m_connection.call(kHelloRoute, {{u"till"_s, m_till},
                                           {u"pending"_s, m_store.PendingCount()},
                                           {u"refused"_s, m_store.RefusedCount()},
                                           {u"uploaded"_s, uploaded}});
}
