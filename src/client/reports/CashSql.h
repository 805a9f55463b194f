#pragma once
// The rows every cash report reads.
//
// CashMovementSql: every money movement of one account (0: of every account)
// with its money in (JEA) and money out (JEB): the cash part of purchase and
// sales bills, payments, receipts, expenses, other income, each transfer
// twice (out of one account, into the other), and the till's payments of
// paid retail sales (LSKDFK, on the sale's day). Columns LX, ZHID, SFKFSID, RQ,
// ID, DJBH, JEA, JEB, JYJE; LX and ID open the bill (OpenBillByType).
//
// IncomeExpenseSql: the lines of the expense and other-income bills of one
// category (0: of every category). Columns LX, RQ, ZBID, DJBH, SRZCLBID, JEA
// (expense), JEB (income).
//
// Bills count when fully audited: uFlag equals the account set's number of
// audit levels. Transfers carry no audit state and always count.

#include <QDate>
#include <QString>
#include <optional>

// Movements dated from `from` to `to` (both inclusive), or up to `to` without `from`.
QString CashMovementSql(qint64 accountId, const std::optional<QDate>& from, const QDate& to, int auditNum);

QString IncomeExpenseSql(qint64 categoryId, const QDate& from, const QDate& to, int auditNum);
