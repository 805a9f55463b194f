#pragma once
// The account ledger: one money account's movements from one date to
// another, with the opening balance, a running balance on every row and the
// closing balance. Opened by the account totals report.
//
// The running balance is a display column of the grid, computed from the
// rows shown: nothing of it is an edit of the data set, so reading the rows
// again (全部) or finding a row recomputes it and nothing can reach the server.

#include "reports/TfrmComMx.h"

#include <QDate>
#include <QVector>

class TfrmBbXjyhMx : public TfrmComMx {
    Q_OBJECT
public:
    explicit TfrmBbXjyhMx(QWidget* parent = nullptr);

    // Set by the opener before showing.
    qint64 FID = 0;
    QDate FDateA, FDateB;

    QLabel *labTj, *labMC, *labYHZH, *labQCYE, *labQMYE, *labJEA, *labJEB;

    double openingBalance() const { return m_opening; }
    double closingBalance() const { return m_closing; }
    // The balance after the row of the view (0-based).
    double balanceAt(int row) const;

    void FormShow() override;
    void IniRecord() override;
    void SetButton() override;
    void aDjExecute() override;

    // The ledger's query.
    static QString LedgerSql(qint64 accountId, const QDate& a, const QDate& b, int auditNum);
    // The sum of the movements before `a` (the stored opening amount not included).
    static QString OpeningSql(qint64 accountId, const QDate& a, int auditNum);

private:
    double m_storedOpening = 0;  // ZH.QCJE
    double m_opening = 0;
    double m_closing = 0;
    mutable QVector<double> m_balances;
};
