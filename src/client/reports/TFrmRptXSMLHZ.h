#pragma once
// Sales gross-profit summary: retail sales, cost at the latest purchase
// price and gross profit per day.

#include "reports/TFrmRptModal.h"

class TFrmRptXSMLHZ : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptXSMLHZ(QWidget* parent = nullptr);
    FilterCombo *CombStock, *CombItem, *CombItemType;
    void FormShow() override;
    void btnFindClick() override;
    static QString BuildSql(const QString& a, const QString& b, const QString& filter);
};
