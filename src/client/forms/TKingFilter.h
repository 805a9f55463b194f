#pragma once
// The form of the condition filter: condition lines over the grid's columns.

#include <QDialog>
#include <QElapsedTimer>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TKingFilterDialog;

class TKingFilter : public QDialog {
    Q_OBJECT
public:
    TKingFilter(TKingFilterDialog* owner, QWidget* parent = nullptr);

    QListWidget* lbFilter;
    QComboBox* cbLink;
    QComboBox* cbFields;
    QComboBox* cbConditions;
    QComboBox* cbValue;
    QPushButton* btNew;
    QPushButton* btDel;
    QPushButton* btReplace;
    QPushButton* btClear;
    QPushButton* btOk;
    QPushButton* btCancel;

    // The line being defined: "link;field;operator;value;".
    QString currentLine() const;
    // How a stored line is shown.
    QString lineText(const QString& line, bool first) const;
    void addLine(const QString& line);
    QStringList lines() const;
    void fieldSelected(int index);
    void loadLine(QListWidgetItem* item);

private:
    // The condition being defined can be added; a value a number or date
    // column cannot read is refused with a message.
    bool conditionAcceptable();
    bool btNewClick();  // false when the condition was refused
    void btDelClick();
    void btReplaceClick();
    void btOkClick();
    void relabel();
    TKingFilterDialog* m_owner;
};
