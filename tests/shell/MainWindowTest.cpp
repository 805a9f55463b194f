#include "ShellFixture.h"

#include "admin/TSystemSetFrm.h"
#include "app/ProgramIcon.h"
#include "commands/ChildWindows.h"
#include "commands/MenuCommands.h"
#include "dataset/ClientDataSet.h"
#include "reports/TFrmRptModal.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "session/SysConfig.h"
#include "session/THelpWindow.h"
#include "shell/TfrmMDIClient.h"
#include "shell/TfrmMain.h"
#include "widgets/DataControls.h"
#include "widgets/ModalWindowHook.h"
#include "widgets/TitleWidth.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include "net/ServerConnection.h"

using platform::ModalWindowHook;

class MainWindowTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        connectData();
    }
    void TearDown() override {
        main.reset();
        ShellFixture::TearDown();
    }
    void openMain() {
        main = std::make_unique<TfrmMain>();
        main->resize(1024, 700);
        main->show();
    }
    QList<QAction*> mnuItems() const {
        QList<QAction*> list;
        for (QAction* a : main->findChildren<QAction*>())
            if (a->objectName().startsWith(QLatin1String("mnu"))) list << a;
        return list;
    }
    QWidget* navItem(const QString& name) const {
        for (QWidget* w : main->navigation()->items())
            if (w->objectName() == name) return w;
        return nullptr;
    }
    std::unique_ptr<TfrmMain> main;
};

TEST_F(MainWindowTest, SysHasEveryItemAndTheSessionInTheStatusBar) {
    signIn(QStringLiteral("sys"), QStringLiteral("系统管理组"));
    LoginUserName = QStringLiteral("系统管理员");
    openMain();
    const auto items = mnuItems();
    ASSERT_GT(items.size(), 40);
    for (QAction* a : items) {
        // A hidden action reports itself disabled; it is still allowed.
        if (a->isVisible()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
        EXPECT_TRUE(FunctionRight()->AllowedMenus.contains(a->objectName())) << a->objectName().toStdString();
    }
    for (QWidget* w : main->navigation()->items()) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(FunctionRight()->AllowedMenus.contains(QStringLiteral("mnuHp")));
    EXPECT_EQ(main->statusPanel(0)->text(), QStringLiteral("帐套：演示帐套"));
    EXPECT_EQ(main->statusPanel(1)->text(), QStringLiteral("操作员：系统管理员"));
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuZh"))->isVisible());   // cash management is used by default
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuLog"))->isVisible());  // the owner reads the log
    EXPECT_EQ(main->menuItem(QStringLiteral("Tool_mnu"))->text(), QStringLiteral("万年历"));
    // The navigation window opens on the sales page.
    EXPECT_EQ(main->navigation()->PageControl1->currentIndex(), 3);
    EXPECT_EQ(main->navigation()->flatButton(QStringLiteral("FlatBInvend"))->width(), 107);
    // Menu items and navigation items run the commands registered under their names.
    QStringList ran;
    QList<commands::MenuCommand> before;
    for (const char* name : {"mnuXXKD", "mnuPassword", "mnuBbHpXsMlHz"})
        before << commands::menuCommand(QLatin1String(name));
    for (const char* name : {"mnuXXKD", "mnuPassword", "mnuBbHpXsMlHz"})
        commands::registry().menuCommands.replace(QLatin1String(name),
                                                  [&ran, name](QWidget*) { ran << QLatin1String(name); });
    main->menuItem(QStringLiteral("mnuXXKD"))->trigger();
    main->menuItem(QStringLiteral("Password_mnu"))->trigger();
    static_cast<TFrameBase*>(navItem(QStringLiteral("mnuLl")))->picture()->click();  // the retail button
    static_cast<TFrameBase*>(navItem(QStringLiteral("mnuBbHpXsMlHz")))
        ->picture()
        ->click();  // reports act on their link
    EXPECT_EQ(ran, (QStringList{QStringLiteral("mnuXXKD"), QStringLiteral("mnuPassword"), QStringLiteral("mnuXXKD")}));
    int i = 0;
    for (const char* name : {"mnuXXKD", "mnuPassword", "mnuBbHpXsMlHz"})
        commands::registry().menuCommands.replace(QLatin1String(name), before[i++]);
    main->navigation()->flatButtonClick(main->navigation()->flatButton(QStringLiteral("FlatBSystem")));
    EXPECT_EQ(main->navigation()->PageControl1->currentIndex(), 4);
    EXPECT_EQ(main->navigation()->flatButton(QStringLiteral("FlatBInvend"))->width(), 83);
}

// Every item of the main menu and of the navigation window opens its window
// or is listed as not yet available and says so when clicked.
TEST_F(MainWindowTest, EveryItemHasACommandOrSaysItIsNotYetAvailable) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    QStringList items;
    for (QAction* a : main->menuBar()->findChildren<QAction*>())
        if (!a->menu() && !a->isSeparator() && !a->objectName().isEmpty()) items << a->objectName();
    for (QWidget* w : main->navigation()->items())
        if (qobject_cast<TFrameBase*>(w)) items << w->objectName();
    ASSERT_GT(items.size(), 60);
    for (const QString& name : items)
        EXPECT_TRUE(commands::menuCommand(name) || commands::isPendingMenuItem(name))
            << name.toStdString() << " does nothing when clicked";
    // The list holds only items still without a window.
    for (const QString& name : commands::pendingMenuItems())
        EXPECT_FALSE(commands::menuCommand(name))
            << name.toStdString() << " has a command now: take it out of the list of items not yet available";

    // An item still without a window says so when clicked (once every item
    // has its window the list is empty).
    if (commands::pendingMenuItems().isEmpty()) return;
    const QString pending = commands::pendingMenuItems().first();
    EXPECT_FALSE(commands::runMenuCommand(pending, main.get()));
    EXPECT_EQ(dialogs->messageTexts(), QStringList{commands::pendingMessage(pending)});
    EXPECT_TRUE(dialogs->messageTexts().first().contains(QStringLiteral("尚未提供")));
}

