#pragma once
// Sales gross-profit summary: paid retail sales, their cost (the cost the
// posting recorded, or the goods' purchase price for lines without one) and
// gross profit per day.

#include "reports/TFrmRptModal.h"

class TFrmRptXSMLHZ : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptXSMLHZ(QWidget* parent = nullptr);
    FilterCombo *CombStock, *CombItem, *CombItemType;
    void FormShow() override;
    void btnFindClick() override;
    // From the lines, filtered by warehouse (alias CK), goods (H) and category (L).
    static QString BuildSql(const QString& a, const QString& b, const QString& filter);
    // The same figures from the days the server keeps summed, filtered by
    // warehouse only (alias CK).
    static QString BuildDaySql(const QString& a, const QString& b, const QString& warehouse);
};
