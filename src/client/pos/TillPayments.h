#pragma once
// A retail sale's payments (table LSKDFK): the register's payment methods
// with their money accounts, the payments as the till's sale call sends them
// (the server stores them), and the payments read back for a
// receipt printed again. Each row keeps the amount the shop keeps (JE, net
// of change), the amount tendered (SSJE) and the change (ZL, cash only); a
// sale's rows sum to its total. A row's ID is the sale's ID * 100 + XH.

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace platform {
class ServerConnection;
}

struct TillPaymentMethod {
    int id = 0;         // SFKFS.ID
    int account = 0;    // its money account, ZH.ID
    QString name;       // SFKFS.MC
    bool cash = false;  // the account is a cash account (ZH.YHL false): only cash gives change
};

struct TillPayment {
    TillPaymentMethod method;
    double kept = 0;      // JE
    double tendered = 0;  // SSJE
    double change = 0;    // ZL
};

// The register's methods that name an account, in the order of their IDs.
QVector<TillPaymentMethod> TillPaymentMethods();
// The same read on a connection of its own (a till without the shared data module).
QVector<TillPaymentMethod> TillPaymentMethodsOn(platform::ServerConnection& cn);
// The till's cash method: the one called "现金" whose account is a cash
// account, else the first whose account is; -1 when there is none.
int TillCashMethod(const QVector<TillPaymentMethod>& methods);
// The payments as the till's sale call sends them (TillSaleCall.h), in order.
QJsonArray TillPaymentRows(const QVector<TillPayment>& payments);
// The stored payments of sale `saleId`, in their order, with their methods.
QVector<TillPayment> StoredTillPayments(qint64 saleId);