TEST_F(MainWindowTest, GroupsSeeOnlyTheirItems) {
    makeGroup(QStringLiteral("收银组"), 1,
              {QStringLiteral("mnuXXKD"), QStringLiteral("mnuHp"), QStringLiteral("mnuLl")});
    makeGroup(QStringLiteral("无权组"), 1, {});
    signIn(QStringLiteral("CASH"), QStringLiteral("收银组"));
    openMain();
    for (QAction* a : mnuItems()) {
        const bool granted = a->objectName() == QLatin1String("mnuXXKD") || a->objectName() == QLatin1String("mnuHp");
        EXPECT_EQ(a->isEnabled(), granted) << a->objectName().toStdString();
    }
    EXPECT_EQ(FunctionRight()->AllowedMenus.size(), 2);
    EXPECT_TRUE(navItem(QStringLiteral("mnuHp"))->isEnabled());
    EXPECT_TRUE(navItem(QStringLiteral("mnuLl"))->isEnabled());
    EXPECT_FALSE(navItem(QStringLiteral("mnuCk"))->isEnabled());
    main.reset();

    signIn(QStringLiteral("NONE"), QStringLiteral("无权组"));
    openMain();
    for (QAction* a : mnuItems()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QWidget* w : main->navigation()->items()) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (const char* free : {"Password_mnu", "Cascade_mnu", "CloseAll_mnu", "Tool_mnu", "HelpBook_mnu", "Exit_mnu"})
        EXPECT_TRUE(main->menuItem(QLatin1String(free))->isEnabled()) << free;
    EXPECT_TRUE(FunctionRight()->AllowedMenus.isEmpty());
}

