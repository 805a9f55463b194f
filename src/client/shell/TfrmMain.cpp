/*
 * Builds the main multiple-document window: a central area with a picture or plain-colour
 * background, the navigation window as its first child, a status bar of session panels and a menu
 * bar whose items each run the command of their object name. The constructor scopes the rights
 * object to the user's departments and sets the warehouse and department queries, then builds the
 * menus and applies the group's rights before adding the navigation window. showChild reuses an
 * open child by object name or creates one, up to a maximum count. The Window menu acts on every
 * child except the navigation window. F1 help and Alt letters are worked out again on each child
 * activation, and closing asks first and then lets each child refuse.
 */
#include "TfrmMain.h"
#include "TfrmMDIClient.h"
#include "data/CompanySettings.h"

#include "commands/ChildWindows.h"
#include "commands/MenuCommands.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "session/HelpBook.h"
#include "session/SessionState.h"
#include "session/SysConfig.h"
#include "session/TfrmStart.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QStatusBar>

using platform::DialogService;

namespace {

// A menu item that goes with another item's right names it in this property.
constexpr char kRightOf[] = "rightOf";

// Set in the constructor and read by instance(); the destructor clears it only if it still points
// at the window being destroyed.
TfrmMain* g_main = nullptr;

// Title of the navigation sub-window; otherChildren leaves out any sub-window whose title equals
// this text, so that is how the navigation window is kept out of cascade, tile, minimize,
// close-all and the exit loop.
const QString kNavigationCaption = QStringLiteral("业务导航");

// Names of the rights rows of the user's group, read into Tmpl.
QSet<QString> groupObjects() {
    QSet<QString> names;
    // Tmpl is a shared dataset: it is closed and its command replaced here, so any query open on
    // it before this call is lost.
    platform::ClientDataSet* tmpl = Data->Tmpl;
    tmpl->close();
    tmpl->setCommandText(QStringLiteral("select * from Sys_GroupFuncRight where UserGroupNo = ") +
                         QuotedStr(LoginUserGroup));
    tmpl->open();
    // The set drops repeated ObjectName values, so a right listed twice counts once.
    for (tmpl->first(); !tmpl->eof(); tmpl->next())
        names.insert(tmpl->fieldByName(QStringLiteral("ObjectName"))->asString());
    return names;
}

}  // namespace

// Runs the group query again on every call; nothing is cached.
QSet<QString> GroupRightObjects() { return groupObjects(); }

