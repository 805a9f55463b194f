#pragma once
// Money journal: every money movement of the period, account by account;
// a double-click opens the bill (or transfer) behind a row.

#include "reports/TFrmRptModal.h"

class TFrmRptSzLsz : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptSzLsz(QWidget* parent = nullptr);
    void btnFindClick() override;
    void DBGrid1DblClick() override;
    static QString BuildSql(const QDate& a, const QDate& b, int auditNum);
};
