#include "TFrmBase.h"

#include "TKingFilterDialog.h"
#include "TfrmFindPublic.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetEventScope.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/SessionState.h"
#include "session/WindowPlaces.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/WindowEventFilter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

using platform::ClientDataSet;
using platform::DialogService;

namespace {

QMdiSubWindow* subWindowOf(const QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }

// A window opens with the keyboard in it: when nothing of it has the focus
// (a child window whose first control is not a text box), its first control
// in tab order takes it, so that its keys (F9, Alt and a letter) work at once.
void focusFirstControl(QWidget* window) {
    if (QWidget* focus = window->focusWidget(); focus && window->isAncestorOf(focus)) return;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !w->isVisibleTo(window) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

}  // namespace

// Keys are previewed through a filter on the window's own controls only: a
// dialog the window opens has its own keys.
TFrmBase::TFrmBase(QWidget* parent) : QDialog(parent) { platform::filterWindowEvents(this, this); }

TFrmBase::~TFrmBase() { releaseDataSets(); }

void TFrmBase::reportFailure(const std::exception_ptr& error) { platform::reportError(error); }

bool TFrmBase::runGuarded(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (...) {
        reportFailure(std::current_exception());
        return false;
    }
}

void TFrmBase::FormCreate() {}
void TFrmBase::FormShow() {}
void TFrmBase::FormClose() { releaseDataSets(); }
bool TFrmBase::FormCloseQuery() { return true; }
bool TFrmBase::FormKeyDown(QKeyEvent*) { return false; }
void TFrmBase::FormActivate() {}
void TFrmBase::FormResize() {}

// ---------------------------------------------------------------- showing

void TFrmBase::setVisible(bool visible) {
    if (visible && !m_created) {
        m_created = true;
        runGuarded([this] { FormCreate(); });
    }
    const bool first = visible && !m_shown;
    QDialog::setVisible(visible);
    if (first) {
        m_shown = true;
        runGuarded([this] { FormShow(); });
        bindButtonLetters();
        restorePlace();
        focusFirstControl(this);
    }
}

// ---------------------------------------------------------------- places

// A window opens where its user last left it, kept inside the main window's
// area (child windows) or the screen, so that a place left on a larger screen
// still shows the whole window. Never left anywhere, it opens maximised when
// it asks for that, and otherwise as it sized itself, within the screen.
void TFrmBase::restorePlace() {
    session::WindowPlace place;
    const bool remembered = session::ReadWindowPlace(objectName(), place);
    if (QMdiSubWindow* sub = subWindowOf(this)) {
        if (!sub->mdiArea()) return;
        if (remembered) sub->setGeometry(session::PlaceWithin(place.geometry, sub->mdiArea()->viewport()->rect()));
        if (remembered ? place.maximized : FOpenMaximized) sub->showMaximized();
        return;
    }
    if (!isWindow()) return;
    const QScreen* where = screen();
    const QRect screenArea = where ? where->availableGeometry() : QRect();
    if (remembered) {
        setGeometry(session::PlaceWithin(place.geometry, screenArea));
        if (place.maximized) setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    if (FOpenMaximized && !screenArea.isEmpty()) {
        // (the whole screen also where no window manager maximises it)
        setGeometry(screenArea);
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setGeometry(session::PlaceWithin(geometry(), screenArea));
}

void TFrmBase::rememberPlace() {
    if (QMdiSubWindow* sub = subWindowOf(this)) {
        session::RememberWindowPlace(objectName(), {sub->geometry(), sub->isMaximized()});
        return;
    }
    if (!isWindow()) return;
    const bool maximized = isMaximized();
    session::RememberWindowPlace(objectName(), {maximized ? normalGeometry() : geometry(), maximized});
}

// A tool button made from an action shows the action's caption letter
// ("增加(A)" for "增加(&A)") but takes no mnemonic of its own: the letter
// presses it here, while the button's action is visible and enabled.
void TFrmBase::bindButtonLetters() {
    QList<QKeySequence> bound;
    for (QToolButton* button : findChildren<QToolButton*>()) {
        QAction* action = button->defaultAction();
        // (a tool bar the window hides, as the till hides the bill's, offers no letters)
        if (!action || button->window() != window() || !button->shortcut().isEmpty() ||
            !button->parentWidget()->isVisibleTo(this))
            continue;
        const QKeySequence key = QKeySequence::mnemonic(action->text());
        if (key.isEmpty() || bound.contains(key)) continue;
        bound << key;
        auto* shortcut = new QShortcut(key, this);
        shortcut->setObjectName(QStringLiteral("letter_") + action->objectName());
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, action, [action] {
            if (action->isEnabled() && action->isVisible()) action->trigger();
        });
    }
}

QRect TFrmBase::freeArea() const {
    QRect area = ClientArea;
    if (area.isEmpty()) {
        QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
        if (QMdiArea* mdi = main ? main->findChild<QMdiArea*>() : nullptr) area = mdi->rect();
    }
    return area;
}

void TFrmBase::sizeToFreeArea(int shrink, QSize fallback) {
    const QRect area = freeArea();
    if (area.isEmpty()) {
        resize(fallback);
        return;
    }
    int h = area.height() - area.height() / 3;
    int w = area.width() - area.width() / 3;
    if (shrink > 0) {
        h -= h / shrink;
        w -= w / shrink;
    }
    resize(w, h);
}

// ---------------------------------------------------------------- data sets

platform::DataSetEventScope& TFrmBase::hookDataSet(ClientDataSet& dataSet) {
    m_scopes.push_back(std::make_unique<platform::DataSetEventScope>(dataSet));
    return *m_scopes.back();
}

void TFrmBase::releaseDataSets() {
    while (!m_scopes.empty()) {
        m_scopes.back()->release();
        m_scopes.pop_back();
    }
}

// ---------------------------------------------------------------- commands

QAction* TFrmBase::makeAction(const char* name, const QString& caption, const QKeySequence& key, bool visible) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setVisible(visible);
    addAction(a);
    // connected before any handler of the action, so it runs first
    connect(a, &QAction::triggered, this, [this] { m_editorsFlushed = flushGridEditors(); });
    return a;
}

QAction* TFrmBase::makeAction(const char* name, const QString& caption, const QKeySequence& key,
                              const std::function<void()>& handler) {
    QAction* a = makeAction(name, caption, key);
    connect(a, &QAction::triggered, this, [this, handler] { runGuarded(handler); });
    return a;
}

bool TFrmBase::flushGridEditors() {
    bool ok = true;
    for (platform::DataGrid* grid : findChildren<platform::DataGrid*>())
        if (grid->window() == window() && !grid->commitEditor()) ok = false;
    return ok;
}

void TFrmBase::findInGrid(platform::DataGrid* grid) {
    ClientDataSet* ds = grid ? grid->dataSet() : nullptr;
    if (!ds || !ds->isActive()) return;
    QString text;
    int index = 0;
    UniversalFind(grid, ds, text, index);
}

void TFrmBase::filterGrid(platform::DataGrid* grid) {
    ClientDataSet* ds = grid ? grid->dataSet() : nullptr;
    if (ds && ds->isActive()) UniversalFilter(grid, ds);
}

void TFrmBase::printGrid(platform::DataGrid* grid) {
    if (grid) grid->printPreview(windowTitle(), PrintHeading());
}

QStringList TFrmBase::PrintHeading() const { return {}; }

void TFrmBase::exportGrid(platform::DataGrid* grid) {
    ClientDataSet* ds = grid ? grid->dataSet() : nullptr;
    if (!ds || !ds->isActive() || ds->isEmpty()) {
        DialogService::inform(QString::fromUtf8(platform::kNoDataToExport), windowTitle());
        return;
    }
    grid->exportWithDialog(platform::registerExportTypes(), windowTitle());
}

// ---------------------------------------------------------------- keys

bool TFrmBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == window() && (w == this || isAncestorOf(w))) {
            bool used = false;
            // a key whose handling failed is used up: it must not reach the control
            if (!runGuarded([&] { used = FormKeyDown(static_cast<QKeyEvent*>(event)); }) || used) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

void TFrmBase::runFormClose() {
    if (m_closed || !m_shown) return;
    m_closed = true;
    rememberPlace();
    runGuarded([this] { FormClose(); });
    releaseDataSets();
}

void TFrmBase::closeWindow() {
    if (QMdiSubWindow* sub = subWindowOf(this))
        sub->close();
    else
        reject();
}

void TFrmBase::reject() {
    if (QMdiSubWindow* sub = subWindowOf(this)) {
        sub->close();
        return;
    }
    if (!m_closeAgreed && !m_closed && (!flushGridEditors() || !FormCloseQuery())) return;
    QDialog::reject();
}

void TFrmBase::done(int result) {
    runFormClose();
    QDialog::done(result);
}

void TFrmBase::closeEvent(QCloseEvent* event) {
    if (!m_closed && !m_closeAgreed && m_shown && (!flushGridEditors() || !FormCloseQuery())) {
        event->ignore();
        return;
    }
    if (subWindowOf(this)) {
        runFormClose();
        event->accept();
        return;
    }
    m_closeAgreed = true;
    QDialog::closeEvent(event);  // a visible dialog rejects, which closes it
    m_closeAgreed = false;
    if (event->isAccepted()) runFormClose();
}

void TFrmBase::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFrmBase::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}