TfrmMain* TfrmMain::instance() { return g_main; }

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    g_main = this;
    commands::setChildHost(this);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClientArea"));
    setCentralWidget(m_mdi);
    const QString background = QDir::current().filePath(QStringLiteral("client.jpg"));
    QPixmap picture;
    if (QFile::exists(background) && picture.load(background))
        m_mdi->setBackground(QBrush(picture));
    else
        m_mdi->setBackground(QColor(58, 110, 165));

    // The rights object is owned here; applyMenuRights reads it again, and the destructor frees it
    // only after every child window is gone.
    m_global = std::make_unique<TGlobal>();
    TSystemFunctionRight* right = m_global->FunctionRight();
    // The department scope must be applied first because WarehouseSql and DeptSql are read right
    // after it; Ck and Bm are only closed and given the new command, not reopened.
    right->ApplyDeptScope(LoginUserCode, LoginUserGroup);
    Data->Ck->close();
    Data->Ck->setCommandText(right->WarehouseSql);
    Data->Bm->close();
    Data->Bm->setCommandText(right->DeptSql);

    // A first guess from the window's geometry before it is shown; showEvent recomputes it from
    // the real MDI area. For example, an 800 by 600 window gives a 780 by 550 rectangle starting
    // 15 pixels below the window's top.
    ClientArea = QRect(x(), y() + 15, width() - 20, height() - 50);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().left(), screen->availableGeometry().top());
    setWindowTitle(session::WindowCaption());
    menuBar()->setStyleSheet(
        QStringLiteral("QMenuBar { background: #f3f3f3; } QMenu { background: white; } "
                       "QMenu::item:selected { background: #c7dcf5; color: black; }"));

    const QStringList texts{QStringLiteral("帐套：") + CurrentAccountName, QStringLiteral("操作员：") + LoginUserName,
                            QStringLiteral("时间：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                            QStringLiteral("商店管家软件 版权所有")};
    // Four panels; only the last gets stretch factor 1 and so takes the spare width, while each
    // keeps at least 160 pixels. statusPanel(index) returns them in this order.
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts[i], this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(160);
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        m_panels << panel;
    }

    // applyMenuRights walks the actions that buildMenus creates, so it must run after it; the
    // home-page item is looked up only once both have run.
    buildMenus();
    applyMenuRights();
    // 访问主页 only where the workstation names a page to visit
    if (QAction* home = menuItem(QStringLiteral("About_mnu"))) home->setVisible(!session::HomePageAddress().isEmpty());

    m_nav = new TfrmMDIClient(this);
    // The window flags give the navigation window a title bar but no minimize, maximize or close
    // buttons. The fixed-size constraint makes the sub-window follow the size of its content.
    auto* sub = m_mdi->addSubWindow(m_nav, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setObjectName(QStringLiteral("subMDIClient"));
    sub->setWindowTitle(kNavigationCaption);
    sub->layout()->setSizeConstraint(QLayout::SetFixedSize);
    sub->move(0, 0);
    m_nav->show();

    // F1 shows the help page of the active child window's family. A child
    // with an F1 of its own (the bill windows) keeps it: two enabled keys
    // would cancel each other.
    aContextHelp = new QAction(QStringLiteral("帮助"), this);
    aContextHelp->setObjectName(QStringLiteral("aContextHelp"));
    aContextHelp->setShortcut(QKeySequence(Qt::Key_F1));
    aContextHelp->setShortcutContext(Qt::WindowShortcut);
    addAction(aContextHelp);
    connect(aContextHelp, &QAction::triggered, this, [this] {
        QMdiSubWindow* active = m_mdi->activeSubWindow();
        // With no active child, ShowHelp gets an empty topic.
        ShowHelp(active ? HelpTopicOf(active->widget()) : QString());
    });
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
        // Any action found among the active child's descendants that is bound to F1 alone disables
        // the main F1 action until another child is activated.
        bool own = false;
        if (active && active->widget())
            for (const QAction* a : active->widget()->findChildren<QAction*>())
                if (a->shortcut() == QKeySequence(Qt::Key_F1)) own = true;
        aContextHelp->setEnabled(!own);
        yieldMenuLetters();
    });
}

// One Alt+letter per window: a letter the active child window presses itself
// (打印(P), 保存(S) ...) is not also a menu's, which would make the key take
// turns between them. The menu keeps its letter in its caption and is still
// reached by F10 and the arrows; it takes the letter back with another child.
void TfrmMain::yieldMenuLetters() {
    // Key codes of Alt+letter bindings in the active child; this stays empty when no child is
    // active, so every menu keeps its letter.
    QSet<int> taken;
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    if (QWidget* child = active ? active->widget() : nullptr) {
        const auto take = [&taken](const QKeySequence& key) {
            // Only a single-key sequence with exactly Alt counts, so Ctrl+Alt+S or a two-chord
            // sequence takes nothing.
            if (key.count() == 1 && key[0].keyboardModifiers() == Qt::AltModifier) taken.insert(key[0].key());
        };
        for (const QShortcut* s : child->findChildren<QShortcut*>())
            if (s->isEnabled()) take(s->key());
        for (const QAction* a : child->findChildren<QAction*>())
            for (const QKeySequence& key : a->shortcuts()) take(key);
        for (const QAbstractButton* b : child->findChildren<QAbstractButton*>())
            if (!b->isHidden()) take(QKeySequence::mnemonic(b->text()));
    }
    for (QAction* m : menuBar()->actions()) {
        // The first pass stores the caption, & included, in the "menuTitle" property. Without it,
        // a title stripped of its & could never get its letter back.
        QString title = m->property("menuTitle").toString();
        if (title.isEmpty()) {
            title = m->text();
            m->setProperty("menuTitle", title);
        }
        const QKeySequence letter = QKeySequence::mnemonic(title);
        // For example, if the child binds Alt+S, "销售管理(&S)" has mnemonic Alt+S, so S is taken and
        // the menu shows "销售管理(S)" with no &. Once a child without Alt+S is active, the stored
        // title is restored.
        const bool yielded = !letter.isEmpty() && taken.contains(letter[0].key());
        m->setText(yielded ? QString(title).remove(QLatin1Char('&')) : title);
    }
}

