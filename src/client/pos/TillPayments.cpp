/*
 * Reads the register's payment methods and whether each one's account is a cash account. It also
 * picks the till's cash method, turns a sale's payments into the rows the sale call carries, and
 * reads a stored sale's payments back for a reprint. Both reads map each row with methodOf, so
 * each query must select SFKFSID, ZHID, MC and YHL.
 */
#include "TillPayments.h"

#include "TillSaleCall.h"

#include <QJsonObject>

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"

using platform::ClientDataSet;

namespace {

// Rounds by formatting to two decimals, so each row carries cents: 3.14159 becomes "3.14" and then
// 3.14.
QString amount(double v) { return QString::number(v, 'f', 2); }

// Fetches every row at once (packet records -1) through the pTmp provider on the given connection;
// callers then walk it from first to eof.
void openOn(ClientDataSet& ds, platform::ServerConnection& cn, const QString& sql) {
    ds.setProviderName(QStringLiteral("pTmp"));
    ds.setPacketRecords(-1);
    ds.setConnection(&cn);
    ds.setCommandText(sql);
    ds.open();
}

// A method counts as cash only when its account's YHL reads 0, the stored false.
TillPaymentMethod methodOf(const ClientDataSet& ds) {
    TillPaymentMethod m;
    m.id = ds.value(QStringLiteral("SFKFSID")).toInt();
    m.account = ds.value(QStringLiteral("ZHID")).toInt();
    m.name = ds.value(QStringLiteral("MC")).toString().trimmed();
    // a yes/no column: true is stored as -1
    m.cash = ds.value(QStringLiteral("YHL")).toInt() == 0;
    return m;
}

}  // namespace

QVector<TillPaymentMethod> TillPaymentMethods() { return TillPaymentMethodsOn(*Data->cn); }

QVector<TillPaymentMethod> TillPaymentMethodsOn(platform::ServerConnection& cn) {
    ClientDataSet ds;
    openOn(ds, cn,
           QStringLiteral("select S.ID as SFKFSID, S.MC, S.ZHID, Z.YHL from SFKFS S, ZH Z where S.ZHID = Z.ID "
                          "order by S.ID"));
    QVector<TillPaymentMethod> out;
    for (ds.first(); !ds.eof(); ds.next()) out.append(methodOf(ds));
    return out;
}

// Returns an index into `methods`, not a method id. With a non-cash "现金" at 0 and a cash method at
// 2, the first pass finds nothing and the second returns 2.
int TillCashMethod(const QVector<TillPaymentMethod>& methods) {
    for (int i = 0; i < methods.size(); ++i)
        if (methods[i].cash && methods[i].name == QStringLiteral("现金")) return i;
    for (int i = 0; i < methods.size(); ++i)
        if (methods[i].cash) return i;
    return -1;
}

// One object per payment, in the input's order, keyed by the sale call's names, with each amount
// passed through amount().
QJsonArray TillPaymentRows(const QVector<TillPayment>& payments) {
    namespace t = shopdesk::till;
    QJsonArray out;
    for (const TillPayment& p : payments)
        out.append(QJsonObject{{t::kPayMethod, p.method.id},
                               {t::kPayAccount, p.method.account},
                               {t::kPayKept, amount(p.kept).toDouble()},
                               {t::kPayTendered, amount(p.tendered).toDouble()},
                               {t::kPayChange, amount(p.change).toDouble()}});
    return out;
}

// Each payment's method comes through methodOf, so its name and cash flag come with it. A sale
// with no payment rows gives an empty list.
QVector<TillPayment> StoredTillPayments(qint64 saleId) {
    ClientDataSet ds;
    openOn(ds, *Data->cn,
           QStringLiteral("select F.SFKFSID, F.ZHID, F.JE, F.SSJE, F.ZL, S.MC, Z.YHL from LSKDFK F, SFKFS S, ZH Z, "
                          "F left join S on F.SFKFSID = S.ID, F left join Z on F.ZHID = Z.ID where F.ZBID = %1 "
                          "order by F.XH")
               .arg(saleId));
    QVector<TillPayment> out;
    for (ds.first(); !ds.eof(); ds.next()) {
        TillPayment p;
        p.method = methodOf(ds);
        p.kept = ds.value(QStringLiteral("JE")).toDouble();
        p.tendered = ds.value(QStringLiteral("SSJE")).toDouble();
        p.change = ds.value(QStringLiteral("ZL")).toDouble();
        out.append(p);
    }
    return out;
}
