// The user register, its editor with the group filter, and the password change.

#include "ShellFixture.h"
#include "TestSignIn.h"

#include "Protocol.h"
#include "admin/TfrmSysPassword.h"
#include "admin/TfrmSysUser.h"
#include "admin/TfrmSysUserEdit.h"
#include "admin/UserGroupFilter.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "session/TfrmLogin.h"
#include "widgets/DataControls.h"
#include "widgets/ModalWindowHook.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using Kind = platform::ScriptedDialogService::Kind;

// Fixture signed in as SYS through the group passed to signIn, with LoginUserID set to 1. Tests
// drive the user register window, register a handler for the modal editor's class name with
// hook.on, and read hook.fired() afterwards.
class UsersTest : public ShellFixture {
protected:
    // Base SetUp runs first, and the data connection must exist before signIn. LoginUserID 1 is
    // the ID of the SYS row that the tests below locate and rewrite.
    void SetUp() override {
        ShellFixture::SetUp();
        connectData();
        signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
        LoginUserID = 1;
    }
    // Handlers registered with on() are tied to a window class name; fired() tells a test how
    // often its handler ran.
    platform::ModalWindowHook hook;
};

// Runs the same checks with SYS's code stored first in upper case and then in lower case. Both
// times, modify and delete must refuse with their messages, never open the editor, and leave row 1
// in place.
TEST_F(UsersTest, SysIsNeitherChangedNorDeletedWhateverItsCase) {
    for (const char* code : {"SYS", "sys"}) {
        SCOPED_TRACE(code);
        // Rewrites row 1's code directly on the server, around the register being tested.
        server->runAsServer("001", std::string("update AppUser set uCode = '") + code + "' where ID = 1");
        // Cleared on each pass so that messageTexts holds exactly this pass's two refusals.
        dialogs->clear();
        TfrmSysUser users;
        users.show();
        // Makes row 1 the register's current row, the row that the modify and delete actions work
        // on.
        ASSERT_TRUE(data->AppUser->locate(QStringLiteral("ID"), {1}));
        // Rejects the editor if it opens anyway, so a failure shows as fired() != 0 instead of a
        // test stuck in a modal loop.
        hook.on(QStringLiteral("TfrmSysUserEdit"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        users.aModifyExecute();
        users.aDelExecute();
        EXPECT_EQ(hook.fired(), 0) << "the editor opened";
        // Both passes expect the name 'SYS' in the message, including the pass where the stored
        // code is lower case.
        EXPECT_EQ(dialogs->messageTexts(), (QStringList{QStringLiteral("不能修改 'SYS - 管理员' 的资料!"),
                                                        QStringLiteral("不能删除 'SYS - 管理员' 的资料!")}));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppUser where ID = 1")).toInt(), 1);
    }
}

// A new user's editor starts with an empty but enabled group box that lists every group. Saving
// without a group keeps the editor open. Once a group is chosen, the user is stored with the next
// ID and can sign in with an empty password.
TEST_F(UsersTest, ANewUserHasNoGroupUntilOneIsChosenAndSignsInWithoutPassword) {
    // A second group, so the offered list must hold exactly two entries.
    makeGroup(QStringLiteral("收银组"), 1, {QStringLiteral("mnuXXKD")});
    TfrmSysUser users;
    users.show();
    QStringList offered;
    bool keptOpen = false;
    hook.on(QStringLiteral("TfrmSysUserEdit"), [&](QWidget* w) {
        auto* e = static_cast<TfrmSysUserEdit*>(w);
        for (int i = 0; i < e->cbGName->count(); ++i) offered << e->cbGName->itemText(i);
        EXPECT_TRUE(e->cbGName->isEnabled());
        EXPECT_EQ(e->cbGName->currentText(), QString());
        typeInto(e->RzDBEdit_ID, QStringLiteral("C1"));
        typeInto(e->edUName, QStringLiteral("收银员"));
        // The group left alone: the user is not saved (no group is handed out unasked).
        e->btnOk_New->click();
        // Read right after the save without a group; the editor must still be showing.
        keptOpen = e->isVisible();
        const int cashiers = e->cbGName->findText(QStringLiteral("收银组"));
        e->cbGName->setCurrentIndex(cashiers);
        // In Qt, setCurrentIndex alone does not emit activated, which only a user's pick raises,
        // so the test emits it the way a pick would.
        emit e->cbGName->activated(cashiers);
        e->btnOk_New->click();
        // Rejects the editor only if the second save also left it open, so that aNewExecute
        // returns.
        if (e->isVisible()) e->reject();
    });
    users.aNewExecute();
    EXPECT_TRUE(keptOpen);
    // Sorted because only the set of offered groups is checked, not their order in the box.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("收银组"), QStringLiteral("系统管理组")}));
    // Expects ID 2, one past SYS, with the typed name and the chosen group, read straight from the
    // server.
    EXPECT_EQ(
        server->scalarAsServer("001", "select ID || '|' || uName || '|' || gName from AppUser where uCode = 'C1'"),
        "2|收银员|收银组");
    platform::ServerConnection till;
    // A separate connection signs in as C1 with an empty password; any throw fails the test.
    EXPECT_NO_THROW(connectAndSignIn(till, *server, QStringLiteral("001"), QStringLiteral("C1"), QString()));
}

// The editor's previous and next buttons reach SYS too: it is not changed there either.
TEST_F(UsersTest, TheEditorLeavesSysAloneWhenItsButtonsReachIt) {
    // Re-signs as M1, ID 8, of a group given mnuUser. This signer can open the editor on its own
    // row and step to SYS.
    signIn(QStringLiteral("M1"), QStringLiteral("主管组"));
    LoginUserID = 8;
    makeGroup(QStringLiteral("主管组"), 1, {QStringLiteral("mnuUser")});
    server->runAsServer(
        "001", "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'M1', '主管', '主管组', '')");
    // Refreshes the open user table so that row 8, inserted on the server, can be located.
    if (data->AppUser->isActive()) data->AppUser->refresh();
    TfrmSysUser users;
    users.show();
    ASSERT_TRUE(data->AppUser->locate(QStringLiteral("ID"), {8}));
    hook.on(QStringLiteral("TfrmSysUserEdit"), [&](QWidget* w) {
        auto* e = static_cast<TfrmSysUserEdit*>(w);
        // Steps back with the previous button until the editor shows ID 1, or until the button
        // disables at the first row. The assertion below then demands that SYS was reached.
        while (e->FEditDataSet->value(QStringLiteral("ID")).toInt() != 1 && e->btnPrior_New->isEnabled())
            e->btnPrior_New->click();
        ASSERT_EQ(e->FEditDataSet->value(QStringLiteral("ID")).toInt(), 1);
        typeInto(e->edUName, QStringLiteral("接管"));
        typeInto(e->RzDBEdit_ID, QStringLiteral("X"));
        // This save must be refused with the same message that aModifyExecute shows. The check
        // after the editor closes confirms that SYS's code and name kept their stored values.
        e->btnOk_New->click();
        if (e->isVisible()) e->reject();
    });
    users.aModifyExecute();
    // Exactly one editor was opened: the one on M1's row, from which SYS was reached by button.
    EXPECT_EQ(hook.fired(), 1);
    EXPECT_TRUE(dialogs->messageTexts().contains(QStringLiteral("不能修改 'SYS - 管理员' 的资料!")));
    EXPECT_EQ(server->scalarAsServer("001", "select uCode || '|' || uName from AppUser where ID = 1"),
              "SYS|系统管理员");
}

// The login's hint about the empty initial password shows only while the
// chosen user really has none.
TEST_F(UsersTest, TheLoginHintShowsOnlyWhileTheChosenUserHasNoPassword) {
    // Gives C2 a non-empty stored password. Choosing C2 must then hide the hint, while SYS, whose
    // stored password is still empty, shows it.
    server->runAsServer(
        "001", "insert into AppUser(ID, uCode, uName, gName, uPassword) values (5, 'C2', '收银员', '', 'set')");
    TfrmLogin login;
    login.show();
    auto* hint = login.findChild<QLabel*>(QStringLiteral("lblHint1"));
    ASSERT_TRUE(hint);
    login.cbCode->setEditText(QStringLiteral("SYS"));
    EXPECT_TRUE(hint->isVisible());
    // Typed in lower case; the hint must still be hidden.
    login.cbCode->setEditText(QStringLiteral("c2"));
    EXPECT_FALSE(hint->isVisible());
    // Rejects the dialog to close it before the test ends.
    login.reject();
}

// A group is offered only when its menus and actions are within the signer's own
// group: in the rights the program checks and in the older group tables.
TEST_F(UsersTest, GroupFilterOffersOnlyGroupsWithinTheSignersOwn) {
    // 店长组 gets mnuHp besides the signer's mnuXXKD. 审核组 has the same menu as the signer's group but
    // an extra argument, Run,Auditing1.
    makeGroup(QStringLiteral("店长组"), 1, {QStringLiteral("mnuXXKD"), QStringLiteral("mnuHp")});
    makeGroup(QStringLiteral("收银组"), 1, {QStringLiteral("mnuXXKD")});
    makeGroup(QStringLiteral("审核组"), 1, {QStringLiteral("mnuXXKD")}, QStringLiteral("Run,Auditing1"));
    makeGroup(QStringLiteral("旧组甲"), 1, {});
    makeGroup(QStringLiteral("旧组乙"), 1, {});
    // Rows in the older group tables: 旧组甲 reaches M2, which the signer's group lacks, and 旧组乙
    // reaches M1, as the signer's group does.
    for (const char* row : {"('收银组', 'M1')", "('旧组甲', 'M1')", "('旧组甲', 'M2')", "('旧组乙', 'M1')"})
        server->runAsServer("001", std::string("insert into AppGroupMenu(gName, mName) values ") + row);
    server->runAsServer("001", "insert into AppAction(mName, aName) values ('M1', 'Add')");
    server->runAsServer("001", "insert into AppAction(mName, aName) values ('M1', 'Del')");
    // In the older action table, the signer's group holds only Del of M1, while M1 also has Add.
    server->runAsServer("001", "insert into AppGroupAction(gName, mName, aName) values ('收银组', 'M1', 'Del')");
    server->runAsServer("001", "insert into AppUser(ID, uCode, uName, gName) values (5, 'C2', '收银员', '收银组')");

    // Signed in as SYS, GroupsToHandOut returns all six groups: the five made here and the
    // fixture's own.
    QStringList all = GroupsToHandOut();
    all.sort();
    QStringList expected{QStringLiteral("系统管理组"), QStringLiteral("店长组"), QStringLiteral("收银组"),
                         QStringLiteral("审核组"),     QStringLiteral("旧组甲"), QStringLiteral("旧组乙")};
    expected.sort();
    EXPECT_EQ(all, expected) << "SYS hands out every group";

    // Re-signs as C2, a member of 收银组. Each case gives one group's expected answer: only the
    // signer's own group passes, and the admin group is refused too.
    signIn(QStringLiteral("C2"), QStringLiteral("收银组"));
    LoginUserID = 5;
    struct Case {
        const char* group;
        bool offered;
    };
    for (const Case& c : {Case{"系统管理组", false}, Case{"店长组", false}, Case{"收银组", true}, Case{"审核组", false},
                          Case{"旧组甲", false}, Case{"旧组乙", false}})
        EXPECT_EQ(MayHandOutGroup(QString::fromUtf8(c.group)), c.offered) << c.group;
}

// Chains password changes for SYS, starting from its empty stored password. Each step checks the
// first message, whether the window closed, that the expected password now signs in, and how the
// password is stored.
TEST_F(UsersTest, PasswordChange) {
    auto change = [&](const QString& oldPw, const QString& newPw, const QString& confirm) {
        dialogs->clear();
        // Built on the heap and watched through a QPointer, which turns null if the window is
        // deleted. Either deletion or hiding counts as closed.
        auto* w = new TfrmSysPassword;
        QPointer<TfrmSysPassword> alive(w);
        w->show();
        w->edtOldPassword->setText(oldPw);
        w->edtNewPassword->setText(newPw);
        w->edtConfirm->setText(confirm);
        w->btnOk->click();
        const bool closed = !alive || !alive->isVisible();
        if (alive) alive->close();
        // Flushes pending deleteLater requests so that a window scheduled for deletion is gone
        // before the next step builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only the first message is returned; QStringList::value gives an empty string when no
        // message was shown.
        return std::make_pair(closed, dialogs->messageTexts().value(0));
    };
    // Signs in on a fresh connection. A ServerError means the password was refused; any other
    // exception fails the test.
    auto signsIn = [&](const QString& password) {
        platform::ServerConnection other;
        try {
            connectAndSignIn(other, *server, QStringLiteral("001"), QStringLiteral("SYS"), password);
            return true;
        } catch (const platform::ServerError&) {
            return false;
        }
    };
    const QString wrongOld = QStringLiteral("原口令输入错误，不能成功修改！");
    const QString mismatch = QStringLiteral("口令核对错误，不能成功修改！");
    const QString done = QStringLiteral("口令已成功修改，请紧记！");
    struct Step {
        const char* oldPw;
        const char* newPw;
        const char* confirm;
        const QString& message;
        const char* nowSignsIn;
    };
    // Steps run in order, and each starts from the password the previous one left. The stored
    // password goes empty, empty, a'b"c, a'b"c, empty, empty.
    const Step steps[] = {
        {"x", "a", "a", wrongOld, ""},  // the stored password is empty
        {"", "a'b\"c", "a'b\"", mismatch, ""},
        {"", "a'b\"c", "a'b\"c", done, "a'b\"c"},  // quotes inside
        {"A'B\"C", "z", "z", wrongOld, "a'b\"c"},  // compared exactly
        {"a'b\"c", "", "", done, ""},              // back to empty
        {"", "", "", done, ""},                    // empty to empty
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.oldPw) + " -> " + s.newPw);
        const auto [closed, message] =
            change(QString::fromUtf8(s.oldPw), QString::fromUtf8(s.newPw), QString::fromUtf8(s.confirm));
        EXPECT_EQ(message, s.message);
        // The window closes only when the change succeeds.
        EXPECT_EQ(closed, &s.message == &done);
        EXPECT_TRUE(signsIn(QString::fromUtf8(s.nowSignsIn)));
        // Stored as a salted hash, never as the text.
        const std::string stored = server->scalarAsServer("001", "select uPassword from AppUser where ID = 1");
        // The stored form of an empty password is not checked.
        if (*s.nowSignsIn) {
            EXPECT_EQ(stored.substr(0, 7), "pbkdf2$");
        }
        // b"c is the tail of the quoted password; no stored value may contain it.
        EXPECT_EQ(stored.find("b\"c"), std::string::npos);
    }
}

