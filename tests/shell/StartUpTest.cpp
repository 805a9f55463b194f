/*
 * Drives the whole start-up road of app::StartUp against a real test server. Each modal window is
 * answered by a ModalWindowHook handler, registered before run is called. A test sets splashMs to
 * zero, registers handlers for the server dialog, the account list and the login window, and then
 * checks several things: what run returned, which windows appeared, what the scripted dialog
 * service recorded, and what was written to the configuration, login and trusted-server files. The
 * tests cover wrong credentials, a forced password change, unreachable or impostor servers,
 * sign-ins lost after the road, and the offline till.
 */
#include "ShellFixture.h"
#include "TestCertificate.h"
#include "TestSignIn.h"
#include "api/ServerLimits.h"
#include "http/ListenGuard.h"

#include "Protocol.h"
#include "admin/TfrmSysPassword.h"
#include "app/StartUp.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "forms/SavePath.h"
#include "net/ServerConnection.h"
#include "pos/TfrmLsOut.h"
#include "pos/TfrmOfflineLogin.h"
#include "pos/TillLocalStore.h"
#include "pos/TillOffline.h"
#include "session/PasswordHash.h"
#include "session/ServerTrust.h"
#include "session/SysConfig.h"
#include "session/TFrmSeverAdress.h"
#include "session/TfrmAskSysPassword.h"
#include "session/TfrmLogin.h"
#include "session/TfrmZTLogin.h"
#include "shell/TfrmMain.h"
#include "widgets/ModalWindowHook.h"

#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include <httplib.h>

using platform::ModalWindowHook;

namespace {

// Returns an empty string when the file cannot be opened, so a missing file never matches expected
// content.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Each answer method registers a handler for the window with that class name. The handlers write
// what they saw into the fields below for the test to check afterwards.
class StartUpTest : public ShellFixture {
protected:
    // Server dialog: types the test server's address and port and answers OK.
    void answerServer() {
        hook.on(QStringLiteral("TFrmSeverAdress"), [this](QWidget* w) {
            auto* d = static_cast<TFrmSeverAdress*>(w);
            // The address shown is recorded before the test's own is typed. The typed address is
            // padded with spaces, yet the tests expect it stored without them.
            serverShown = d->EditSeverAddress->text();
            d->EditSeverAddress->setText(QStringLiteral("  127.0.0.1  "));
            d->EditPort->setValue(server->port());
            d->btnOk->click();
        });
    }
    void answerAccounts() {
        hook.on(QStringLiteral("TfrmZTLogin"), [this](QWidget* w) {
            auto* d = static_cast<TfrmZTLogin*>(w);
            // The rows are counted before OK is clicked, so a test can check that at least one
            // account set was listed.
            accountRows = d->Accounts->recordCount();
            d->btnOk->click();
        });
    }
    // Login window: each attempt is (code, password); stops when the window closed.
    void answerLogin(const QList<QPair<QString, QString>>& attempts) {
        hook.on(QStringLiteral("TfrmLogin"), [this, attempts](QWidget* w) {
            auto* d = static_cast<TfrmLogin*>(w);
            proposedCode = d->cbCode->currentText();
            for (const auto& a : attempts) {
                // The window closes either on a successful sign-in or when the road gives up after
                // too many failures. Any attempts left over are then skipped, and Cancel is
                // clicked only if the window is still open after the last attempt.
                if (!d->isVisible()) break;
                d->cbCode->setEditText(a.first);
                d->edtPassword->setText(a.second);
                d->btnOk->click();
            }
            if (d->isVisible()) d->btnCancel->click();
        });
    }
    // Sets the SYS password, starting from empty, through a connection of its own. The data module
    // is then dropped so the road under test makes its own connection.
    void setSysPassword(const QString& password) {
        connectData();
        Data->cn->changePassword(QString(), password);
        data.reset();
        dataBb.reset();
    }
    // Counts the recorded messages equal to text exactly.
    int count(const QString& text) const { return int(dialogs->messageTexts().count(text)); }

