#pragma once
// What several bills do with their lines: read the goods of a typed code,
// derive the tax rate from the invoice type, set one field on every line.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace platform {
class ClientDataSet;
}

// The goods register's row of what was typed into a goods code cell (every
// column of HP by name): the goods of that code, else of that bar code, else
// the one goods of that mnemonic code; an empty map when none (or several
// goods share the mnemonic).
QVariantMap GoodsOfCode(const QString& code);

// Invoice types of the trade bills, in the order of their codes 1, 2, 3.
QStringList InvoiceTypes();
// Tax rate in per cent of an invoice type: "收据" 0, "普通发票" 3,
// "增值税发票" 17; 0 for any other text.
double InvoiceTaxRate(const QString& invoiceType);

// Sets `field` of every line to `value`, keeping the current line; a line
// being entered is posted first (one without goods yet is started afresh
// after the walk).
void SetOnEveryLine(platform::ClientDataSet& lines, const QString& field, const QVariant& value);

// Runs `change` on every line in edit state and posts it, keeping the
// current line; the same rules for a line being entered.
void ForEveryLine(platform::ClientDataSet& lines, const std::function<void(platform::ClientDataSet&)>& change);

// The lines of a bill with the goods' code, name, unit and size/model (GG).
QString LinesQuery(const QString& lineTable, qint64 headerId);
