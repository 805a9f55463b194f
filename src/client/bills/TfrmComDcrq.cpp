/*
 * Adds a date bar to the bill lists. It has a checkbox, two date pickers and three menu actions:
 * F2 toggles date filtering, F4 jumps between the pickers, and a third restores the default range.
 * The filtering state lives in the checkbox. setRange keeps the pickers, the label and the actions
 * in step with it, and WhereText turns it into SQL. While a picker has focus, Enter leaves aModify
 * and instead re-queries the list.
 */
#include "TfrmComDcrq.h"
#include "ListDateRange.h"

#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QList<QKeySequence> kEnter{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};

// Both the main and keypad Enter keys count.
bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

TfrmComDcrq::TfrmComDcrq(QWidget* parent) : TfrmComDczl(parent) {
    setObjectName(QStringLiteral("frmComDcrq"));
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    CheckBox1 = new QCheckBox(QStringLiteral("日期:"), Panel2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Filtering starts on until FormCreate applies the stored default.
    CheckBox1->setChecked(true);
    dtpRqa = new QDateEdit(Panel2);
    dtpRqa->setObjectName(QStringLiteral("dtpRqa"));
    LabelTo = new QLabel(QStringLiteral("至"), Panel2);
    LabelTo->setObjectName(QStringLiteral("LabelTo"));
    dtpRqb = new QDateEdit(Panel2);
    dtpRqb->setObjectName(QStringLiteral("dtpRqb"));
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addWidget(CheckBox1);
    bar->addWidget(dtpRqa);
    bar->addWidget(LabelTo);
    bar->addWidget(dtpRqb);
    bar->addStretch(1);
    // Index 1 places the bar just below the form's first widget, and the cast assumes the form's
    // layout is vertical.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, Panel2);
    for (QDateEdit* d : {dtpRqa, dtpRqb}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // The filter lets focus entering or leaving a picker move the Enter key.
        d->installEventFilter(this);
        // A click in the drop-down calendar picks a date. The refresh is deferred until the popup
        // has closed, then focus goes to the grid.
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] {
            // the drop-down closes after the click
            QTimer::singleShot(0, this, [this] { pickerDone(true); });
        });
    }

    // Checkable so its tick mirrors the checkbox, which setRange keeps in step.
    aViewMode = makeAction("aViewMode", QStringLiteral("按日期查看(&C)"), QKeySequence(Qt::Key_F2), true);
    aViewMode->setCheckable(true);
    aViewMode->setChecked(true);
    aSetViewMode = makeAction("aSetViewMode", QStringLiteral("日期设置(&S)"), QKeySequence(Qt::Key_F4), true);
    aDefDate = makeAction("aDefDate", QStringLiteral("默认日期范围"), QKeySequence(), true);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(aViewMode);
    PopupMenu1->addAction(aSetViewMode);
    PopupMenu1->addAction(aDefDate);

    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(aViewMode, &QAction::triggered, this, [this] { aViewModeExecute(); });
    connect(aSetViewMode, &QAction::triggered, this, [this] { aSetViewModeExecute(); });
    connect(aDefDate, &QAction::triggered, this, [this] { aDefDateExecute(); });
}

void TfrmComDcrq::FormCreate() {
    TfrmComDczl::FormCreate();
    // Applies the stored default without querying, since the list opens on show.
    const ListDateRange r = DefaultListDateRange(ListSettingsFile(), ListToday());
    setRange(r.filtered, r.from, r.to);
}

// Sets the box and the pickers without re-opening the list.
void TfrmComDcrq::setRange(bool filtered, const QDate& from, const QDate& to) {
    dtpRqa->setDate(from);
    dtpRqb->setDate(to);
    CheckBox1->setChecked(filtered);
    // The pickers, label and F4 action work only while filtering by date.
    for (QWidget* w : {static_cast<QWidget*>(dtpRqa), static_cast<QWidget*>(dtpRqb), static_cast<QWidget*>(LabelTo)})
        w->setEnabled(filtered);
    aViewMode->setChecked(filtered);
    aSetViewMode->setEnabled(filtered);
}

void TfrmComDcrq::CheckBox1Click() {
    setRange(CheckBox1->isChecked(), dtpRqa->date(), dtpRqb->date());
    // Before the first show there is no list to re-query.
    if (wasShown()) aRefreshExecute();
}

