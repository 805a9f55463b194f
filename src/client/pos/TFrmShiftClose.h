#pragma once
// "交班": the cashier counts the drawer's cash by denomination (a column of
// counts, Enter from one to the next) and types what the other payment
// methods' slips add up to; the table beside shows per method what the
// shift expects, what was counted and the difference as it is typed.
// "X报表" prints the figures and closes nothing; "交班" stores the counts,
// closes the shift on the server and prints the Z report.

#include "TillShift.h"

#include "widgets/FrmRoot.h"

#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TillReceipts;

class TFrmShiftClose : public platform::TFrmRoot {
    Q_OBJECT
public:
    // The denominations counted, in yuan.
    static const QVector<double>& Denominations();

    TFrmShiftClose(const TillShift& shift, TillReceipts* receipts, QWidget* parent = nullptr);

    QVector<QLineEdit*> EditCount;  // per denomination, named "EditCount100" ... "EditCount0.1"
    QVector<QLineEdit*> EditOther;  // per payment method other than cash, named "EditCounted<ID>"
    QLabel* LabelCash;              // "现金合计"
    QTableWidget* GridFigures;      // 付款方式, 应收, 实点, 差额
    QPushButton* btnX;
    QPushButton* btnZ;
    QPushButton* btnCancel;
    bool FSaleOnScreen = false;  // a sale not yet paid or held: no Z report before it is

    // The shift's figures with what is typed now.
    const TillShift& Shift() const { return m_shift; }
    double CashCounted() const;
    // Whether the shift was closed here.
    bool Closed() const { return m_closed; }

    void XReport();
    void ZReport();

private:
    void recount();
    QVector<QPair<qint64, double>> counted() const;

    TillShift m_shift;
    TillReceipts* m_receipts;
    QVector<qint64> m_otherIds;
    bool m_closed = false;
};
