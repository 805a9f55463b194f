#pragma once
// The price entry ("价格录入") of a bill line's price cell: shows the goods
// item's six stored prices; the chosen or typed price goes to the caller's
// callback on OK. Only digits can be typed; a price with decimals comes from
// the list.

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// One line of the price list: the text shown and the bare value.
struct PriceInfor {
    QString Caption;
    QString Value;
};

class TFrmSelectPrice : public QDialog {
    Q_OBJECT
public:
    // Receives the goods name and the price text.
    using PriceCallback = std::function<void(const QString& name, const QString& price)>;

    explicit TFrmSelectPrice(QWidget* parent = nullptr);

    QLabel* lblPM;           // the goods name
    QLabel* lblDW;           // the unit
    QComboBox* cbPrice;      // the price box with its list of six lines
    QPushButton* btnOk;      // "确定(&O)"
    QPushButton* btnCancel;  // "取消(&C)"

    QString FItemBH;  // the goods code of the line
    QString FPrice;   // the line's current price text
    PriceCallback FOnSelect;
    std::array<PriceInfor, 6> FPriceList;

    void FormShow();
    // A list line typed or chosen becomes its bare value.
    void cbPriceExit();
    void btnOkClick();

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_shown = false;
};
