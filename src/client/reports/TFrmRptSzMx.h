#pragma once
// Income and expense detail: the fully audited expense and other-income lines
// of the period, of one category or of all; a double-click opens the bill.

#include "reports/TFrmRptModal.h"

class TFrmRptSzMx : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptSzMx(QWidget* parent = nullptr);
    FilterCombo* CombLB;
    void FormShow() override;
    void btnFindClick() override;
    void DBGrid1DblClick() override;
    static QString BuildSql(qint64 categoryId, const QDate& a, const QDate& b, int auditNum);
};
