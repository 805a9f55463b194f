#pragma once
// Member purchases: retail lines of sales to members with a card number.

#include "reports/TFrmRptModal.h"

class TFrmRptXSVIPMX : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptXSVIPMX(QWidget* parent = nullptr);
    FilterCombo *CombVIPCardID, *CombVIPName;
    void btnFindClick() override;
};
