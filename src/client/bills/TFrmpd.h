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

    bool IsStockTake() const;
    // The book quantity of every line, from the ledger of the header's
    // warehouse up to its date.
    void ReadBookQuantities();

protected:
    void FillLine(const QVariantMap& goods) override;
    // A stock take counts each goods item on one line: its difference to the
    // book is posted once. A second line of the same goods is refused.
    void MxBeforeApplyUpdates() override;

private:
    double bookQuantity(qint64 goodsId) const;
};
