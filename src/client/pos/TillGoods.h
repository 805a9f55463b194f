#pragma once
// One goods item as the till puts it on a sale: looked up by the code the
// cashier typed or scanned, then written into a new line of the sale.

#include <QVariant>

#include <functional>

class QString;
struct ScaleBarcodeLayout;
namespace platform {
class ClientDataSet;
}

struct TillGoods {
    QVariant id, code, name, size, unit, price;
};

// Opens `goods` on the item whose code, or else bar code, is `code` and
// reads it; false when there is none. `goods` is closed afterwards.
bool FindTillGoods(platform::ClientDataSet& goods, const QString& code, TillGoods& found);

// Fills the line being inserted into `lines` with the item and the quantity.
void FillTillLine(platform::ClientDataSet& lines, const TillGoods& goods, double quantity);

enum class ScaleGoodsKind { NotScale, BadCheckDigit, ZeroValue, NoGoods, Found };

// A scale's bar code (ScaleBarcode.h): the goods of its code (as printed, or
// without its leading zeros) and the quantity of the line, the weight, or
// for a printed price the amount divided by the goods' price to the gram;
// the line's price then makes its amount the one printed. Goods without a
// price are sold once at the amount printed.
ScaleGoodsKind FindScaleGoods(platform::ClientDataSet& goods, const QString& code, const ScaleBarcodeLayout& layout,
                              TillGoods& found, double& quantity);
// The same with the goods looked up by `find` (by code, as FindTillGoods):
// offline the till's own store.
using TillGoodsLookup = std::function<bool(const QString& code, TillGoods& found)>;
ScaleGoodsKind FindScaleGoods(const TillGoodsLookup& find, const QString& code, const ScaleBarcodeLayout& layout,
                              TillGoods& found, double& quantity);