TfrmMain::~TfrmMain() {
    // Child windows go first: they may still use the rights object.
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : subs) delete sub;
    m_global.reset();
    // Both globals are cleared only if they still point at this window, so a newer main window is
    // not unregistered.
    if (g_main == this) g_main = nullptr;
    if (commands::childHost() == this) commands::setChildHost(nullptr);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Work below runs only on the first show; later shows, such as a restore from minimized, skip
    // it.
    if (m_shownOnce) return;
    m_shownOnce = true;
    // The default warehouse is the lowest ID in CK, turned from the query's value into a number
    // and then truncated to int.
    DefaultCkID = int(VarToNumStr(GetSqlValue(QStringLiteral("select Top 1 ID from CK order by ID"))).toDouble());
    // By now the MDI area has its real size, so ClientArea is based on it rather than on the whole
    // window.
    ClientArea = QRect(x(), y() + 15, m_mdi->width() - 20, m_mdi->height() - 50);
}

// The object name serves as the command name for runMenu and as the right name for
// applyMenuRights. A hidden action still gets enabled or disabled by the rights.
QAction* TfrmMain::item(QMenu* menu, const char* name, const QString& caption, bool visible) {
    QAction* action = menu->addAction(caption);
    const QString n = QLatin1String(name);
    action->setObjectName(n);
    action->setVisible(visible);
    connect(action, &QAction::triggered, this, [this, n] { runMenu(n); });
    return action;
}

void TfrmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    // The QMenu and its menu-bar action get the same object name, so menuItem and applyMenuRights
    // find the bar action by that name.
    auto menu = [this, bar](const char* name, const QString& caption, bool visible = true) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        m->menuAction()->setVisible(visible);
        return m;
    };
    auto sub = [](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu* file = menu("File1", QStringLiteral("文件(&F)"));
    item(sub(file, "mnuQcData", QStringLiteral("期初录入")), "N12", QStringLiteral("商品库存初始化录入"));
    item(sub(file, "mnuDataIn", QStringLiteral("Excel数据导入")), "mnuDataIn_HP", QStringLiteral("导入货品资料"));
    file->addSeparator();
    item(file, "mnuBackup", QStringLiteral("备份数据"));
    item(file, "mnuRestore", QStringLiteral("恢复数据"));
    file->addSeparator();
    item(file, "mnuUser", QStringLiteral("用户管理"));
    item(file, "Password_mnu", QStringLiteral("更换密码"));
    item(file, "mnuPopedom", QStringLiteral("权限设置"));
    item(file, "mnuAcount", QStringLiteral("帐套管理"));
    item(file, "mnuSystemSet", QStringLiteral("系统设置"));
    file->addSeparator();
    item(file, "Exit_mnu", QStringLiteral("退出系统"));

    QMenu* base = menu("N2Base", QStringLiteral("基本资料(&B)"));
    item(base, "mnuBm", QStringLiteral("部门资料"));
    item(base, "mnuYg", QStringLiteral("员工资料"));
    item(base, "mnuCk", QStringLiteral("仓库资料"));
    item(base, "mnuGys", QStringLiteral("供应商资料"));
    item(base, "mnuHplb", QStringLiteral("货品类别"));
    item(base, "mnuHp", QStringLiteral("货品资料"));
    // the money registers and the cash menu go with the company's setting
    const bool cash = CashManagementUsed();
    item(base, "mnuSrzclb", QStringLiteral("收入支出类别"), cash);
    item(base, "mnuSfkfs", QStringLiteral("收付款方式"), cash);
    item(base, "mnuZh", QStringLiteral("帐户资料"), cash);
    base->addSeparator();
    item(base, "mnuProject", QStringLiteral("设置..."));

    QMenu* vip = menu("N3Vip", QStringLiteral("会员管理(&V)"));
    item(vip, "mnuVIP", QStringLiteral("会员资料"));
    item(vip, "mnuBbVIPMX", QStringLiteral("会员消费明细表"));

    QMenu* pur = menu("N4Pur", QStringLiteral("采购管理(&P)"));
    item(pur, "mnuCgsh", QStringLiteral("采购入库单"));
    item(pur, "mnuCgfk", QStringLiteral("采购付款单"));
    pur->addSeparator();
    item(pur, "mnuBbHpCgHz", QStringLiteral("货品采购汇总表"));
    item(pur, "mnuBbHpCgMx", QStringLiteral("采购明细表"));
    item(pur, "mnu_CG_Static_Month", QStringLiteral("月采购分析"));

    QMenu* sale = menu("N5Sale", QStringLiteral("销售管理(&S)"));
    item(sale, "mnuXXKD", QStringLiteral("前台销售"));
    item(sale, "mnuPOS", QStringLiteral("POS单"));
    // the tills' contact and offline sales: for whoever reads the retail list
    item(sale, "mnuTills", QStringLiteral("收银机状态"))->setProperty(kRightOf, QStringLiteral("mnuPOS"));
    item(sale, "mnuXssk", QStringLiteral("销售收款单"));
    sale->addSeparator();
    item(sale, "mnuBbHpXsMlHz", QStringLiteral("销售毛利汇总表"));
    item(sale, "mnuBbHpXsMlMx", QStringLiteral("销售毛利明细表"));
    item(sale, "mnuBbLsbc", QStringLiteral("收银交班表"));

    QMenu* stock = menu("N6Stock", QStringLiteral("库存管理(&K)"));
    item(stock, "mnuKcpd", QStringLiteral("盘点单"));
    item(stock, "mnuCkdb", QStringLiteral("仓库调拨单"));
    item(stock, "mnuKctz", QStringLiteral("库存调整单"));
    stock->addSeparator();
    item(stock, "mnuBbCkkcHz", QStringLiteral("库存总帐"));
    item(stock, "mnuBbCkkcMx", QStringLiteral("库存明细表"));
    item(stock, "mnuBbCkbj", QStringLiteral("库存报警明细表"));

    QMenu* cashMenu = menu("N7Cash", QStringLiteral("现金管理(&C)"), cash);
    item(cashMenu, "mnuFykz", QStringLiteral("费用开支单"));
    item(cashMenu, "mnuYhckqk", QStringLiteral("银行存取款单"));
    item(cashMenu, "mnuQtsr", QStringLiteral("其它收入单"));
    cashMenu->addSeparator();
    item(cashMenu, "mnuXjyhBb", QStringLiteral("现金银行总帐表"));
    item(cashMenu, "mnuBbSzLsz", QStringLiteral("收入支出流水帐表"));
    item(cashMenu, "mnuBbSzHz", QStringLiteral("费用开支及其它收入汇总表"));
    item(cashMenu, "mnuBbSzMx", QStringLiteral("费用开支及其它收入明细表"));

    QMenu* window = menu("Window_mnu", QStringLiteral("窗口(&W)"));
    item(window, "Cascade_mnu", QStringLiteral("层叠"));
    item(window, "Horizontally_mnu", QStringLiteral("平铺"));
    item(window, "MinAll_mnu", QStringLiteral("全部最小"));
    item(window, "CloseAll_mnu", QStringLiteral("全部关闭"));
    // Marks where the window list starts; everything after it is rebuilt each time the menu opens.
    QAction* listSeparator = window->addSeparator();
    // The platform's window list: one entry per open child window.
    connect(window, &QMenu::aboutToShow, this, [this, window, listSeparator] {
        const auto actions = window->actions();
        bool after = false;
        // Actions after the separator are removed and deleted later. The flag is set only after
        // the test, so the separator itself stays.
        for (QAction* a : actions) {
            if (after) {
                window->removeAction(a);
                a->deleteLater();
            }
            if (a == listSeparator) after = true;
        }
        const auto subs = m_mdi->subWindowList();
        int n = 1;
        for (QMdiSubWindow* s : subs) {
            // Entries are numbered in subWindowList order, and the third window gets "&3 " before
            // its title. The navigation window is listed too, and the active window is checked.
            QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(n++).arg(s->windowTitle()));
            a->setCheckable(true);
            a->setChecked(s == m_mdi->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, s] {
                m_mdi->setActiveSubWindow(s);
                s->show();
            });
        }
    });

    QMenu* tools = menu("Tools1", QStringLiteral("工具(&T)"));
    item(tools, "Tool_mnu", QStringLiteral("万年历"));
    // Shown: the menu rights enable it for the groups that hold it.
    item(tools, "mnuLog", QStringLiteral("操作日志"));

    QMenu* help = menu("Help1", QStringLiteral("帮助(&H)"));
    item(help, "HelpBook_mnu", QStringLiteral("系统帮助"));
    item(help, "About_mnu", QStringLiteral("访问主页"));
    help->addSeparator();
    item(help, "mbAbout", QStringLiteral("关于"));
}