TEST_F(MainWindowTest, NineChildWindowsAtMostAndOneInstancePerClass) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    int created = 0;
    auto make = [&created] {
        ++created;
        return new QWidget;
    };
    for (int i = 1; i <= 8; ++i)
        ASSERT_NE(commands::ShowChildForm(main.get(), QStringLiteral("TfrmDummy%1").arg(i), make), nullptr);
    EXPECT_EQ(main->childForms().size(), 9);  // the navigation window counts
    // An open class is brought forward, not opened twice.
    QWidget* again = commands::ShowChildForm(main.get(), QStringLiteral("TfrmDummy3"), make);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->objectName(), QStringLiteral("frmDummy3"));
    EXPECT_EQ(created, 8);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    // The tenth is refused.
    EXPECT_EQ(commands::ShowChildForm(main.get(), QStringLiteral("TfrmDummy9"), make), nullptr);
    EXPECT_EQ(created, 8);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("打开太多的窗体，请关掉不必要的窗体！")});

    // The window menu leaves the navigation window alone.
    main->menuItem(QStringLiteral("MinAll_mnu"))->trigger();
    for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
        EXPECT_EQ(s->isMinimized(), s->widget() != main->navigation());
    main->menuItem(QStringLiteral("Cascade_mnu"))->trigger();
    main->menuItem(QStringLiteral("CloseAll_mnu"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(main->childForms().size(), 1);
    EXPECT_EQ(main->childForms().first(), main->navigation());
}

TEST_F(MainWindowTest, LeavingAsksFirst) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    dialogs->queueAnswer(platform::No);
    main->menuItem(QStringLiteral("Exit_mnu"))->trigger();
    EXPECT_TRUE(main->isVisible());
    ASSERT_EQ(dialogs->prompts().size(), 1);
    EXPECT_EQ(dialogs->prompts().first().message.text, QStringLiteral("确实要退出系统吗？"));
    EXPECT_EQ(dialogs->prompts().first().message.caption, QStringLiteral("退出系统"));
    EXPECT_TRUE(data->cn->isConnected());
    dialogs->queueAnswer(platform::Yes);
    main->menuItem(QStringLiteral("Exit_mnu"))->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(data->cn->isConnected());
}

// 系统帮助 shows the contents in the program's own help window (no browser
// needed); F1 shows the page of the active window's family; a link to the
// outside goes to the browser, and when none opens the address is said.
TEST_F(MainWindowTest, HelpShowsItsPagesInAWindowOfItsOwn) {
    using Kind = platform::ScriptedDialogService::Kind;
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    QAction* help = main->menuItem(QStringLiteral("HelpBook_mnu"));
    help->trigger();
    ASSERT_EQ(dialogs->prompts(Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs->prompts(Kind::Error).first().text.startsWith(QStringLiteral("找不到帮助文件")));

    // The shipped pages: the contents links a page for every family of windows.
    const QDir shipped(QStringLiteral(SHOPDESK_HELP_FOLDER));
    ASSERT_TRUE(QDir(home->path()).mkpath(QStringLiteral("help")));
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), home->path() + QStringLiteral("/help/") + name));
    QFile index(shipped.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(index.readAll());
    for (const char* page : {"start", "registers", "bills", "till", "reports", "money", "admin", "print", "import"}) {
        EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1.html\"").arg(QLatin1String(page)))) << page;
        EXPECT_TRUE(shipped.exists(QLatin1String(page) + QStringLiteral(".html"))) << page;
    }

    help->trigger();
    THelpWindow* window = main->findChild<THelpWindow*>();
    if (!window)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<THelpWindow*>(w)) window = h;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Browser->source().fileName(), QStringLiteral("index.html"));
    EXPECT_TRUE(window->Browser->toPlainText().contains(QStringLiteral("目录")));
    // One style sheet for every page: each links it, none repeats a style of
    // its own, and the window applies it (the title's colour is the sheet's).
    for (const QString& name : shipped.entryList({QStringLiteral("*.html")})) {
        QFile page(shipped.filePath(name));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString html = QString::fromUtf8(page.readAll());
        EXPECT_FALSE(html.contains(QStringLiteral("<style"))) << name.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("href=\"help.css\""))) << name.toStdString();
    }
    QColor titleColour;
    for (QTextBlock b = window->Browser->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() == 1) {
            titleColour = b.charFormat().foreground().color();
            if (b.begin() != b.end()) titleColour = b.begin().fragment().charFormat().foreground().color();
            break;
        }
    EXPECT_EQ(titleColour, QColor(0x1e, 0x5a, 0xa0));
    EXPECT_TRUE(dialogs->prompts(Kind::OpenUrl).isEmpty()) << "no browser is needed";

    // F1 in a child window shows its family's page, in the same help window.
    struct Case {
        const char* item;
        const char* page;
    };
    for (const Case& c :
         {Case{"mnuBbCkbj", "reports.html"}, Case{"mnuHp", "registers.html"}, Case{"mnuLog", "admin.html"}}) {
        main->menuItem(QLatin1String(c.item))->trigger();
        QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
        ASSERT_NE(active, nullptr) << c.item;
        QApplication::setActiveWindow(main.get());
        active->widget()->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : active->widget(), Qt::Key_F1);
        EXPECT_EQ(window->Browser->source().fileName().toStdString(), c.page) << c.item;
        active->close();
    }

    // A link to the outside.
    emit window->Browser->anchorClicked(QUrl(QStringLiteral("https://example.org/manual")));
    ASSERT_EQ(dialogs->prompts(Kind::OpenUrl).size(), 1);
    dialogs->urlsOpen = false;
    emit window->Browser->anchorClicked(QUrl(QStringLiteral("https://example.org/manual")));
    EXPECT_TRUE(dialogs->prompts(Kind::Error).last().text.contains(QStringLiteral("https://example.org/manual")));
    window->close();
}