// Enter walks the editor's fields in the order shown, then reaches 确定; a
// user without a name is refused and nothing is stored.
TEST_F(UsersTest, EnterWalksTheFieldsAndAnUnnamedUserIsRefused) {
    // Enter is pressed on whichever widget has focus. Each press must move focus to the next
    // widget in walk, and a failure prints the expected widget, the reached one and its class.
    TfrmSysUser users;
    users.show();
    hook.on(QStringLiteral("TfrmSysUserEdit"), [&](QWidget* w) {
        auto* e = static_cast<TfrmSysUserEdit*>(w);
        // Makes the editor the active window so that QApplication::focusWidget reports the
        // editor's focus.
        QApplication::setActiveWindow(e);
        // Focus must start on the code field.
        ASSERT_EQ(QApplication::focusWidget(), e->RzDBEdit_ID);
        QTest::keyClicks(e->RzDBEdit_ID, QStringLiteral("C2"));
        const QList<QWidget*> walk{e->edUName, e->cbGName, e->edPassword, e->edConfirm, e->btnOk_New};
        for (QWidget* next : walk) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), next)
                << next->objectName().toStdString() << " / " << QApplication::focusWidget()->objectName().toStdString()
                << " " << QApplication::focusWidget()->metaObject()->className();
        }
        e->cbGName->setCurrentIndex(0);  // a new user has no group until one is chosen
        emit e->cbGName->activated(0);
        // Enter on the OK button must act as a click. With the name empty, the save is refused,
        // the editor stays open, the last message asks for the name, and focus returns to the name
        // field.
        QTest::keyClick(e->btnOk_New, Qt::Key_Return);
        EXPECT_TRUE(e->isVisible());
        ASSERT_FALSE(dialogs->messageTexts().isEmpty());
        EXPECT_EQ(dialogs->messageTexts().last(), QStringLiteral("'用户名称'未录入, 请继续录入!"));
        EXPECT_EQ(QApplication::focusWidget(), e->edUName);
        typeInto(e->edUName, QStringLiteral("收银员"));
        // Now complete, so this save stores the user; the reject below runs only if the editor
        // stayed open.
        e->btnOk_New->click();
        if (e->isVisible()) e->reject();
    });
    users.aNewExecute();
    // Asserted so that a missing editor stops the test before the database checks.
    ASSERT_EQ(hook.fired(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppUser where uCode = 'C2' and uName = '收银员'")).toInt(),
              1);
    // No nameless user may exist, including one left by the refused save.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppUser where uName is null or uName = ''")).toInt(), 0);
}

