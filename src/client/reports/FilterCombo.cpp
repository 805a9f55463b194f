#include "reports/FilterCombo.h"

FilterCombo::FilterCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setEditText(QStringLiteral("所有"));
    setMinimumContentsLength(10);
}

void FilterCombo::showPopup() {
    const QString text = currentText();
    emit dropDown(this);
    setEditText(text);  // filling the list leaves the typed text alone
    QComboBox::showPopup();
}
