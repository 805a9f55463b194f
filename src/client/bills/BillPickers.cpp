/*
 * Keeps the goods picker and price entry in function-local statics, preset to the register
 * windows, which callers can replace through the returned references. The goods picker points the
 * window at the bill's lines and fields, seeds one search box from the cell's text and can narrow
 * the goods kinds before running it modally.
 */
#include "BillPickers.h"

#include "registers/TFrmSelectPrice.h"
#include "registers/TfrmSelectItem.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace {

// The goods picker, modal, writing the chosen goods into the bill's line.
void pickGoods(const GoodsPickRequest& r) {
    TfrmSelectItem picker(r.parent);
    picker.FTargetDataSet = r.target;
    picker.strTargetFields = r.targetField;
    picker.strSourceFields = r.goodsField;
    // Letters alone are a mnemonic (pinyin initials), anything else a code.
    const QString typed = r.searchText.trimmed();
    // Blank text counts as a code: "abc" goes to EditS1, while "A01" and "" go to EditBH.
    const bool letters = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
    (letters ? picker.EditS1 : picker.EditBH)->setText(typed);
    // AsDesigned leaves both check boxes as the picker window set them.
    if (r.kinds == GoodsKinds::ProductsOnly) {
        picker.IsProduct->setChecked(true);
        picker.IsMaterial->setChecked(false);
    } else if (r.kinds == GoodsKinds::MaterialsOnly) {
        picker.IsMaterial->setChecked(true);
        picker.IsProduct->setChecked(false);
    }
    picker.exec();
}

void enterPrice(const PriceEntryRequest& r) {
    TFrmSelectPrice entry(r.parent);
    entry.FItemBH = r.goodsCode;
    entry.FPrice = r.priceText;
    // The handler is copied into the callback, which drops the first argument and passes only the
    // price on; an empty handler ignores the choice.
    const auto hand = r.SetPriceText;
    entry.FOnSelect = [hand](const QString&, const QString& price) {
        if (hand) hand(price);
    };
    entry.exec();
}

}  // namespace

GoodsPicker& BillGoodsPicker() {
    static GoodsPicker picker = pickGoods;
    return picker;
}

PriceEntry& BillPriceEntry() {
    static PriceEntry entry = enterPrice;
    return entry;
}