    ModalWindowHook hook;
    // The start-up object and its windows are freed before the fixture resets the session and
    // stops the server.
    void TearDown() override {
        startUp.reset();
        ShellFixture::TearDown();
    }
    std::unique_ptr<app::StartUp> startUp = std::make_unique<app::StartUp>();
    QString serverShown, proposedCode;
    // Stays -1 until the account window is shown, so a test can tell that it never appeared.
    int accountRows = -1;
};

TEST_F(StartUpTest, MissingConfigThenWrongCodesAndPasswordsThenTheRightOne) {
    setSysPassword(QStringLiteral("abc"));
    startUp->splashMs = 0;
    answerServer();
    answerAccounts();
    QList<QPair<QString, QString>> attempts;
    // Four unknown codes, then four wrong passwords, then the right one. Eight failures still end
    // in success, so the two kinds of failure are counted apart and neither reaches the limit of
    // five.
    for (int i = 0; i < 4; ++i) attempts << qMakePair(QStringLiteral("NOBODY"), QString());
    for (int i = 0; i < 4; ++i) attempts << qMakePair(QStringLiteral("SYS"), QStringLiteral("abd"));
    attempts << qMakePair(QStringLiteral("SYS"), QStringLiteral("abc"));
    answerLogin(attempts);

    ASSERT_TRUE(startUp->run());
    // A missing file shows the default; what answered was written.
    EXPECT_EQ(serverShown, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(session::ReadSysConfigHost(session::SysConfigPath()), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(session::ReadSysConfigValue(session::SysConfigPath(), QStringLiteral("port")),
              QString::number(server->port()));
    EXPECT_GE(accountRows, 1);
    EXPECT_EQ(CurrentAccountNo, QStringLiteral("001"));
    EXPECT_EQ(proposedCode, QStringLiteral("SYS"));  // empty Login.ini
    EXPECT_EQ(count(QStringLiteral("无效的用户代码,请重新输入!")), 4);
    EXPECT_EQ(count(QStringLiteral("无效的密码, 请重新输入!")), 4);
    EXPECT_EQ(LoginUserCode, QStringLiteral("SYS"));
    EXPECT_EQ(LoginUserID, 1);
    // The stored password is a hash; VerifyPassword checks the typed text against it.
    EXPECT_TRUE(session::VerifyPassword(QStringLiteral("abc"), LoginUserPassword));
    ASSERT_NE(startUp->mainWindow(), nullptr);
    EXPECT_TRUE(startUp->mainWindow()->isVisible());
    EXPECT_NE(DefaultCkID, 0);
    // The last code typed is kept in the login ini file, under this computer's section.
    QSettings ini(TfrmLogin::loginIniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(LoginComputer + QStringLiteral("/uCode")).toString(), QStringLiteral("SYS"));
}

// A user whose password the manager set chooses their own before the main
// window opens; cancelling that ends the road without a window, and the
// password stays to be changed at the next sign-in.
TEST_F(StartUpTest, APasswordSetByTheManagerIsChangedBeforeTheMainWindowOpens) {
    connectData();
    makeGroup(QStringLiteral("收银组"), 1, {QStringLiteral("mnuXXKD")});
    server->runAsServer(
        "001", "insert into AppUser(ID, uCode, uName, gName, uPassword) values (6, 'C6', '收银员', '收银组', '')");
    // Sets the password through the server's route rather than by the user, which the road must
    // then ask the user to change.
    Data->cn->call(QLatin1String(shopdesk::protocol::route::SetPassword),
                   QJsonObject{{QStringLiteral("ID"), 6}, {QStringLiteral("password"), QStringLiteral("init")}});
    data.reset();
    dataBb.reset();
    TillLocalStore store(TillLocalStore::PathFor(QStringLiteral("001")));  // a till's workstation
    // The first run cancels the change, so 'init' still signs in on the second run, where the
    // change is completed.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "changed");
        app::StartUp road;
        road.splashMs = 0;
        answerServer();
        answerAccounts();
        answerLogin({qMakePair(QStringLiteral("C6"), QStringLiteral("init"))});
        // Reset on each run; exactly one password-change window is expected per run.
        int asked = 0;
        hook.on(QStringLiteral("TfrmSysPassword"), [&](QWidget* w) {
            ++asked;
            auto* d = static_cast<TfrmSysPassword*>(w);
            if (cancel) {
                d->btnCancel->click();
                return;
            }
            d->edtOldPassword->setText(QStringLiteral("init"));
            d->edtNewPassword->setText(QStringLiteral("mine"));
            d->edtConfirm->setText(QStringLiteral("mine"));
            d->btnOk->click();
        });
        EXPECT_EQ(road.run(), !cancel);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(road.mainWindow() != nullptr, !cancel);
    }
    platform::ServerConnection cn;
    // The new password signs in and the old one is refused, which shows the change reached the
    // server.
    EXPECT_NO_THROW(connectAndSignIn(cn, *server, QStringLiteral("001"), QStringLiteral("C6"), QStringLiteral("mine")));
    platform::ServerConnection old;
    EXPECT_ANY_THROW(
        connectAndSignIn(old, *server, QStringLiteral("001"), QStringLiteral("C6"), QStringLiteral("init")));
    // offline, too, only the user's own password opens the till
    TillUser kept;
    EXPECT_TRUE(store.CheckUser(QStringLiteral("C6"), QStringLiteral("mine"), kept));
    EXPECT_FALSE(store.CheckUser(QStringLiteral("C6"), QStringLiteral("init"), kept));
}

TEST_F(StartUpTest, FifthWrongPasswordOrCodeEndsTheProgram) {
    for (const bool wrongCode : {false, true}) {
        SCOPED_TRACE(wrongCode ? "code" : "password");
        dialogs->clear();
        app::StartUp road;
        road.splashMs = 0;
        answerServer();
        answerAccounts();
        QList<QPair<QString, QString>> attempts;
        // Six attempts are supplied, but the fifth failure ends the road. So exactly five messages
        // are recorded, and answerLogin's visibility check skips the sixth attempt.
        for (int i = 0; i < 6; ++i)
            attempts << (wrongCode ? qMakePair(QStringLiteral("NOBODY"), QString())
                                   : qMakePair(QStringLiteral("SYS"), QStringLiteral("wrong")));
        answerLogin(attempts);
        EXPECT_FALSE(road.run());
        EXPECT_EQ(road.mainWindow(), nullptr);
        EXPECT_EQ(dialogs->messageTexts().size(), 5);
        // The code typed is remembered even though the login failed.
        QSettings ini(TfrmLogin::loginIniPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value(LoginComputer + QStringLiteral("/uCode")).toString(),
                  wrongCode ? QStringLiteral("NOBODY") : QStringLiteral("SYS"));
    }
}

TEST_F(StartUpTest, LowerCaseSysSignsInAsAdministrator) {
    startUp->splashMs = 0;
    answerServer();
    answerAccounts();
    // SYS still has an empty password here, because setSysPassword is not called.
    answerLogin({qMakePair(QStringLiteral("sys"), QString())});
    ASSERT_TRUE(startUp->run());
    EXPECT_TRUE(session::IsSysUser(LoginUserCode));
    QAction* popedom = startUp->mainWindow()->menuItem(QStringLiteral("mnuPopedom"));
    ASSERT_NE(popedom, nullptr);
    EXPECT_TRUE(popedom->isEnabled());
}

TEST_F(StartUpTest, CancelInTheServerDialogEndsBeforeAnyWindow) {
    hook.on(QStringLiteral("TFrmSeverAdress"),
            [](QWidget* w) { static_cast<TFrmSeverAdress*>(w)->btnCancel->click(); });
    bool accountsShown = false;
    hook.on(
        QStringLiteral("TfrmZTLogin"),
        [&](QWidget* w) {
            accountsShown = true;
            static_cast<TfrmZTLogin*>(w)->btnCancel->click();
        },
        false);
    startUp->splashMs = 0;
    EXPECT_FALSE(startUp->run());
    EXPECT_FALSE(accountsShown);
    EXPECT_FALSE(QFile::exists(session::SysConfigPath())) << "nothing is written before a server answered";
}

// An address that does not answer is said and never written; the dialog
// stays until the user types one that answers.
TEST_F(StartUpTest, AnUnansweredAddressIsNotWrittenAndTheDialogStaysForTheRightOne) {
    QTcpServer probe;
    // Binds a free local port and closes it at once, leaving a port number on which nothing
    // answers.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int deadPort = probe.serverPort();
    probe.close();
    // A HostName line under another section is honoured and shown.
    const QByteArray before = QStringLiteral("[Server]\r\nHostName= 127.0.0.1 \r\nport=%1\r\n").arg(deadPort).toUtf8();
    QFile f(session::SysConfigPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    QStringList shown;
    QByteArray fileAfterFailures;
    bool stayed = false;
    // All of this happens within one showing of the dialog. OK is clicked on the file's dead port,
    // then on a host that cannot be resolved; each failure adds one message and keeps the dialog
    // open. The file is read between the two steps to show that neither failure wrote it, and then
    // the working address is accepted.
    hook.on(QStringLiteral("TFrmSeverAdress"), [&](QWidget* w) {
        auto* d = static_cast<TFrmSeverAdress*>(w);
        shown << d->EditSeverAddress->text() << QString::number(d->EditPort->value());
        d->btnOk->click();  // the file's address: nothing listens there
        d->EditSeverAddress->setText(QStringLiteral("no-such-host.invalid"));
        d->EditPort->setValue(server->port());
        d->btnOk->click();
        stayed = d->isVisible() && d->focusWidget() == d->EditSeverAddress;
        QFile now(session::SysConfigPath());
        if (now.open(QIODevice::ReadOnly)) fileAfterFailures = now.readAll();
        d->EditSeverAddress->setText(QStringLiteral("127.0.0.1"));
        d->btnOk->click();
    });
    bool accountsShown = false;
    hook.on(QStringLiteral("TfrmZTLogin"), [&](QWidget* w) {
        accountsShown = true;
        static_cast<TfrmZTLogin*>(w)->btnCancel->click();
    });
    startUp->splashMs = 0;
    EXPECT_FALSE(startUp->run());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("127.0.0.1"), QString::number(deadPort)}));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(fileAfterFailures, before);
    EXPECT_EQ(dialogs->messageTexts().size(), 2);
    for (const QString& text : dialogs->messageTexts())
        EXPECT_TRUE(text.contains(QStringLiteral("没有应答"))) << text.toStdString();
    EXPECT_TRUE(accountsShown) << "the address that answered was used";
    const QString after = fileText(session::SysConfigPath());
    EXPECT_TRUE(after.contains(QLatin1String("[Server]")));
    EXPECT_EQ(session::ReadSysConfigHost(session::SysConfigPath()), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(session::ReadSysConfigValue(session::SysConfigPath(), QStringLiteral("port")),
              QString::number(server->port()));
}

// A failure after the server answered ends the road with an error box that
// says what failed, never silently.
TEST_F(StartUpTest, FailuresOnTheRoadSayWhatFailed) {
    using Kind = platform::ScriptedDialogService::Kind;
    // The account set's database is gone: the login cannot open it.
    ASSERT_TRUE(QFile::remove(server->dataRoot() + QStringLiteral("/data/001/ZrData.mdb")));
    // The server still answers, so the failure to open the set must surface as one error prompt
    // before the login window ever shows.
    answerServer();
    answerAccounts();
    bool loginShown = false;
    hook.on(
        QStringLiteral("TfrmLogin"),
        [&](QWidget* w) {
            loginShown = true;
            static_cast<TfrmLogin*>(w)->btnCancel->click();
        },
        false);
    startUp->splashMs = 0;
    EXPECT_FALSE(startUp->run());
    EXPECT_FALSE(loginShown);
    ASSERT_EQ(dialogs->prompts(Kind::Error).size(), 1);
    EXPECT_EQ(dialogs->prompts(Kind::Error)[0].text, QStringLiteral("帐套“001”无法打开，请与系统管理员联系！"));
    EXPECT_EQ(startUp->mainWindow(), nullptr);
}

TEST_F(StartUpTest, MainWindowThatCannotBeBuiltSaysSo) {
    using Kind = platform::ScriptedDialogService::Kind;
    answerServer();
    answerAccounts();
    // The server goes away right after the login: the main window cannot read the rights.
    hook.on(QStringLiteral("TfrmLogin"), [this](QWidget* w) {
        auto* d = static_cast<TfrmLogin*>(w);
        d->cbCode->setEditText(QStringLiteral("SYS"));
        d->btnOk->click();
        // Stopping the server after OK lets the sign-in complete, while the main window's reads
        // that follow fail.
        server->stop();
    });
    startUp->splashMs = 0;
    EXPECT_FALSE(startUp->run());
    EXPECT_EQ(startUp->mainWindow(), nullptr);
    ASSERT_EQ(dialogs->prompts(Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs->prompts(Kind::Error)[0].text.startsWith(QStringLiteral("主窗口创建失败：")))
        << dialogs->prompts(Kind::Error)[0].text.toStdString();
}

TEST_F(StartUpTest, AccountSetIsDeletedFromThePopupMenuWithItsSysPassword) {
    setSysPassword(QStringLiteral("abc"));
    startUp->splashMs = 0;
    answerServer();
    QStringList typed{QStringLiteral("wrong"), QStringLiteral("abc")};
    hook.on(
        QStringLiteral("TfrmAskSysPassword"),
        [&](QWidget* w) {
            auto* d = static_cast<TfrmAskSysPassword*>(w);
            // Each deletion takes the next entry: 'wrong' first, then 'abc'. An empty list
            // afterwards shows the password was asked exactly twice.
            d->edtPassword->setText(typed.takeFirst());
            d->btnOk->click();
        },
        false);
    int rowsBetween = -1, rowsAfter = -1;
    hook.on(QStringLiteral("TfrmZTLogin"), [&](QWidget* w) {
        auto* d = static_cast<TfrmZTLogin*>(w);
        // Ok is queued for each confirmation question, so both deletions go on to ask for the SYS
        // password.
        dialogs->queueAnswer(platform::Ok);
        d->mnuDeleteZT->trigger();  // the wrong SYS password keeps the set
        rowsBetween = d->Accounts->recordCount();
        dialogs->queueAnswer(platform::Ok);
        d->mnuDeleteZT->trigger();
        rowsAfter = d->Accounts->recordCount();
        d->btnCancel->click();
    });
    EXPECT_FALSE(startUp->run());
    EXPECT_EQ(rowsBetween, 1);
    EXPECT_EQ(rowsAfter, 0);
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_EQ(dialogs->messageTexts(),
              (QStringList{QStringLiteral("真的要删除<演示帐套>帐套吗？"), QStringLiteral("密码错误, 不能删除帐套！"),
                           QStringLiteral("真的要删除<演示帐套>帐套吗？")}));
}

TEST_F(StartUpTest, AnEndedSignInAsksForThePasswordAgainAndKeepsTheWindows) {
    setSysPassword(QStringLiteral("abc"));
    startUp->splashMs = 0;
    answerServer();
    answerAccounts();
    answerLogin({qMakePair(QStringLiteral("SYS"), QStringLiteral("abc"))});
    ASSERT_TRUE(startUp->run());
    QString codeShown;
    bool codeFixed = false;
    // Registered after run, so it answers only the login window that a lost sign-in brings up
    // again.
    hook.on(QStringLiteral("TfrmLogin"), [&](QWidget* w) {
        auto* d = static_cast<TfrmLogin*>(w);
        codeShown = d->cbCode->currentText();
        codeFixed = !d->cbCode->isEnabled();
        d->edtPassword->setText(QStringLiteral("abc"));
        d->btnOk->click();
    });
    server->endAllSignIns();  // as after twelve idle hours
    // The query fails on the ended sign-in, and the login window appears with SYS fixed. Once the
    // password is given, the query is expected to complete without closing the main window.
    Data->Tmp->close();
    Data->Tmp->setCommandText(QStringLiteral("select count(*) from HP"));
    ASSERT_NO_THROW(Data->Tmp->open());
    EXPECT_GT(Data->Tmp->field(0)->asInteger(), 0);
    EXPECT_EQ(codeShown, QStringLiteral("SYS"));
    EXPECT_TRUE(codeFixed);
    EXPECT_TRUE(startUp->mainWindow()->isVisible());
}

TEST_F(StartUpTest, AServerRestartIsReportedAndEveryWindowKeepsItsWork) {
    using Kind = platform::ScriptedDialogService::Kind;
    setSysPassword(QStringLiteral("abc"));
    startUp->splashMs = 0;
    answerServer();
    answerAccounts();
    answerLogin({qMakePair(QStringLiteral("SYS"), QStringLiteral("abc"))});
    ASSERT_TRUE(startUp->run());
    TfrmMain* main = startUp->mainWindow();
    main->menuItem(QStringLiteral("mnuCk"))->trigger();
    const int windows = main->childForms().size();

    // Work typed in one window and not yet sent.
    platform::ClientDataSet* ck = Data->Ck;
    // The data set used here belongs to the window opened from mnuCk. The edit below is posted
    // locally but not yet sent to the server.
    ASSERT_TRUE(ck->isActive());
    ck->first();
    const QVariant id = ck->fieldByName(QStringLiteral("ID"))->value();
    ck->edit();
    ck->fieldByName(QStringLiteral("WZ"))->setValue(QStringLiteral("三号货架"));
    ck->post();

    server->stop();
    // Another window needs the server meanwhile: the error box, nothing ends.
    main->menuItem(QStringLiteral("mnuBm"))->trigger();
    EXPECT_FALSE(dialogs->prompts(Kind::Error).isEmpty());
    EXPECT_TRUE(main->isVisible());
    EXPECT_GE(main->childForms().size(), windows);
    // The posted change is still pending while the server is down.
    EXPECT_EQ(ck->changeCount(), 1);

    // Back again, with every sign-in gone as after a real restart: the
    // password is asked once and the kept work is stored.
    server->start();
    // Ending every sign-in after start mimics a restart. SendChanges must first get the password
    // through the hooked login window, then store the kept change, which the query below confirms.
    server->endAllSignIns();
    hook.on(QStringLiteral("TfrmLogin"), [](QWidget* w) {
        auto* d = static_cast<TfrmLogin*>(w);
        d->edtPassword->setText(QStringLiteral("abc"));
        d->btnOk->click();
    });
    EXPECT_TRUE(SendChanges(*ck, QStringLiteral("仓库")));
    EXPECT_EQ(scalar(QStringLiteral("select WZ from CK where ID = %1").arg(id.toInt())).toString(),
              QStringLiteral("三号货架"));
}

// Over the network the server speaks TLS with a certificate of its own. The
// first contact shows its fingerprint (as the server prints it) and asks
// once; accepted, it is kept for that address and the road signs in over it.
// Another server later answering on that address with another certificate is
// refused before anything, a password least of all, is sent to it.
TEST_F(StartUpTest, AServersCertificateIsTrustedAtFirstContactAndAnotherOneIsRefused) {
    QTemporaryDir root;
    // The fingerprint is pinned on a direct connection, so the SYS password can be set to 'abc'
    // before the road ever sees this server.
    const server::ServerCertificate own = server::ownCertificate(root.path().toStdString(), "192.168.1.10");
    const QString fingerprint = QString::fromStdString(own.fingerprint);
    auto tls = std::make_unique<TestServer>(server::ServerLimits(), own.certificatePath, own.keyPath);
    const int port = tls->port();
    {
        platform::ServerConnection cn;
        cn.setHttps(true);
        cn.setPinnedCertificate(fingerprint);
        connectAndSignIn(cn, *tls);
        cn.changePassword(QString(), QStringLiteral("abc"));
    }
    QFile f(session::SysConfigPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // https=1 makes the road use TLS on the known port. No fingerprint is trusted yet for this
    // address.
    f.write(QStringLiteral("[hostname]\r\nhostname=127.0.0.1\r\nport=%1\r\nhttps=1\r\n").arg(port).toUtf8());
    f.close();
    QStringList asked;
    // Every other message gets NoButton. The trust question is recorded and answered Yes, so asked
    // counts how often trust was offered.
    dialogs->onMessage = [&](const platform::MessageRequest& r) {
        if (!r.text.contains(QStringLiteral("信任此服务器？"))) return int(platform::NoButton);
        asked << r.text;
        return int(platform::Yes);
    };
    hook.on(QStringLiteral("TFrmSeverAdress"), [](QWidget* w) { static_cast<TFrmSeverAdress*>(w)->btnOk->click(); });
    answerAccounts();
    answerLogin({qMakePair(QStringLiteral("SYS"), QStringLiteral("abc"))});
    startUp->splashMs = 0;
    ASSERT_TRUE(startUp->run());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(session::FingerprintLines(fingerprint))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("fingerprint")));
    EXPECT_EQ(session::TrustedFingerprint(session::TrustedServersPath(), QStringLiteral("127.0.0.1"), port),
              fingerprint);
    EXPECT_EQ(LoginUserCode, QStringLiteral("SYS"));
    EXPECT_EQ(Data->cn->pinnedCertificate(), fingerprint);
    // The trusted-servers file in the home folder stays for the second run.
    startUp.reset();
    session::ResetSession();

    // Another server on the same address, with a certificate of its own, that
    // would take any call it were sent.
    tls->stop();
    TestCertificate otherCertificate;
    httplib::SSLServer impostor(otherCertificate.certificatePath().c_str(), otherCertificate.keyPath().c_str());
    std::atomic<int> received{0};
    // Counts every request it gets. received staying 0 shows the road stopped at the certificate,
    // before any call, sign-in included, reached the impostor.
    impostor.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++received;
        res.set_content("{}", "application/json");
    });
    impostor.set_socket_options([](socket_t sock) {  // the port's closed connections wait out their time
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    ASSERT_TRUE(impostor.bind_to_port("127.0.0.1", port));
    std::thread serving([&] { impostor.listen_after_bind(); });
    bool stayed = false;
    hook.on(QStringLiteral("TFrmSeverAdress"), [&](QWidget* w) {
        auto* d = static_cast<TFrmSeverAdress*>(w);
        // OK on the remembered address is refused, and the dialog stays open; Cancel then ends the
        // road.
        d->btnOk->click();
        stayed = d->isVisible();
        d->btnCancel->click();
    });
    dialogs->clear();
    startUp = std::make_unique<app::StartUp>();
    startUp->splashMs = 0;
    EXPECT_FALSE(startUp->run());
    impostor.stop();
    serving.join();
    EXPECT_EQ(received.load(), 0);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(asked.size(), 1) << "a changed certificate is refused, never offered";
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    // The refusal is expected to show the trusted fingerprint, the server command, the
    // trusted-servers file path and the address:port key. The stored fingerprint must stay
    // unchanged.
    const QString refused = dialogs->messageTexts().first();
    EXPECT_TRUE(refused.contains(session::FingerprintLines(fingerprint))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("shopdesk-server --data")));
    EXPECT_TRUE(refused.contains(session::TrustedServersPath()));
    EXPECT_TRUE(refused.contains(QStringLiteral("127.0.0.1:%1=").arg(port)));
    EXPECT_EQ(session::TrustedFingerprint(session::TrustedServersPath(), QStringLiteral("127.0.0.1"), port),
              fingerprint);
}

