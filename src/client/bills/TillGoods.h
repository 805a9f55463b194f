#pragma once
// One goods item as the till puts it on a sale: looked up by the code the
// cashier typed or scanned, then written into a new line of the sale.

#include <QVariant>

class QString;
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
