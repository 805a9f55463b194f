/*
 * Finds goods for a till sale, either through a ClientDataSet query or through a lookup the caller
 * supplies, copies them onto a sale line, and turns a scale's bar code into goods, quantity and
 * price. FindScaleGoods first reads the code with ReadScaleBarcode, then looks up the goods, then
 * takes the quantity from the weight or from the printed amount.
 */
#include "TillGoods.h"

#include "ScaleBarcode.h"
#include "TillStatements.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"

#include <QString>

#include <cmath>

using platform::ClientDataSet;

// The data set is closed before the new command text so that the open runs the new statement. On
// no match, `found` is left exactly as the caller passed it.
bool FindTillGoods(ClientDataSet& goods, const QString& code, TillGoods& found) {
    goods.close();
    goods.setCommandText(TillGoodsSql(code));
    goods.open();
    const bool any = !goods.isEmpty();
    if (any) {
        found.id = goods.value(QStringLiteral("ID"));
        found.code = goods.value(QStringLiteral("BH"));
        found.name = goods.value(QStringLiteral("PM"));
        found.size = goods.value(QStringLiteral("GG"));
        found.unit = goods.value(QStringLiteral("DW"));
        found.price = goods.value(QStringLiteral("JQJ"));
    }
    goods.close();
    return any;
}

// Writes into the record `lines` is positioned on. The item's fields go to their own columns and
// the quantity goes to SL.
void FillTillLine(ClientDataSet& lines, const TillGoods& goods, double quantity) {
    lines.setValue(QStringLiteral("HPID"), goods.id);
    lines.setValue(QStringLiteral("aBH"), goods.code);
    lines.setValue(QStringLiteral("aPM"), goods.name);
    lines.setValue(QStringLiteral("aGG"), goods.size);
    lines.setValue(QStringLiteral("aDW"), goods.unit);
    lines.setValue(QStringLiteral("DJ"), goods.price);
    lines.setValue(QStringLiteral("SL"), quantity);
}

ScaleGoodsKind FindScaleGoods(ClientDataSet& goods, const QString& code, const ScaleBarcodeLayout& layout,
                              TillGoods& found, double& quantity) {
    // Wraps the data set in a lookup so that both overloads share one body.
    return FindScaleGoods([&goods](const QString& c, TillGoods& g) { return FindTillGoods(goods, c, g); }, code, layout,
                          found, quantity);
}

ScaleGoodsKind FindScaleGoods(const TillGoodsLookup& find, const QString& code, const ScaleBarcodeLayout& layout,
                              TillGoods& found, double& quantity) {
    ScaleBarcode read;
    const ScaleCodeKind kind = ReadScaleBarcode(code, layout, read);
    if (kind == ScaleCodeKind::NotScale) return ScaleGoodsKind::NotScale;
    if (kind == ScaleCodeKind::BadCheckDigit) return ScaleGoodsKind::BadCheckDigit;
    // A zero or negative value is turned down before any lookup is made.
    if (read.value <= 0) return ScaleGoodsKind::ZeroValue;
    QString bare = read.goodsCode;
    while (bare.size() > 1 && bare.startsWith(QLatin1Char('0'))) bare.remove(0, 1);
    if (!find(read.goodsCode, found) && (bare == read.goodsCode || !find(bare, found))) return ScaleGoodsKind::NoGoods;
    if (layout.value == ScaleBarcodeLayout::Value::Weight) {
        quantity = read.value;
        return ScaleGoodsKind::Found;
    }
    // A missing price counts as 0, so the goods are sold once at the printed amount.
    const double price = found.price.isNull() ? 0 : found.price.toDouble();
    if (price <= 0) {
        quantity = 1;
        found.price = read.value;
        return ScaleGoodsKind::Found;
    }
    // For 12.34 printed and a price of 25: 12.34 / 25 = 0.4936, which rounds to 0.494 at three
    // places. The floor of 0.001 keeps a tiny amount from rounding to nothing. Because 0.494 × 25
    // = 12.35 is not 12.34, the line's price becomes 12.34 / 0.494.
    quantity = qMax(0.001, std::round(read.value / price * 1000) / 1000);
    if (RoundCents(quantity * price) != RoundCents(read.value)) found.price = read.value / quantity;
    return ScaleGoodsKind::Found;
}
