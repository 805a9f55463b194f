#pragma once
// The stock bill ("盘盈盘亏调整单") in two kinds: the stock take ("KCPD",
// "盘点单"), whose lines show the book quantity beside the counted one and
// post the difference, and the stock adjustment ("KCTZ", "库存调整单"),
// which posts its quantities.

#include "TfrmStockBill.h"

class TFrmpd : public TfrmStockBill {
    Q_OBJECT
public:
    explicit TFrmpd(QWidget* parent = nullptr);
    void SetBillKind(const QString& kind) override;
    void sZbDataChange(platform::Field* field) override;
    void sMxDataChange(platform::Field* field) override;

    bool IsStockTake() const;
    // The book quantity of every line, from the ledger of the header's
    // warehouse up to its date.
    void ReadBookQuantities();
    // 载入库存: every goods item with stock in the header's warehouse up to
    // its date that no line counts yet gets a line of its own with its book
    // quantity and the counted quantity empty, to be filled in.
    void LoadStock();

    QAction* aLoadStock;

protected:
    void FillLine(const QVariantMap& goods) override;
    // A count not entered stays empty (not 0, which would be a count).
    void MxBeforePost(platform::ClientDataSet& dataSet) override;
    // A stock take counts each goods item on one line: its difference to the
    // book is posted once. A second line of the same goods is refused, and so
    // is a line whose count was never entered (it would post the whole book
    // quantity as a shortage).
    void MxBeforeApplyUpdates() override;

private:
    double bookQuantity(qint64 goodsId) const;
    bool m_loadingStock = false;  // lines made by LoadStock: their goods are known
};
