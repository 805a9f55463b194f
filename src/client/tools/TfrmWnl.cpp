/*
 * Shows a QCalendarWidget filling a small dialog, with weeks starting on Sunday and no week-number
 * column; showToday opens one on today's date without blocking.
 */
#include "TfrmWnl.h"

#include <QCalendarWidget>
#include <QDate>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TfrmWnl::TfrmWnl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWnl"));
    setWindowTitle(QStringLiteral("万年历"));
    resize(338, 205);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(15);
    MonthCalendar1->setFont(f);
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar1->setFirstDayOfWeek(Qt::Sunday);
    layout->addWidget(MonthCalendar1);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The dialog deletes itself when closed, so the returned pointer is usable only until then and the
// caller does not own it.
TfrmWnl* TfrmWnl::showToday(QWidget* parent) {
    auto* w = new TfrmWnl(parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->MonthCalendar1->setSelectedDate(QDate::currentDate());
    w->show();
    return w;
}
