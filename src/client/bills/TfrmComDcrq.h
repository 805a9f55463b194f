#pragma once
// Second layer of the bill lists: the date range. The range a list opens
// with comes from the computer's settings file; unchecking the date box shows
// every date. While a date picker has the focus, Enter belongs to it: it
// re-queries the list instead of opening a bill.

#include "TfrmComDczl.h"

#include <QDate>

class QCheckBox;
class QDateEdit;
class QLabel;

class TfrmComDcrq : public TfrmComDczl {
    Q_OBJECT
public:
    explicit TfrmComDcrq(QWidget* parent = nullptr);

    QWidget* Panel2;       // the date bar
    QCheckBox* CheckBox1;  // "日期:"
    QDateEdit *dtpRqa, *dtpRqb;
    QLabel* LabelTo;  // "至"
    QAction *aViewMode, *aSetViewMode, *aDefDate;

    void FormCreate() override;
    bool FormKeyDown(QKeyEvent* event) override;
    void SetButton() override;
    virtual void CheckBox1Click();
    virtual void aViewModeExecute();
    virtual void aSetViewModeExecute();
    virtual void aDefDateExecute();

    // The WHERE clause of the list: the date range when the box is checked,
    // the status tab and `kindCondition` (a condition or empty), each one
    // filtering whatever precedes it in the statement.
    QString WhereText(const QString& kindCondition = QString()) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether a date picker holds Enter now.
    bool pickerHasEnter() const { return m_pickerHasEnter; }
    // Gives Enter to the action that should have it.
    virtual void ApplyEnterKey();

private:
    void setRange(bool filtered, const QDate& from, const QDate& to);
    void pickerEntered();
    void pickerDone(bool focusGrid);
    bool isPicker(const QObject* o) const;
    bool m_pickerHasEnter = false;
};
