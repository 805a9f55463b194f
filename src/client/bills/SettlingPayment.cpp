/*
 * Finds whether a stored bill is still held by a payment or receipt that settles it, and words the
 * refusal shown when it is. SettlingLinesFrom builds the shared "from … where …" tail;
 * SettlingPayment prefixes it with a select of the payment's number and runs it, and
 * SettledBillMessage turns the number it returns into the message.
 */
#include "SettlingPayment.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include "BillKinds.h"

QString SettlingLinesFrom(const shopdesk::BillKind& kind, qint64 id) {
    // A null payer means this bill kind is never settled, so there is no query and the result is
    // "".
    const shopdesk::BillKind* payer = shopdesk::settlingKind(kind);
    if (!payer) return {};
    // only lines of this kind: a return may have the ID of a receipt
    return QStringLiteral(
               " from %1 M, %2 Z where M.ZBID = Z.ID and M.DDID = %3 and M.S1 = '%4' and M.FKJE <> 0 and "
               "Z.uFlag >= (select top 1 fAuditNum from CompanyInfo) ")
        .arg(QLatin1String(payer->lineTable), QLatin1String(payer->headerTable))
        .arg(id)
        .arg(QLatin1String(kind.code));
}

// The lowest payment number wins ("order by Z.DJBH" with top 1), so the message names the same
// payment each time. Without a connection the shared module's GetSqlValue answers; otherwise a
// throwaway pTmp data set runs on the bill's own connection.
QString SettlingPayment(const shopdesk::BillKind& kind, qint64 id, platform::ServerConnection* connection) {
    const QString from = SettlingLinesFrom(kind, id);
    if (from.isEmpty()) return {};
    // The tail from SettlingLinesFrom begins and ends with a space, which is what keeps "Z.DJBH
    // from" and "order by" apart here.
    const QString sql = QStringLiteral("select top 1 Z.DJBH") + from + QStringLiteral("order by Z.DJBH");
    if (!connection) return GetSqlValue(sql).toString();
    platform::ClientDataSet ds;
    ds.setConnection(connection);
    ds.setProviderName(QStringLiteral("pTmp"));
    ds.setCommandText(sql);
    ds.open();
    return ds.isEmpty() ? QString() : ds.field(0)->asString();
}

QString SettledBillMessage(const shopdesk::BillKind& kind, const QString& payment, const QString& action) {
    const shopdesk::BillKind* payer = shopdesk::settlingKind(kind);
    // A kind that is never settled still gets a message, with the generic "单据" in place of the
    // payer's name.
    const QString title = payer ? QString::fromUtf8(payer->payerName) : QStringLiteral("单据");
    return QStringLiteral("本单据已被%1 %2 结算，不能%3！请先反审%1 %2。").arg(title, payment, action);
}
