#pragma once
// The category ledger: the expense and other-income bill lines of one
// income/expense category from one date to another. Opened by the income and
// expense summary.

#include "reports/TfrmComMx.h"

#include <QDate>

class TfrmBbSzMx : public TfrmComMx {
    Q_OBJECT
public:
    explicit TfrmBbSzMx(QWidget* parent = nullptr);

    // Set by the opener before showing.
    qint64 FID = 0;
    QDate FDateA, FDateB;

    QLabel *labTj, *labBH, *labMC;

    void FormShow() override;
    void IniRecord() override;
    void SetButton() override;
    void aDjExecute() override;

    static QString LedgerSql(qint64 categoryId, const QDate& a, const QDate& b, int auditNum);
};
