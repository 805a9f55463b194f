#include "BillPickers.h"

GoodsPicker& BillGoodsPicker() {
    static GoodsPicker picker;
    return picker;
}

PriceEntry& BillPriceEntry() {
    static PriceEntry entry;
    return entry;
}
