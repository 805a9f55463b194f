#pragma once
// Income and expense summary: the fully audited expense and other-income
// lines of the period summed per category; a double-click opens the
// category's ledger.

#include "reports/TFrmRptModal.h"

class TFrmRptSzHZ : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptSzHZ(QWidget* parent = nullptr);
    void btnFindClick() override;
    void DBGrid1DblClick() override;
    static QString BuildSql(const QDate& a, const QDate& b, int auditNum);
};
