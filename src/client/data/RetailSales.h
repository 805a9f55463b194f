#pragma once
// A retail sale counts (stock ledger, reports, list totals) once it is paid:
// a sale on hold carries BillType "1", one taken to a till and not yet paid
// "2" (bills/HeldSales.h); a paid one has none.

#include <QString>

// The condition "the sale of header alias `alias` (of LSKDZB) is paid", in
// parentheses, for a WHERE clause of the Jet dialect.
inline QString PaidRetailSale(const QString& alias) {
    return QStringLiteral("(%1.BillType is null or %1.BillType = '')").arg(alias);
}

// A money expression rounded to cents, halves away from zero, as the till
// rounds a line (RoundCents), for a SELECT list of the Jet dialect (whose
// round() rounds halves to even).
inline QString CentsSql(const QString& amount) {
    return QStringLiteral("(iif((%1) < 0, -1, 1) * int(abs(%1) * 100 + 0.500001) / 100)").arg(amount);
}

// A retail line's amount as the customer paid it: quantity x price x
// discount, in cents (line alias `line`).
inline QString RetailLineAmountSql(const QString& line) {
    return CentsSql(QStringLiteral("%1.DJ*%1.SL*nz(%1.NSL,1)").arg(line));
}

// A retail line's unit cost: the stock's cost its posting recorded (CBDJ),
// so that a later purchase price changes no past profit; a line posted before
// costs were recorded falls back to the goods' purchase price (alias `goods`).
inline QString RetailLineCostSql(const QString& line, const QString& goods) {
    return QStringLiteral("iif(isnull(%1.CBDJ), %2.JJ, %1.CBDJ)").arg(line, goods);
}

// The condition "the retail line of alias `line` returns goods of an earlier
// sale": a negative quantity naming the sold line (SRCNO, SRCSEQ).
inline QString RetailReturnLine(const QString& line) {
    return QStringLiteral("(%1.SL < 0 and %1.SRCNO <> '')").arg(line);
}

// Its opposite, for lines that are sold (or refunded without a sale named).
inline QString RetailSoldLine(const QString& line) {
    return QStringLiteral("(%1.SL is null or %1.SL >= 0 or %1.SRCNO is null or %1.SRCNO = '')").arg(line);
}
