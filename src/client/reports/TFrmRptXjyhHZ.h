#pragma once
// Account totals: per money account the opening balance (its stored opening
// amount and every movement before the period), money in, money out and the
// closing balance of the period. A double-click opens the account's ledger.

#include "reports/TFrmRptModal.h"

class TFrmRptXjyhHZ : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptXjyhHZ(QWidget* parent = nullptr);
    void btnFindClick() override;
    void DBGrid1DblClick() override;
    static QString BuildSql(const QDate& a, const QDate& b, int auditNum);
};