void TfrmMain::applyMenuRights() {
    TSystemFunctionRight* right = m_global->FunctionRight();
    right->AllowedMenus.clear();
    // The system user is granted everything without a query. AllowedMenus is rebuilt from empty
    // with no repeated names.
    const bool sys = session::IsSysUser(LoginUserCode);
    QSet<QString> granted;
    if (!sys) granted = groupObjects();
    // Only actions named with the "mnu" prefix are checked; others such as Exit_mnu, Cascade_mnu
    // or the top menus stay enabled. Submenu actions such as mnuQcData are checked as well.
    const auto actions = findChildren<QAction*>();
    for (QAction* a : actions) {
        const QString name = a->objectName();
        if (!name.startsWith(QLatin1String("mnu"))) continue;
        const QString object = a->property(kRightOf).toString();
        // For example, if the group holds mnuPOS but not mnuTills, both are enabled; if it holds
        // only mnuTills, mnuTills is disabled.
        const bool allowed = sys || granted.contains(object.isEmpty() ? name : object);
        a->setEnabled(allowed);
        if (allowed && !right->AllowedMenus.contains(name)) right->AllowedMenus << name;
    }
}

QAction* TfrmMain::menuItem(const QString& name) const {
    // Searches every descendant and returns the first match; only actions match, so a QMenu
    // sharing the name is not returned.
    const auto actions = findChildren<QAction*>(name);
    return actions.isEmpty() ? nullptr : actions.first();
}

QLabel* TfrmMain::statusPanel(int index) const { return m_panels.value(index); }

void TfrmMain::runMenu(const QString& name) { commands::runMenuCommand(name, this); }

void TfrmMain::showHelp() { ShowHelp(); }

void TfrmMain::showAbout() {
    TfrmStart about(this);
    about.setAboutFlag(true);
    about.exec();
}

QList<QWidget*> TfrmMain::childForms() const {
    QList<QWidget*> forms;
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow* s : subs)
        if (s->widget()) forms << s->widget();
    return forms;
}

