#pragma once
// A filter combo box of the report windows: editable, "所有" by default, and
// announcing its drop-down so the window can fill the list on first use.

#include <QComboBox>

class FilterCombo : public QComboBox {
    Q_OBJECT
public:
    explicit FilterCombo(QWidget* parent = nullptr);
    void showPopup() override;

signals:
    void dropDown(FilterCombo* combo);
};
