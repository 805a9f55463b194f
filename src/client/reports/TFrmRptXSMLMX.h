#pragma once
// Sales gross-profit detail: every retail line with its cost at the latest
// purchase price and its gross profit.

#include "reports/TFrmRptModal.h"

class TFrmRptXSMLMX : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptXSMLMX(QWidget* parent = nullptr);
    FilterCombo *CombStock, *CombItem, *CombItemType;
    void FormShow() override;
    void btnFindClick() override;
};
