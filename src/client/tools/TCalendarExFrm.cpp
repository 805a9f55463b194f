/*
 * Builds a fixed-size dialog: year, month, day and hour spin boxes and a button above a
 * TCalendarEx month grid, with labels below naming the chosen date in both calendars and by the
 * calendar's GanZhi methods. The calendar holds the date: the year, month and day boxes push their
 * values into it, and its changed signal runs calendarChange, which copies the date back into the
 * boxes and refills the labels. m_syncing is set during that copy so the boxes' handlers do not
 * write the values straight back. The hour box only feeds fillLabels.
 */
#include "TCalendarExFrm.h"
#include "TCalendarEx.h"

#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>
#include <memory>

TCalendarExFrm::TCalendarExFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CalendarExFrm"));
    setWindowTitle(QStringLiteral("万年历"));

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    auto spin = [this, boxes](const char* name, int min, int max, const QString& suffix) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        boxes->addWidget(s);
        boxes->addWidget(new QLabel(suffix, this));
        return s;
    };
    seYear = spin("seYear", 1901, 2050, QStringLiteral("年"));
    seMonth = spin("seMonth", 1, 12, QStringLiteral("月"));
    seDay = spin("seDay", 1, 31, QStringLiteral("日"));
    seHour = spin("seHour", 0, 23, QStringLiteral("时"));
    boxes->addStretch();
    btnCurrentDateTime = new QPushButton(QStringLiteral("今天日历"), this);
    btnCurrentDateTime->setObjectName(QStringLiteral("btnCurrentDateTime"));
    boxes->addWidget(btnCurrentDateTime);
    layout->addLayout(boxes);

    Calendar = new TCalendarEx(this);
    // Seven 62-pixel columns, and room for a header and six rows, the most weeks a month's days
    // can touch.
    Calendar->setFixedSize(7 * 62, TCalendarEx::kHeaderHeight + 6 * TCalendarEx::kRowHeight);
    layout->addWidget(Calendar, 0, Qt::AlignHCenter);

    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setStyleSheet(QStringLiteral("color: #1e5aa0; font-weight: bold;"));
        return l;
    };
    lGregorianCalendar = label("lGregorianCalendar");
    lLunarCalendar = label("lLunarCalendar");
    lLunarYear = label("lLunarYear");
    lLunarMonth = label("lLunarMonth");
    lLunarDay = label("lLunarDay");
    lLunarHour = label("lLunarHour");
    auto* grid = new QGridLayout;
    grid->addWidget(lGregorianCalendar, 0, 0, 1, 4);
    grid->addWidget(lLunarCalendar, 0, 4, 1, 4);
    // Each caption goes in an even column of row 1 and its label in the next odd one: i = 2 puts
    // the day caption in column 4 and lLunarDay in column 5.
    const QList<QPair<QString, QLabel*>> names{{QStringLiteral("年"), lLunarYear},
                                               {QStringLiteral("月"), lLunarMonth},
                                               {QStringLiteral("日"), lLunarDay},
                                               {QStringLiteral("时"), lLunarHour}};
    for (int i = 0; i < names.size(); ++i) {
        grid->addWidget(new QLabel(names[i].first, this), 1, i * 2);
        grid->addWidget(names[i].second, 1, i * 2 + 1);
    }
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // 29 September is marked as a birthday.
    Calendar->beforeDrawCell = [this](QPainter& p, int col, int row, const QRect& r) {
        if (Calendar->month() == 9 && Calendar->dayAt(col, row) == 29) p.fillRect(r, QColor(192, 220, 192));
    };
    Calendar->afterDrawCell = [this](QPainter& p, int col, int row, const QRect& r) {
        if (Calendar->month() != 9 || Calendar->dayAt(col, row) != 29) return;
        // The lower part of the cell, inset one pixel at each side: for r at (0,0) sized 62 by 40,
        // center().y() is 19, so the rectangle starts at y 21 and is 60 wide and 18 high, ending
        // at y 38, just above the cell's bottom at 39.
        const QRect lower(r.left() + 1, r.center().y() + 2, r.width() - 2, r.bottom() - r.center().y() - 2);
        p.fillRect(lower, QColor(192, 220, 192));
        p.setPen(Qt::red);
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(lower, Qt::AlignCenter, QStringLiteral("生日"));
    };

    // The boxes are filled before the connects below, so these calls neither push values into the
    // calendar nor refill the labels, and fillLabels runs once here instead.
    const QDate today = Calendar->date();
    seYear->setValue(today.year());
    seMonth->setValue(today.month());
    seDay->setValue(today.day());
    seHour->setValue(QTime::currentTime().hour());
    fillLabels(seHour->value());

    connect(Calendar, &TCalendarEx::changed, this, &TCalendarExFrm::calendarChange);
    connect(seYear, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_syncing) Calendar->setYear(v);
    });
    connect(seMonth, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_syncing) Calendar->setMonth(v);
    });
    connect(seDay, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_syncing) return;
        Calendar->setDay(v);
        // A day the month does not have is not taken.
        if (Calendar->day() != v) {
            // If setDay(31) leaves the calendar on day 30, the box is set back to 30; the flag
            // makes the valueChanged raised by that setValue return at once.
            m_syncing = true;
            seDay->setValue(Calendar->day());
            m_syncing = false;
        }
    });
    connect(seHour, &QSpinBox::valueChanged, this, [this](int v) { fillLabels(v); });
    connect(btnCurrentDateTime, &QPushButton::clicked, this, &TCalendarExFrm::btnCurrentDateTimeClick);
}

void TCalendarExFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen once the layout has its size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Takes the dates and the year, month and day names from the calendar, not from the boxes; only
// the hour comes from the argument, as the full hour on the calendar's date.
void TCalendarExFrm::fillLabels(int hour) {
    const QDate d = Calendar->date();
    const tools::LunarDate l = Calendar->lunar();
    lGregorianCalendar->setText(QStringLiteral("公历：%1 年 %2 月 %3 日").arg(d.year()).arg(d.month()).arg(d.day()));
    lLunarCalendar->setText(QStringLiteral("农历：%1 年 %2 月 %3 日").arg(l.year).arg(l.month).arg(l.day));
    lLunarYear->setText(QStringLiteral("%1年 （%2年）").arg(Calendar->yearGanZhi(), Calendar->animal()));
    lLunarMonth->setText(Calendar->monthGanZhi() + QStringLiteral("月"));
    lLunarDay->setText(Calendar->dayGanZhi() + QStringLiteral("日"));
    lLunarHour->setText(TCalendarEx::hourGanZhi(QDateTime(d, QTime(hour, 0))) + QStringLiteral("时"));
}

void TCalendarExFrm::calendarChange() {
    m_syncing = true;
    seYear->setValue(Calendar->year());
    seMonth->setValue(Calendar->month());
    seDay->setValue(Calendar->day());
    m_syncing = false;
    fillLabels(seHour->value());
}

// Setting the hour first refills the labels against the old date; calendarChange is then called
// directly to copy today into the boxes and refill the labels, and update() repaints the grid.
void TCalendarExFrm::btnCurrentDateTimeClick() {
    seHour->setValue(QTime::currentTime().hour());
    Calendar->setDate(QDate::currentDate());
    calendarChange();
    Calendar->update();
}