void TfrmComDcrq::aViewModeExecute() {
    // Flips the box, then takes the same path as a click.
    CheckBox1->setChecked(!CheckBox1->isChecked());
    CheckBox1Click();
}

void TfrmComDcrq::aSetViewModeExecute() {
    if (!dtpRqa->isEnabled()) return;
    // From the first picker focus goes to the second; from anywhere else it goes to the first.
    if (isPicker(QApplication::focusWidget()) &&
        (QApplication::focusWidget() == dtpRqa || dtpRqa->isAncestorOf(QApplication::focusWidget())))
        dtpRqb->setFocus(Qt::TabFocusReason);
    else
        dtpRqa->setFocus(Qt::TabFocusReason);
}

void TfrmComDcrq::aDefDateExecute() {
    const ListDateRange r = DefaultListDateRange(ListSettingsFile(), ListToday());
    setRange(r.filtered, r.from, r.to);
    if (wasShown()) aRefreshExecute();
}

// With the box checked from D1 to D2, this gives "Z.RQ >= #D1# and Z.RQ < #D2 plus one day#".
QString TfrmComDcrq::WhereText(const QString& kindCondition) const {
    QStringList parts;
    if (CheckBox1->isChecked()) {
        // up to the end of the last day, also for bills stamped with a time
        parts << QStringLiteral("Z.RQ >= #%1# and Z.RQ < #%2#")
                     .arg(dtpRqa->date().toString(QStringLiteral("yyyy-MM-dd")),
                          dtpRqb->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    QString status = strStatusWhere.trimmed();
    // A status such as " and uFlag > 0" becomes "Z.uFlag > 0", joined with " and " like the other
    // parts.
    if (status.startsWith(QLatin1String("and "), Qt::CaseInsensitive)) status = status.mid(4).trimmed();
    if (!status.isEmpty()) parts << QStringLiteral("Z.") + status;
    if (!kindCondition.trimmed().isEmpty()) parts << kindCondition.trimmed();
    // With no parts the result is empty, so the statement gets no WHERE at all.
    return parts.isEmpty() ? QString() : QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

// ---------------------------------------------------------------- Enter in the pickers

bool TfrmComDcrq::isPicker(const QObject* o) const {
    // Walks up the parents, so a picker's inner editor or button also counts as the picker.
    for (; o; o = o->parent())
        if (o == dtpRqa || o == dtpRqb) return true;
    return false;
}

void TfrmComDcrq::pickerEntered() {
    // Moving between the pickers fires FocusIn again, and the flag keeps that from repeating the
    // work.
    if (m_pickerHasEnter) return;
    m_pickerHasEnter = true;
    ApplyEnterKey();
}

void TfrmComDcrq::pickerDone(bool focusGrid) {
    m_pickerHasEnter = false;
    ApplyEnterKey();
    // The list is re-queried with the new range each time a picker is done.
    aRefreshExecute();
    if (focusGrid) DBGrid1->setFocus(Qt::OtherFocusReason);
}

// An empty shortcut list frees Enter for the focused picker, and FormKeyDown then handles it
// there.
void TfrmComDcrq::ApplyEnterKey() { aModify->setShortcuts(m_pickerHasEnter ? QList<QKeySequence>() : kEnter); }

void TfrmComDcrq::SetButton() {
    TfrmComDczl::SetButton();
    // Reapplied after each button update so Enter's owner matches the picker state.
    ApplyEnterKey();
}

bool TfrmComDcrq::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dtpRqa || watched == dtpRqb) {
        if (event->type() == QEvent::FocusIn) {
            pickerEntered();
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // the drop-down or another window taking the focus is no leaving
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && m_pickerHasEnter) {
                // moving to the other picker keeps the focus there
                QTimer::singleShot(0, this, [this] {
                    if (isPicker(QApplication::focusWidget())) {
                        // Focus went to the other picker, so the list refreshes but that picker
                        // keeps Enter.
                        aRefreshExecute();
                        return;
                    }
                    pickerDone(false);
                });
            }
        }
    }
    return TfrmComDczl::eventFilter(watched, event);
}

bool TfrmComDcrq::FormKeyDown(QKeyEvent* event) {
    if (isEnter(event) && isPicker(QApplication::focusWidget())) {
        // Enter in a picker re-queries and moves focus to the grid, and returning true stops it
        // from opening a bill.
        pickerDone(true);
        return true;
    }
    return TfrmComDczl::FormKeyDown(event);
}
