#pragma once
// Stock detail ledger: every ledger row of the period, received or issued,
// with drill-down to the bill.

#include "reports/TFrmRptModal.h"

class TFrmRPTCkMx : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRPTCkMx(QWidget* parent = nullptr);
    FilterCombo *CombStock, *CombItemType, *CombItem;
    void btnFindClick() override;
    void DBGrid1DblClick() override;
    static QString BuildSql(const QString& a, const QString& b, const QString& warehouses, const QString& filter);
};
