#pragma once
// The main window: a multiple-document frame whose menus open every other
// window, with the user's menu rights applied and the session in its status bar.

#include "commands/ChildWindows.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class TGlobal;
class TfrmMDIClient;

class TfrmMain : public QMainWindow, public commands::ChildHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The running main window (null before it is created).
    static TfrmMain* instance();

    QMdiArea* mdiArea() const { return m_mdi; }
    TfrmMDIClient* navigation() const { return m_nav; }
    // An action of the menu bar by component name (null when none).
    QAction* menuItem(const QString& name) const;

    // See commands::ShowChildForm.
    QWidget* showChild(const QString& className, const std::function<QWidget*()>& create) override;
    // The open child windows, the navigation window included.
    QList<QWidget*> childForms() const;

    // Runs the command of a menu item (by component name).
    void runMenu(const QString& name);

    // Window menu.
    void cascadeChildren();
    void tileChildren();
    void minimizeAllChildren();
    void closeAllChildren();
    // Help menu.
    void showHelp();
    void showAbout();

    QLabel* statusPanel(int index) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void yieldMenuLetters();
    void buildMenus();
    void applyMenuRights();
    QAction* item(QMenu* menu, const char* name, const QString& caption, bool visible = true);
    QAction* aContextHelp = nullptr;
    QList<QMdiSubWindow*> otherChildren() const;

    QMdiArea* m_mdi;
    TfrmMDIClient* m_nav = nullptr;
    std::unique_ptr<TGlobal> m_global;
    QList<QLabel*> m_panels;
    bool m_shownOnce = false;
};
