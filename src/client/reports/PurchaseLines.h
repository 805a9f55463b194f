#pragma once
// The purchase lines both purchase reports read: fully audited receipts
// (positive) and returns (negative quantity SL1) of the period, filtered by
// vendor (alias K) and goods (alias H).

#include <QString>

QString PurchaseLinesSql(const QString& auditCondition, const QString& a, const QString& b, const QString& filter);
