#pragma once
// Stock ledger totals: opening, received, issued and closing quantity and
// amount per goods item over the user's warehouses.

#include "reports/TFrmRptModal.h"

class TFrmRPTCkkcHz : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRPTCkkcHz(QWidget* parent = nullptr);
    FilterCombo *CombStock, *CombItemType, *CombItem;
    void btnFindClick() override;
    // The report SQL for the dates (yyyy-mm-dd), warehouse scope and filter.
    static QString BuildSql(const QString& a, const QString& b, const QString& warehouses, const QString& filter);
};
