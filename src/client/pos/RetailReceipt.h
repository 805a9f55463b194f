#pragma once
// The customer's receipt of a paid retail sale: shop, number, time, cashier,
// the lines, the total, each payment with what was tendered by its method,
// and the change. Printed through the print layer (preview, or a PDF file).

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace platform {
class ClientDataSet;
class SimpleTable;
}  // namespace platform

class RetailReceipt {
public:
    struct Line {
        QString code, name;
        double quantity = 0, price = 0, discount = 1, amount = 0;
    };

    QString shop;
    QString billNo;
    QString offlineNo;  // the till's temporary number the sale was sold under offline, replaced on upload
    QString dateTime;
    QString cashier;
    struct Payment {
        QString method;
        double tendered = 0;  // what the method paid of the sale (the change given back left out)
    };

    QVector<Line> lines;
    QVector<Payment> payments;  // none: the amount received shown as cash
    double total = 0;
    double received = 0;
    double change = 0;
    bool reprint = false;  // printed again: marked "重印"
    QString returnOf;      // a return's sale: the receipt is a "退货单" naming it

    // The sale on screen (header row and every line); the amounts are added
    // by the caller.
    static RetailReceipt FromSale(const platform::ClientDataSet& header, platform::ClientDataSet& lines);

    // The receipt as kept with a sale made offline, and read back from it.
    QJsonObject ToJson() const;
    static RetailReceipt FromJson(const QJsonObject& json);

    // "销售小票"
    static QString Caption();
    // The caption, or "退货单" for a return.
    QString Kind() const;
    // The caption with the shop before it and the reprint mark after it.
    QString Title() const;
    // The receipt as the printer draws it: a row per line, then the totals.
    platform::SimpleTable Table() const;
    // Print preview through the dialog service; false when nothing was shown.
    bool Preview() const;
    // Writes the receipt as a PDF file; the number of pages (0 on failure).
    int PrintToPdf(const QString& path) const;
};