QWidget* TfrmMain::showChild(const QString& className, const std::function<QWidget*()>& create) {
    // The child's object name is the class name without its first character, so "TfrmSysUser"
    // looks for "frmSysUser", the name that class sets on itself.
    const QString name = className.mid(1);
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow* s : subs) {
        // A window already open is restored, shown and activated, and create is not called.
        if (s->widget() && s->widget()->objectName() == name) {
            if (s->isMinimized()) s->showNormal();
            s->show();
            m_mdi->setActiveSubWindow(s);
            return s->widget();
        }
    }
    // The count includes the navigation window.
    if (subs.size() >= commands::kMaxChildWindows) {
        DialogService::inform(QStringLiteral("打开太多的窗体，请关掉不必要的窗体！"), session::ProductTitle(),
                              platform::MsgIcon::Information);
        return nullptr;
    }
    QWidget* w = create();
    // A null result from create adds nothing and returns null.
    if (!w) return nullptr;
    w->setObjectName(name);
    // The widget and its sub-window are both deleted when closed, so the next showChild for that
    // class creates a new one.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* s = m_mdi->addSubWindow(w);
    s->setAttribute(Qt::WA_DeleteOnClose);
    s->show();
    m_mdi->setActiveSubWindow(s);
    // Called here because the activation signal can fire before the new window's buttons and
    // shortcuts are in place.
    yieldMenuLetters();  // the letters a window binds when first shown
    return w;
}

QList<QMdiSubWindow*> TfrmMain::otherChildren() const {
    QList<QMdiSubWindow*> list;
    const auto subs = m_mdi->subWindowList();
    for (QMdiSubWindow* s : subs)
        if (s->windowTitle() != kNavigationCaption) list << s;
    return list;
}

// Each window gets two thirds of the area, and each is placed 24 pixels further down and right.
// With a 600-pixel-high area the windows are 400 high, so they sit at offsets 0 to 192; after 192
// the next offset, 216, would pass the bottom, so it starts again at 0.
void TfrmMain::cascadeChildren() {
    int offset = 0;
    const int step = 24;
    for (QMdiSubWindow* s : otherChildren()) {
        s->showNormal();
        const QSize size(m_mdi->width() * 2 / 3, m_mdi->height() * 2 / 3);
        s->setGeometry(QRect(QPoint(offset, offset), size));
        s->raise();
        offset += step;
        if (offset + size.height() > m_mdi->height()) offset = 0;
    }
}

// The column count is the smallest number whose square is at least the window count, and the rows
// are rounded up. With 5 windows there are 3 columns and 2 rows, each cell a third wide and half
// high, and the second row holds two windows.
void TfrmMain::tileChildren() {
    const auto list = otherChildren();
    if (list.isEmpty()) return;
    int cols = 1;
    while (cols * cols < list.size()) ++cols;
    const int rows = (int(list.size()) + cols - 1) / cols;
    const int w = m_mdi->width() / cols;
    const int h = m_mdi->height() / rows;
    for (int i = 0; i < list.size(); ++i) {
        list[i]->showNormal();
        list[i]->setGeometry((i % cols) * w, (i / cols) * h, w, h);
    }
}

void TfrmMain::minimizeAllChildren() {
    for (QMdiSubWindow* s : otherChildren()) s->showMinimized();
}

void TfrmMain::closeAllChildren() {
    for (QMdiSubWindow* s : otherChildren()) s->close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // No is the default answer; anything but Yes keeps the program running.
    if (DialogService::ask(QStringLiteral("确实要退出系统吗？"), QStringLiteral("退出系统"),
                           platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) != platform::Yes) {
        event->ignore();
        return;
    }
    // Each child window asks about its own unsaved work; one that stays keeps the program running.
    for (QMdiSubWindow* s : otherChildren()) {
        if (!s->close()) {
            event->ignore();
            return;
        }
    }
    // Both connections are closed before the application quits.
    if (Data) {
        Data->cn->close();
        Data->CnBb->close();
    }
    event->accept();
    QCoreApplication::quit();
}
