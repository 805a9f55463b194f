#pragma once
// "付款过程" / "收款过程" of a bill: the fully audited payments (receipts)
// that settled it, oldest first — number, date, the amount each settled of
// this bill, its discount rate and method. Enter opens the payment; Esc
// closes.

#include "forms/TFrmGridList.h"

namespace shopdesk {
struct BillKind;
}

class TfrmSettledBy : public TFrmGridList {
    Q_OBJECT
public:
    TfrmSettledBy(const shopdesk::BillKind& bill, QWidget* parent = nullptr);

    platform::ClientDataSet* cdsPayments;

    // The payments that settled the stored bill `id` of the window's kind;
    // runs the dialog (also when there are none).
    int ShowFor(qint64 id, const QString& billNo);
    // The statement that lists them.
    static QString PaymentsSql(const shopdesk::BillKind& bill, qint64 id);

    // Shows the payments of the bill on `header` (its ID and DJBH), saying so
    // when the bill is not stored yet or its kind is settled by none.
    static void ShowOf(QWidget* parent, const shopdesk::BillKind& bill, const platform::ClientDataSet& header);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openPayment();

    const shopdesk::BillKind& m_bill;
};
