#pragma once
// The till's payment ("收银"): one or more amounts, each by a payment method of
// the register, until the amount due is covered. The amount box starts with
// what is still due; Up and Down (or Ctrl with the method's number) choose the
// method, Enter takes the amount and moves on, and once nothing is due Enter
// reaches OK. Only cash gives change: a cash amount above what is due keeps
// the rest as change, any other method is refused above it. A negative amount
// due is paid back whole by the chosen method. Esc cancels and nothing is
// paid.

#include "TillPayments.h"
#include "widgets/FrmRoot.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class TFrmCash : public platform::TFrmRoot {
    Q_OBJECT
public:
    explicit TFrmCash(QWidget* parent = nullptr);

    QListWidget* ListMethods;    // "付款方式", numbered from 1
    QLineEdit* EditYs;           // "应收", read-only
    QLineEdit* EditWf;           // "未付": still due, read-only
    QLineEdit* EditSs;           // "实收": the amount of the chosen method
    QLineEdit* EditZl;           // "找零", read-only
    QTableWidget* GridPayments;  // the amounts taken
    QLabel* LabelHint;           // the keys, or why an amount was refused
    QCheckBox* chkPrint;         // "打印小票": a receipt after the payment
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The methods offered, `cash` the one chosen at first and after each
    // amount. Without methods the dialog takes cash alone.
    void SetMethods(const QVector<TillPaymentMethod>& methods, int cash);
    // Both the amount due and the amount box start as `text` (the total label's).
    void SetAmountDue(const QString& text);
    // The payments sent already, whose answer was lost: shown as they were, to
    // be sent again unchanged (OK) or not at all (Esc).
    void ShowSent(const QVector<TillPayment>& payments);

    void ChooseMethod(int index);
    // Takes the amount box's amount by the chosen method; false (with the
    // reason shown) when it is refused.
    bool TakeAmount();
    // Gives back the last amount taken.
    void RemoveLast();

    const QVector<TillPayment>& Payments() const { return m_payments; }
    double Received() const;  // everything tendered
    double Change() const;
    double Remaining() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TillPaymentMethod method() const;
    qint64 remainingCents() const;
    void refresh();
    void refuse(const QString& text);

    QVector<TillPaymentMethod> m_methods;
    int m_cash = -1;
    qint64 m_dueCents = 0;
    QVector<TillPayment> m_payments;
    bool m_sent = false;  // showing the payments of a lost answer
};
