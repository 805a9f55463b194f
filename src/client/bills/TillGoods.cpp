/*
 * Looks up one goods item for the till and writes it into a sale line. FindTillGoods runs the
 * till's goods query for the typed code and copies the first row into a TillGoods. FillTillLine
 * then writes those values, with the quantity, into the line the caller has already inserted.
 */
#include "TillGoods.h"

#include "TillStatements.h"
#include "dataset/ClientDataSet.h"

#include <QString>

using platform::ClientDataSet;

bool FindTillGoods(ClientDataSet& goods, const QString& code, TillGoods& found) {
    // The set is closed before its command text changes, so the new query runs even when it was
    // left open.
    goods.close();
    goods.setCommandText(TillGoodsSql(code));
    goods.open();
    const bool any = !goods.isEmpty();
    if (any) {
        // Only the current (first) row is read when several match.
        found.id = goods.value(QStringLiteral("ID"));
        found.code = goods.value(QStringLiteral("BH"));
        found.name = goods.value(QStringLiteral("PM"));
        found.size = goods.value(QStringLiteral("GG"));
        found.unit = goods.value(QStringLiteral("DW"));
        found.price = goods.value(QStringLiteral("JQJ"));
    }
    // Closed on both paths, found or not.
    goods.close();
    return any;
}

// Writes into the current record of `lines`, so the caller must have it in insert or edit state.
// The goods' JQJ becomes the line price DJ.
void FillTillLine(ClientDataSet& lines, const TillGoods& goods, double quantity) {
    lines.setValue(QStringLiteral("HPID"), goods.id);
    lines.setValue(QStringLiteral("aBH"), goods.code);
    lines.setValue(QStringLiteral("aPM"), goods.name);
    lines.setValue(QStringLiteral("aGG"), goods.size);
    lines.setValue(QStringLiteral("aDW"), goods.unit);
    lines.setValue(QStringLiteral("DJ"), goods.price);
    lines.setValue(QStringLiteral("SL"), quantity);
}
