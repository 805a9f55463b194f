#include "BillPickers.h"

#include "registers/TFrmSelectPrice.h"
#include "registers/TfrmSelectItem.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// The goods picker, modal, writing the chosen goods into the bill's line.
void pickGoods(const GoodsPickRequest& r) {
    TfrmSelectItem picker(r.parent);
    picker.FTargetDataSet = r.target;
    picker.strTargetFields = r.targetField;
    picker.strSourceFields = r.goodsField;
    picker.EditBH->setText(r.searchText);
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
