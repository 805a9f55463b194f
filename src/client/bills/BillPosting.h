#pragma once
// The stock ledger statements of the retail sale, which posts every save
// (the server derives what an audit posts). A kind is known by its header
// table.

#include <QString>
#include <QStringList>

// True for the bills that post when they are saved (the retail sale): every
// save replaces the bill's ledger rows, so each line of a paid sale is in the
// ledger once however often it was held, recalled and saved before.
bool PostsStockOnSave(const QString& headerTable);

// The statements a save of such a bill runs in its batch after lines and
// header: the bill's old ledger rows out, one row per line in once the sale
// is paid (a held sale has none; empty for every other bill). The lines of a
// return (RetailSales.h) come back in (Flag +1) at the cost their sale
// recorded.
// `headerId`, where known, names the sale's lines by their header's key (the
// server judges a retail sale's writes by the sale they name).
QStringList SavePostingStatements(const QString& headerTable, const QString& billNo, qint64 headerId = 0);
