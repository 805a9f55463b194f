#pragma once
// The perpetual calendar: a month grid with lunar dates and the chosen moment
// named in both calendars and in the sexagenary cycle.

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class TCalendarEx;

class TCalendarExFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCalendarExFrm(QWidget* parent = nullptr);

    TCalendarEx* Calendar;
    QSpinBox* seYear;
    QSpinBox* seMonth;
    QSpinBox* seDay;
    QSpinBox* seHour;
    QLabel* lLunarYear;
    QLabel* lLunarMonth;
    QLabel* lLunarDay;
    QLabel* lLunarHour;
    QLabel* lGregorianCalendar;
    QLabel* lLunarCalendar;
    QPushButton* btnCurrentDateTime;

    // Fills the labels for the calendar's date at `hour`.
    void fillLabels(int hour);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void calendarChange();
    void btnCurrentDateTimeClick();
    bool m_syncing = false;
};