// 访问主页 is a setting of the workstation: hidden while none is set, then it
// opens that page, and without a browser says so, with the address.
TEST_F(MainWindowTest, HomePageIsASettingAndWithoutABrowserSaysSo) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    using Kind = platform::ScriptedDialogService::Kind;
    EXPECT_FALSE(main->menuItem(QStringLiteral("About_mnu"))->isVisible());

    const QString page = QStringLiteral("https://shop.example.org/");
    ASSERT_TRUE(session::WriteSysConfigValue(session::SysConfigPath(), QStringLiteral("HomePage"), page));
    main.reset();
    openMain();
    QAction* home = main->menuItem(QStringLiteral("About_mnu"));
    EXPECT_TRUE(home->isVisible());
    home->trigger();
    ASSERT_EQ(dialogs->prompts(Kind::OpenUrl).size(), 1);
    EXPECT_EQ(dialogs->prompts(Kind::OpenUrl).first().text, page);
    EXPECT_TRUE(dialogs->prompts(Kind::Error).isEmpty());
    dialogs->urlsOpen = false;
    home->trigger();
    ASSERT_EQ(dialogs->prompts(Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs->prompts(Kind::Error).first().text.contains(page));
}

// A menu item and its navigation item call a window by the name the window
// shows in its title, and every window shows the program's icon.
TEST_F(MainWindowTest, MenuAndNavigationItemsNameTheirWindowsAsTheWindowsDo) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    app::installProgramIcon();
    openMain();
    const QIcon program = QApplication::windowIcon();
    ASSERT_FALSE(program.isNull());
    // Windows that come up modal (some reports): their title and icon, then closed.
    ModalWindowHook hook;
    QString modalTitle;
    hook.on(
        QStringLiteral("TFrmBase"),
        [&](QWidget* w) {
            modalTitle = w->windowTitle();
            EXPECT_EQ(w->windowIcon().cacheKey(), program.cacheKey()) << modalTitle.toStdString();
            w->close();
        },
        false);
    const auto plain = [](QString text) {
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));  // a report item's link
        text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
        text.remove(QLatin1Char('&'));
        return text.remove(QRegularExpression(QStringLiteral("[.。…]+$")));
    };
    const char* items[] = {
        "mnuBm",       "mnuYg",         "mnuCk",         "mnuGys",      "mnuHplb",     "mnuHp",
        "mnuVIP",      "mnuBbVIPMX",    "mnuCgsh",       "mnuBbHpCgHz", "mnuBbHpCgMx", "mnu_CG_Static_Month",
        "mnuPOS",      "mnuBbHpXsMlHz", "mnuBbHpXsMlMx", "mnuKcpd",     "mnuCkdb",     "mnuKctz",
        "mnuBbCkkcHz", "mnuBbCkkcMx",   "mnuBbCkbj",     "mnuLog"};
    for (const char* name : items) {
        QAction* item = main->menuItem(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        modalTitle.clear();
        item->trigger();
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        if (modalTitle.isEmpty()) {
            ASSERT_NE(sub, nullptr) << name;
            ASSERT_NE(sub->widget(), main->navigation()) << name;
        }
        // A bill kind's item opens the list of its bills, "<name>总表".
        const QString title = modalTitle.isEmpty() ? sub->widget()->windowTitle() : modalTitle;
        const auto names = [&title](const QString& text) {
            return title == text || title == text + QStringLiteral("总表");
        };
        EXPECT_TRUE(names(plain(item->text())))
            << name << ": " << item->text().toStdString() << " / " << title.toStdString();
        if (auto* nav = qobject_cast<TFrameBase*>(navItem(QLatin1String(name)))) {
            EXPECT_TRUE(names(plain(nav->caption())))
                << name << ": " << nav->caption().toStdString() << " / " << title.toStdString();
        }
        if (!modalTitle.isEmpty()) continue;
        EXPECT_EQ(sub->windowIcon().cacheKey(), program.cacheKey()) << name;
        sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (QAction* a : main->findChildren<QAction*>())
        EXPECT_FALSE(a->text().contains(QLatin1String("...."))) << a->text().toStdString();
}

// Every menu of the menu bar opens with Alt and its own letter.
TEST_F(MainWindowTest, MenusHaveMnemonicsOfTheirOwn) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    QList<QKeySequence> letters;
    for (QAction* a : main->menuBar()->actions()) {
        if (!a->menu()) continue;
        const QKeySequence letter = QKeySequence::mnemonic(a->text());
        EXPECT_FALSE(letter.isEmpty()) << a->text().toStdString();
        EXPECT_FALSE(letters.contains(letter)) << a->text().toStdString();
        letters << letter;
    }
    EXPECT_GE(letters.size(), 8);
}