// The user editor sets a password through the server once the user is
// stored; the user must change it at the first sign-in. The two boxes must
// agree, and a password typed for one user never goes to another.
TEST_F(UsersTest, TheEditorSetsAPasswordTheUserChangesAtTheFirstSignIn) {
    // The first editor session checks that a mismatched pair is refused before anything is stored,
    // then saves C3 with the password abc.
    makeGroup(QStringLiteral("收银组"), 1, {QStringLiteral("mnuXXKD")});
    TfrmSysUser users;
    users.show();
    const auto chooseGroup = [](TfrmSysUserEdit* e) {
        const int cashiers = e->cbGName->findText(QStringLiteral("收银组"));
        e->cbGName->setCurrentIndex(cashiers);
        emit e->cbGName->activated(cashiers);
    };
    bool refusedKeptOpen = false;
    hook.on(QStringLiteral("TfrmSysUserEdit"), [&](QWidget* w) {
        auto* e = static_cast<TfrmSysUserEdit*>(w);
        typeInto(e->RzDBEdit_ID, QStringLiteral("C3"));
        typeInto(e->edUName, QStringLiteral("收银员"));
        chooseGroup(e);
        e->edPassword->setText(QStringLiteral("abc"));
        e->edConfirm->setText(QStringLiteral("abd"));
        e->btnOk_New->click();
        refusedKeptOpen = e->isVisible();
        EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("口令核对错误，请重新输入！"));
        // Checked while the editor is still open: nothing is stored while the two boxes disagree.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppUser where uCode = 'C3'")).toInt(), 0);
        e->edConfirm->setText(QStringLiteral("abc"));
        e->btnOk_New->click();
        if (e->isVisible()) e->reject();
    });
    users.aNewExecute();
    EXPECT_TRUE(refusedKeptOpen);
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from AppUser where uCode = 'C3'")).toInt(), 1);
    // Connects by hand instead of through connectAndSignIn so it can read MustChangePassword from
    // the sign-in reply. Any exception counts as refused, and mustChange is written only on
    // success.
    const auto signsIn = [this](const QString& password, bool& mustChange) {
        platform::ServerConnection till;
        till.setHost(QStringLiteral("127.0.0.1"));
        till.setPort(server->port());
        till.open();
        QString account = QStringLiteral("001");
        till.connectAct(QString(), account, QString(), QString());
        try {
            mustChange = till.signIn(account, QStringLiteral("C3"), password, QStringLiteral("test"))
                             .value(shopdesk::protocol::key::MustChangePassword)
                             .toBool();
        } catch (const std::exception&) {
            return false;
        }
        return true;
    };
    bool mustChange = false;
    // Once a password is set, an empty one is refused. abc is accepted and flagged to be changed.
    EXPECT_FALSE(signsIn(QString(), mustChange));
    ASSERT_TRUE(signsIn(QStringLiteral("abc"), mustChange));
    EXPECT_TRUE(mustChange);

    // A stored user: a password typed and the editor moved to the next row
    // sets nothing there; typed again and saved, it replaces the old one.
    ASSERT_TRUE(data->AppUser->locate(QStringLiteral("uCode"), {QStringLiteral("C3")}));
    // A typed password must not follow the editor to another row. Moving away clears the boxes,
    // and only the password typed again on C3 and then saved is stored.
    hook.on(QStringLiteral("TfrmSysUserEdit"), [&](QWidget* w) {
        auto* e = static_cast<TfrmSysUserEdit*>(w);
        e->edPassword->setText(QStringLiteral("xyz"));
        e->edConfirm->setText(QStringLiteral("xyz"));
        const QVariant c3 = e->FEditDataSet->value(QStringLiteral("ID"));
        QPushButton* away = e->btnNext_New;
        QPushButton* back = e->btnPrior_New;
        away->click();
        // Next left the editor on C3, so C3 is the last row. The test moves away with the previous
        // button instead and comes back with next.
        if (e->FEditDataSet->value(QStringLiteral("ID")) == c3) {  // C3 was the last row
            std::swap(away, back);
            away->click();
        }
        ASSERT_NE(e->FEditDataSet->value(QStringLiteral("ID")), c3);
        // The boxes are empty on the other row, so nothing typed for C3 can be saved there.
        EXPECT_TRUE(e->edPassword->text().isEmpty());
        back->click();
        ASSERT_EQ(e->FEditDataSet->value(QStringLiteral("ID")), c3);
        e->edPassword->setText(QStringLiteral("xyz"));
        e->edConfirm->setText(QStringLiteral("xyz"));
        e->btnOk_New->click();
        if (e->isVisible()) e->reject();
    });
    users.aModifyExecute();
    // The old password abc no longer signs in, xyz does, and the check below confirms the stored
    // password is not empty.
    EXPECT_FALSE(signsIn(QStringLiteral("abc"), mustChange));
    EXPECT_TRUE(signsIn(QStringLiteral("xyz"), mustChange));
    EXPECT_EQ(
        server->scalarAsServer("001", "select count(*) from AppUser where uCode = 'C3' and ifnull(uPassword, '') = ''"),
        "0");
}
