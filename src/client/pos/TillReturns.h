#pragma once
// A paid sale as a return at the till sees it: its lines with what is left
// to return (sold minus the paid returns of each line, which name it by
// LSKD.SRCNO/SRCSEQ), and the lines of the return written from them. A
// return is a retail sale of its own: its header names the sale (SrcBillNo),
// its lines take the goods back at the price and discount they were sold at.

#include "TillPayments.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace platform {
class ClientDataSet;
class ServerConnection;
}  // namespace platform

struct ReturnableLine {
    int seq = 0;  // the sold line's HH
    QVariant goods, code, name, size, unit;
    double sold = 0, returned = 0, price = 0, discount = 1;

    double Left() const { return sold - returned > 1e-9 ? sold - returned : 0; }
};

struct ReturnableSale {
    qint64 id = 0;
    QString billNo;
    QVariant member, memberName;
    QVector<ReturnableLine> lines;
};

// Reads the paid sale numbered `billNo` (the receipt's code; blanks around it
// and the letters' case do not matter). Empty when it can be returned, else
// what the cashier is told: no such sale, a sale on hold, a return, nothing
// left to return.
QString ReadReturnableSale(platform::ServerConnection& connection, const QString& billNo, ReturnableSale& sale);

// The amount `quantity` of `line` refunds, in cents as the till rounds it.
double ReturnAmount(const ReturnableLine& line, double quantity);

// Fills the line being inserted into `lines` with `quantity` of `line` of
// sale `srcNo` coming back.
void FillReturnLine(platform::ClientDataSet& lines, const QString& srcNo, const ReturnableLine& line, double quantity);

// The refund `refund` (negative) as the return's payment rows: all in cash,
// or by the sale's payments `paid` in proportion to what each kept, to the
// cent (the last takes what is left); in cash where the sale kept nothing.
// Empty when it must be paid in cash and there is no cash method (`cash`
// null).
QVector<TillPayment> RefundPayments(double refund, const QVector<TillPayment>& paid, const TillPaymentMethod* cash,
                                    bool inCash);
