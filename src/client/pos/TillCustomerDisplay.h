#pragma once
// The customer's screen beside the till: the sale's lines, the total and,
// once paid, the amount received and the change, in large text. A window of
// its own on the second screen when SysConfig.ini says "CustomerDisplay=1"
// and there is one; it never takes the cashier's keyboard.

#include <QPointer>
#include <QWidget>

class QLabel;
class QScreen;
class QTableView;

namespace platform {
class DataGrid;
}

class TillCustomerDisplay : public QWidget {
    Q_OBJECT
public:
    // The display of the till whose lines `grid` shows, or null where the
    // workstation has none.
    static TillCustomerDisplay* ForTill(QWidget* till, platform::DataGrid* grid);
    // A screen other than the one `till` is on, or null.
    static QScreen* CustomerScreen(const QWidget* till);

    QTableView* ViewLines;
    QLabel* LabelTotal;
    QLabel* LabelPaid;

    // Full screen on the customer's screen; stays hidden where there is none.
    void ShowOnCustomerScreen();
    // The sale's total; a sale under way hides the last payment.
    void ShowTotal(double total);
    void ShowPaid(double total, double received, double change);

private:
    TillCustomerDisplay(QWidget* till, platform::DataGrid* grid);
    QPointer<QWidget> m_till;
};