TEST_F(StartUpTest, AServerThatDoesNotAnswerOffersTheTillAloneToAUserWhoSignedInHereBefore) {
    setSysPassword(QStringLiteral("abc"));
    startUp->splashMs = 0;
    answerServer();
    answerAccounts();
    answerLogin({qMakePair(QStringLiteral("SYS"), QStringLiteral("abc"))});
    ASSERT_TRUE(startUp->run());
    {  // the till opens once at this workstation while the server is there
        // Opening the till once while online gives this workstation the local store used offline
        // later.
        TfrmLsOut till;
        till.show();
        ASSERT_TRUE(till.FOffline);
    }
    startUp.reset();
    session::ResetSession();
    // With the server stopped, the second run's server dialog gets no answer, and the offline
    // question follows.
    server->stop();

    // started again: the server does not answer, the question is answered by Enter (yes)
    startUp = std::make_unique<app::StartUp>();
    startUp->splashMs = 0;
    answerServer();
    bool offered = false;
    hook.on(QStringLiteral("TfrmOfflineLogin"), [&offered](QWidget* w) {
        auto* login = static_cast<TfrmOfflineLogin*>(w);
        // Checks that SYS is the proposed user. Return is pressed twice: once in the password box,
        // then on whatever holds focus next.
        offered = login->cbCode->currentData().toString() == QStringLiteral("SYS");
        QTest::keyClicks(login->edtPassword, QStringLiteral("abc"));
        QTest::keyClick(login->edtPassword, Qt::Key_Return);
        QTest::keyClick(login->focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(startUp->run());
    EXPECT_TRUE(offered);
    EXPECT_EQ(count(QStringLiteral("服务器 127.0.0.1 端口 %1 没有应答。\n是否离线登录？离线时只能前台销售。")
                        .arg(server->port())),
              1);
    EXPECT_EQ(startUp->mainWindow(), nullptr) << "only the till works offline";
    ASSERT_TRUE(startUp->offlineTill());
    ASSERT_TRUE(startUp->offlineTill()->FOffline);
    EXPECT_TRUE(startUp->offlineTill()->FOffline->IsOffline());
    EXPECT_EQ(LoginUserCode, QStringLiteral("SYS"));
    // The port is still the one written by the first, online run.
    EXPECT_EQ(session::ReadSysConfigValue(session::SysConfigPath(), QStringLiteral("port")),
              QString::number(server->port()))
        << "nothing written for the address that did not answer";
    startUp.reset();
    server->start();
}