// A navigation item that opens another menu item's window follows that
// item's right: a cashier allowed the front-desk sale finds 前台销售 enabled.
TEST_F(MainWindowTest, NavigationItemFollowsTheRightOfTheWindowItOpens) {
    makeGroup(QStringLiteral("收银组"), 1, {QStringLiteral("mnuXXKD")});
    signIn(QStringLiteral("C1"), QStringLiteral("收银组"));
    openMain();
    TfrmMDIClient* nav = main->navigation();
    auto* retail = nav->findChild<QWidget*>(QStringLiteral("mnuLl"));
    auto* users = nav->findChild<QWidget*>(QStringLiteral("mnuUser"));
    ASSERT_NE(retail, nullptr);
    ASSERT_NE(users, nullptr);
    EXPECT_TRUE(retail->isEnabled());
    EXPECT_FALSE(users->isEnabled());
}

// The navigation window by keyboard alone: Tab and the arrow keys walk the
// page buttons and the items, Enter or Space opens the focused item, and the
// focused item shows that it has the focus.
TEST_F(MainWindowTest, NavigationIsWalkedByKeyboard) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    server->runAsServer("001",
                        "update CompanyInfo set fLawMan = '王经理', fWhich = '0571-88886666', "
                        "fHomePage = 'shop@example.com'");
    openMain();
    QApplication::setActiveWindow(main.get());
    TfrmMDIClient* nav = main->navigation();
    QStringList ran;
    const QStringList names{QStringLiteral("mnuXXKD"), QStringLiteral("mnuBbHpXsMlHz"), QStringLiteral("mnuBbHpXsMlMx"),
                            QStringLiteral("mnuUser")};
    QList<commands::MenuCommand> before;
    for (const QString& name : names) before << commands::menuCommand(name);
    for (const QString& name : names)
        commands::registry().menuCommands.replace(name, [&ran, name](QWidget*) { ran << name; });
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };

    // The sales page's button has the focus; Right goes to the page's first item.
    EXPECT_EQ(focused(), QStringLiteral("FlatBInvend"));
    press(Qt::Key_Right);
    ASSERT_EQ(focused(), QStringLiteral("mnuLl"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("mnuBbHpXsMlHz"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("mnuLl"));
    press(Qt::Key_Return);  // the retail item runs the front-desk sale
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("mnuBbHpXsMlHz"));
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("mnuBbHpXsMlMx"));
    press(Qt::Key_Space);  // a report item opens by keyboard as its link does
    press(Qt::Key_Left);
    press(Qt::Key_Left);  // from the first column back to the page's button
    EXPECT_EQ(focused(), QStringLiteral("FlatBInvend"));
    // Up and Down move between the page buttons and show their pages.
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("FlatBSystem"));
    EXPECT_EQ(nav->PageControl1->currentIndex(), 4);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("mnuUser"));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ran,
              (QStringList{QStringLiteral("mnuXXKD"), QStringLiteral("mnuBbHpXsMlMx"), QStringLiteral("mnuUser")}));

    // The focused item is drawn with a frame.
    const QImage withFocus = nav->findChild<QWidget*>(QStringLiteral("mnuUser"))->grab().toImage();
    nav->flatButton(QStringLiteral("FlatBSystem"))->setFocus();
    const QImage withoutFocus = nav->findChild<QWidget*>(QStringLiteral("mnuUser"))->grab().toImage();
    EXPECT_NE(withFocus, withoutFocus);

    // The contact page shows the company record's details; its e-mail is a
    // link, one focus stop walked like the items and opened by Enter.
    nav->flatButton(QStringLiteral("FlatBSystem"))->setFocus();
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), QStringLiteral("FlatBAbout"));
    for (const auto& [name, text] :
         {std::pair{"lblContact1", "联系人：王经理"}, {"lblContact4", "联系电话：0571-88886666"}}) {
        auto* label = nav->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
    }
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("lblContact6"));
    auto* mail = nav->findChild<QWidget*>(QStringLiteral("lblContact6"));
    const QImage mailFocused = mail->grab().toImage();
    press(Qt::Key_Return);
    const QList<platform::ScriptedDialogService::Prompt> opened =
        dialogs->prompts(platform::ScriptedDialogService::Kind::OpenUrl);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().text, QStringLiteral("mailto:shop@example.com"));
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), QStringLiteral("FlatBAbout"));
    EXPECT_NE(mail->grab().toImage(), mailFocused);

    int i = 0;
    for (const QString& name : names) commands::registry().menuCommands.replace(name, before[i++]);
}

