#pragma once
// A plain month calendar set to today, shown by the bill and ledger windows.

#include <QDialog>

class QCalendarWidget;

class TfrmWnl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWnl(QWidget* parent = nullptr);
    QCalendarWidget* MonthCalendar1;

    // Shows the calendar without waiting (the window frees itself when closed).
    static TfrmWnl* showToday(QWidget* parent = nullptr);
};
