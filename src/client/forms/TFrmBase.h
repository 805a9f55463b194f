#pragma once
// The window base of every framework (register, tree register, record
// editor, lookup, tree picker, and the bill, report and ledger windows): the
// life of a window in one place.
//
//  - FormCreate runs once before the first show, FormShow once right after
//    it, FormClose once when the window closes (or is destroyed unclosed).
//  - Keys are previewed: FormKeyDown sees every key pressed in the window
//    before the focused control; true consumes it.
//  - Closing asks FormCloseQuery (Esc, the close box, closeWindow()); a
//    window living in a sub-window of the main window closes that instead.
//  - hookDataSet gives a scope on a shared data set that keeps its handlers;
//    every scope is released when the window closes, newest first.
//  - What is typed into a grid cell reaches its field before any action of
//    the window runs and before the window asks whether it may close.
//  - The standard grid commands (find, filter, print, export) and sizing to
//    the main window's free area.
//  - A window opens where its user last left it (size, position, maximised;
//    session/WindowPlaces), and a tool button made from an action is pressed
//    by the letter of the action's caption (Alt+A for "增加(&A)").

#include <QDialog>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QKeySequence;

namespace platform {
class ClientDataSet;
class DataGrid;
class DataSetEventScope;
}  // namespace platform

class TFrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBase(QWidget* parent = nullptr);
    ~TFrmBase() override;

    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    virtual bool FormCloseQuery();               // false: the window stays open
    virtual bool FormKeyDown(QKeyEvent* event);  // true: the key was used
    virtual void FormActivate();
    virtual void FormResize();

    bool wasShown() const { return m_shown; }
    bool isClosed() const { return m_closed; }

    // Closes the window as the user would (asking FormCloseQuery).
    void closeWindow();

    // Writes the open cell editor of every grid of the window into its field;
    // false when a field refused the text typed (the refusal has been shown).
    bool flushGridEditors();
    // Whether the flush before the action now running succeeded: an action
    // that stores stops when it did not.
    bool editorsFlushed() const { return m_editorsFlushed; }

    // Saves the data set's handlers until the window closes; the window then
    // installs its own hooks on it. One scope per call.
    platform::DataSetEventScope& hookDataSet(platform::ClientDataSet& dataSet);
    // Gives back the handlers of every scope, newest first (FormClose does it).
    void releaseDataSets();

    // Width and height: the main window's free area less a third, each then
    // less 1/`shrink` of itself when shrink > 0; a default size without one.
    void sizeToFreeArea(int shrink = 0, QSize fallback = QSize(800, 520));
    // The main window's free area for child windows (empty when there is none).
    QRect freeArea() const;

    // The standard commands on a grid and the data set behind it.
    static void findInGrid(platform::DataGrid* grid);
    static void filterGrid(platform::DataGrid* grid);
    // Prints the grid under the window's caption and its PrintHeading.
    void printGrid(platform::DataGrid* grid);
    void exportGrid(platform::DataGrid* grid);
    // What a printout says under its caption so that the paper is understood
    // on its own: a bill's number, date, partner and state, a report's period
    // and filters. Nothing by default.
    virtual QStringList PrintHeading() const;

    void setVisible(bool visible) override;
    void done(int result) override;
    void reject() override;

protected:
    // Shows a failure of one of the window's steps (FormCreate, FormShow,
    // FormClose, FormKeyDown); a silent cancel shows nothing. A framework may
    // show its own kinds of refusal differently.
    virtual void reportFailure(const std::exception_ptr& error);
    // Runs one step of an action (a slot, a handler, a hook): whatever it
    // throws is shown through reportFailure and goes no further. False when
    // the step failed.
    bool runGuarded(const std::function<void()>& step);

    // An action of the window: object name, caption, shortcut; its shortcut
    // works anywhere in the window.
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& key, bool visible = true);
    // The same, running `handler` when triggered as one step (runGuarded):
    // whatever it throws is shown through reportFailure, never left to Qt.
    QAction* makeAction(const char* name, const QString& caption, const QKeySequence& key,
                        const std::function<void()>& handler);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Opens maximised while its user has left it nowhere yet: bills, lists
    // and reports, whose money columns need the room of a small screen.
    bool FOpenMaximized = false;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void runFormClose();
    void bindButtonLetters();
    void restorePlace();
    void rememberPlace();
    std::vector<std::unique_ptr<platform::DataSetEventScope>> m_scopes;
    bool m_created = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_closeAgreed = false;
    bool m_editorsFlushed = true;
};