// The cash menu, its navigation page and the money registers are shown; a
// company that keeps its money elsewhere turns them off in the settings
// (stored for every workstation), and on again.
TEST_F(MainWindowTest, CashManagementFollowsTheCompanySetting) {
    signIn(QStringLiteral("sys"), QStringLiteral("系统管理组"));
    const auto shown = [this] {
        openMain();
        const QStringList names{QStringLiteral("N7Cash"), QStringLiteral("mnuZh"), QStringLiteral("mnuSrzclb"),
                                QStringLiteral("mnuSfkfs")};
        int visible = 0;
        for (const QString& n : names) visible += main->menuItem(n)->isVisible() ? 1 : 0;
        const bool page = main->navigation()->flatButton(QStringLiteral("FlatBCw"))->isVisibleTo(main->navigation());
        main.reset();
        return page && visible == names.size() ? 1 : !page && visible == 0 ? 0 : -1;
    };
    EXPECT_EQ(shown(), 1);
    for (const bool use : {false, true}) {
        SCOPED_TRACE(use);
        TSystemSetFrm w;
        w.show();
        w.fUseCash->setFocus();
        ASSERT_NE(w.fUseCash->isChecked(), use);
        QTest::keyClick(w.fUseCash, Qt::Key_Space);
        w.btnOk_New->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(server->scalarAsServer("001", "select fUseCash <> 0 from CompanyInfo"), use ? "1" : "0");
        EXPECT_EQ(shown(), use ? 1 : 0);
    }
}
// Every report opened from its menu item is a child window of the main
// window, has the keyboard and runs on F9.
TEST_F(MainWindowTest, EveryReportRunsOnF9WhereItOpens) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    QApplication::setActiveWindow(main.get());
    const auto pressF9 = [](TFrmRptModal* report) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(report->isAncestorOf(focus)) << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_F9);
        EXPECT_TRUE(report->cdsQry->isActive());
    };
    for (const char* item : {"mnuBbCkkcHz", "mnuBbCkkcMx", "mnuBbCkbj", "mnuBbHpCgMx", "mnuBbHpCgHz", "mnuBbHpXsMlHz",
                             "mnuBbHpXsMlMx", "mnuBbVIPMX"}) {
        SCOPED_TRACE(item);
        main->menuItem(QLatin1String(item))->trigger();
        auto* sub = main->findChild<QMdiArea*>()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        auto* report = qobject_cast<TFrmRptModal*>(sub->widget());
        ASSERT_NE(report, nullptr);
        pressF9(report);
        sub->close();
    }
}

