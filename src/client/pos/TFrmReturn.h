#pragma once
// "退货": the cashier scans or types the number of the sale (the receipt's
// code) and Enter lists its lines with what is left to return. On a line, a
// number typed is the quantity to return (never more than is left), Space
// returns all that is left of it or nothing; Enter moves on to the refund
// and OK. A sale that is unknown, on hold or itself a return is refused.

#include "TillReturns.h"

#include "widgets/FrmRoot.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFrmReturn : public platform::TFrmRoot {
    Q_OBJECT
public:
    explicit TFrmReturn(QWidget* parent = nullptr);

    QLineEdit* EditBillNo;    // "原销售单号："
    QTableWidget* GridLines;  // the sale's lines, "退货数量" typed in its column
    QComboBox* ComboRefund;   // "退款方式："
    QLabel* LabelTotal;       // the refund
    QPushButton* btnOk;
    QPushButton* btnCancel;

    ReturnableSale FSale;  // the sale found (no lines before)

    // Looks up the sale typed; false (the cashier told why) when it cannot be returned.
    bool FindSale();
    // The quantity to return of each of FSale's lines (0 for those kept).
    const QVector<double>& Quantities() const { return m_quantities; }
    // True when the refund is paid in cash, else by the sale's payments.
    bool RefundInCash() const;
    double Refund() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines();
    // Sets the quantity of line `row` when it is one that may be returned;
    // false (the cashier told) otherwise.
    bool setQuantity(int row, double quantity);
    void quantityTyped(int row, int column);

    QVector<double> m_quantities;
    bool m_filling = false;
};
