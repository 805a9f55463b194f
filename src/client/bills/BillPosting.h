#pragma once
// The stock ledger statements of a bill: what its final audit (or, for the
// retail sale, every save) writes into Inv_ItemList and what un-auditing
// removes, by its kind's ledger rule (BillKinds.h). A kind is known by its
// header table; two kinds share the prefix "XS": the sale posts, the sales
// receipt is a money bill and posts nothing.

#include <QString>
#include <QStringList>

struct PostingInput {
    QString headerTable;  // "CGSHZB", "KCPDZB" ...
    QString billNo;       // DJBH
    QString billKind;     // the kind the stock bill keeps: "KCPD" (stock take) or "KCTZ" (adjustment)
    QString dbType;       // the transfer's kind
};

// True for the bills whose final audit writes ledger rows.
bool PostsStockOnAudit(const QString& headerTable);

// The statements of the final audit: the bill's rows out of the ledger, then
// one row per line in (empty for money bills and for the retail sale, which
// posts when it is saved). A stock take posts the counted minus the book
// quantity (F1) and skips lines without a difference.
QStringList PostingStatements(const PostingInput& input);

// The statement that takes a bill's rows out of the ledger.
QString UnpostingStatement(const QString& billNo);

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
