#pragma once
// Stock ledger totals: opening, received, issued and closing quantity and
// amount per goods item over the user's warehouses. Over every warehouse a
// transfer between two of them is neither received nor issued (`Scope::All`:
// its rows leave the received and issued columns; the balances are the same).

#include "reports/TFrmRptModal.h"

class TFrmRPTCkkcHz : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRPTCkkcHz(QWidget* parent = nullptr);
    FilterCombo *CombStock, *CombItemType, *CombItem;
    void btnFindClick() override;
    // The report SQL for the dates (yyyy-mm-dd), warehouse scope and filter,
    // summed in one grouped pass (every row at once: print and export).
    enum class Scope { Some, All };
    static QString BuildSql(const QString& a, const QString& b, const QString& warehouses, const QString& filter,
                            Scope scope = Scope::Some);
    // The same rows, the goods walked in name order with each item's sums
    // looked up by its ID: the first rows come without summing the rest.
    // `stockFilter` narrows the warehouses (alias C), `goodsFilter` the goods (alias A).
    static QString BuildWalkSql(const QString& a, const QString& b, const QString& warehouses,
                                const QString& stockFilter, const QString& goodsFilter, Scope scope = Scope::Some);
    // The amounts of the report's rows, one row per goods item without
    // names or sort: their sums are the report's footer.
    static QString BuildSumSql(const QString& a, const QString& b, const QString& warehouses,
                               const QString& stockFilter, const QString& goodsFilter, Scope scope = Scope::Some);
};
