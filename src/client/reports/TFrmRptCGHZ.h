#pragma once
// Purchase summary: the audited purchase lines summed per goods item.

#include "reports/TFrmRptModal.h"

class TFrmRptCGHZ : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptCGHZ(QWidget* parent = nullptr);
    FilterCombo *CombVendor, *CombItem;
    void btnFindClick() override;
    static QString BuildSql(const QString& auditCondition, const QString& a, const QString& b, const QString& filter);
};