// A child window opens where its user last left it, kept inside the main
// window; another user has a place of their own.
TEST_F(MainWindowTest, ChildWindowsOpenWhereTheirUserLeftThem) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    const auto open = [this] {
        main->menuItem(QStringLiteral("mnuBbCkkcHz"))->trigger();
        return main->mdiArea()->activeSubWindow();
    };
    QMdiSubWindow* sub = open();
    ASSERT_NE(sub, nullptr);
    const QRect first = sub->geometry();
    const QRect left(37, 21, 610, 333);
    sub->setGeometry(left);
    sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sub = open();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->geometry(), left);
    sub->setGeometry(QRect(500, 400, 4000, 3000));  // larger than the main window
    sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sub = open();
    EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(sub->geometry()));
    sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    signIn(QStringLiteral("C1"), QStringLiteral("系统管理组"));
    sub = open();
    EXPECT_EQ(sub->geometry(), first);
    sub->close();
}

// A dialog is at least as wide as its title needs; one of fixed width stays.
TEST_F(MainWindowTest, DialogsAreAsWideAsTheirTitles) {
    QDialog narrow;
    narrow.setWindowTitle(QStringLiteral("设置密码 - 一个名字很长很长的收银员和他的班组"));
    narrow.resize(160, 90);
    narrow.show();
    EXPECT_GE(narrow.width(), platform::titleBarWidth(&narrow));
    QDialog fixed;
    fixed.setWindowTitle(narrow.windowTitle());
    fixed.setFixedSize(160, 90);
    fixed.show();
    EXPECT_EQ(fixed.width(), 160);
}

// Opening and closing a register and a report, as a clerk does all day, leaves
// nothing behind: after the first round (which reads lookups and layouts once)
// the objects alive under the program, its windows and its data modules stay
// as many however often it is done.
TEST_F(MainWindowTest, OpeningAndClosingARegisterAndAReportLeavesNothingBehind) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    QApplication::setActiveWindow(main.get());
    const auto round = [this] {
        for (const char* item : {"mnuHp", "mnuBbCkkcHz"}) {
            main->menuItem(QLatin1String(item))->trigger();
            QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
            ASSERT_NE(sub, nullptr) << item;
            if (auto* report = qobject_cast<TFrmRptModal*>(sub->widget())) report->btnFind->click();
            sub->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    const std::function<int(const QObject*)> count = [&count](const QObject* o) {
        int n = 1;
        for (const QObject* child : o->children()) n += count(child);
        return n;
    };
    const auto alive = [&] {
        int n = count(QCoreApplication::instance()) + count(data.get()) + count(dataBb.get());
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (!w->parent()) n += count(w);
        return n;
    };
    round();
    round();
    const int settled = alive();
    for (int i = 0; i < 10; ++i) round();
    EXPECT_EQ(alive(), settled);
    EXPECT_EQ(main->childForms().size(), 1);
}

// One Alt+letter per window: while a register whose 打印(P) is on its tool bar
// is the active child, Alt+P prints it (and opens no 采购管理 menu); the menu
// gets its letter back when the register closes.
TEST_F(MainWindowTest, AChildWindowsLetterIsNotAlsoAMenus) {
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    openMain();
    QApplication::setActiveWindow(main.get());
    QAction* purchase = main->findChild<QMenu*>(QStringLiteral("N4Pur"))->menuAction();
    EXPECT_EQ(purchase->text(), QStringLiteral("采购管理(&P)"));

    main->menuItem(QStringLiteral("mnuHp"))->trigger();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(purchase->text(), QStringLiteral("采购管理(P)"));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(sub->isAncestorOf(focus));
    dialogs->clear();
    QTest::keyClick(focus, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(dialogs->prompts(platform::ScriptedDialogService::Kind::PrintPreview).size(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(purchase->text(), QStringLiteral("采购管理(&P)"));
}
