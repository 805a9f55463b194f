#pragma once
// Purchase detail: every audited receipt and return line with amount, tax
// and total; drill-down to the bill.

#include "reports/TFrmRptModal.h"

class TFrmRptCGMX : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptCGMX(QWidget* parent = nullptr);
    FilterCombo *CombVendor, *CombItem;
    void btnFindClick() override;
    void DBGrid1DblClick() override;
};
