#pragma once
// Where the bill grid's goods-code and price cells reach the goods picker and
// the price entry window: the registers' windows unless something else is
// installed (a test double, a till's own picker).

#include <QString>
#include <functional>

class QWidget;

namespace platform {
class ClientDataSet;
}

// Which goods the picker offers first.
enum class GoodsKinds { AsDesigned, ProductsOnly, MaterialsOnly };

struct GoodsPickRequest {
    QWidget* parent = nullptr;
    platform::ClientDataSet* target = nullptr;  // the bill's lines
    QString targetField = QStringLiteral("aBH");
    QString goodsField = QStringLiteral("BH");
    QString searchText;  // the cell's text
    GoodsKinds kinds = GoodsKinds::AsDesigned;
};

struct PriceEntryRequest {
    QWidget* parent = nullptr;
    QString goodsCode;
    QString priceText;
    std::function<void(const QString&)> SetPriceText;  // hands the chosen price back
};

using GoodsPicker = std::function<void(const GoodsPickRequest&)>;
using PriceEntry = std::function<void(const PriceEntryRequest&)>;

// The installed windows.
GoodsPicker& BillGoodsPicker();
PriceEntry& BillPriceEntry();
