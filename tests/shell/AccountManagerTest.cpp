// The account-set manager (new, rename, delete) and backup and restore from
// the main menu: every file operation on the server, never an overwrite.

#include "ShellFixture.h"
#include "TestSignIn.h"

#include "Protocol.h"
#include "admin/AccountBackup.h"
#include "admin/TEditZTFrm.h"
#include "admin/THuiFZTFrm.h"
#include "admin/TNewZTFrm.h"
#include "admin/TfrmZTManager.h"
#include "commands/MenuCommands.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "session/TfrmAskSysPassword.h"
#include "widgets/DataControls.h"
#include "widgets/ModalWindowHook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

using Kind = platform::ScriptedDialogService::Kind;

// Shell tests for the account-set manager and for backup and restore, with every effect checked on
// the server. The hook member scripts each modal dialog as it opens, listed reads the Act_UJSys
// row, and databaseOf gives the database path.
class AccountManagerTest : public ShellFixture {
protected:
    // The base fixture runs first, then the data connection and the sign-in, so each test body
    // starts signed in as SYS.
    void SetUp() override {
        ShellFixture::SetUp();
        connectData();
        signIn(QStringLiteral("SYS"), QStringLiteral("系统管理组"));
    }
    // The manager, driven by `drive` while it is shown.
    void withManager(const std::function<void(TfrmZTManager&)>& drive) {
        // The manager lives only for this call and is closed once drive returns.
        TfrmZTManager manager;
        manager.show();
        drive(manager);
        manager.close();
    }
    // Returns "CompanyCode|AccountName" for the row whose AccountNo is no, read through the
    // dspAccounts provider, or an empty string when no row exists. After creating 002 named 分店 it
    // gives the protocol's company code followed by "|分店".
    QString listed(const QString& no) {
        platform::ClientDataSet list;
        list.setConnection(data->cn.get());
        list.setProviderName(QStringLiteral("dspAccounts"));
        list.setCommandText(
            QStringLiteral("select CompanyCode, AccountName from Act_UJSys where AccountNo = '%1'").arg(no));
        list.open();
        return list.isEmpty() ? QString() : list.field(0)->asString() + QLatin1Char('|') + list.field(1)->asString();
    }
    // The file a set's database lives in under the server's data root, checked directly on disk.
    QString databaseOf(const QString& no) const { return server->dataRoot() + u"/data/"_s + no + u"/ZrData.mdb"_s; }
    // Handlers registered per dialog class run when that window is shown modally, filling it in
    // and pressing its buttons.
    platform::ModalWindowHook hook;
};

TEST_F(AccountManagerTest, CreateRenameAndDeleteThroughTheServer) {
    withManager([&](TfrmZTManager& m) {
        // Only set 001 is listed at the start.
        EXPECT_EQ(m.Accounts->recordCount(), 1);
        // New: number and name are required; then the server copies its template.
        hook.on(QStringLiteral("TNewZTFrm"), [&](QWidget* w) {
            auto* d = static_cast<TNewZTFrm*>(w);
            d->btnCreateClick();
            typeInto(d->edtAccountNo, QStringLiteral("0/2"));  // names a folder on the server
            d->btnCreateClick();
            typeInto(d->edtAccountNo, QStringLiteral("002"));
            d->btnCreateClick();
            typeInto(d->edtAccountName, QStringLiteral("分店"));
            typeInto(d->edtCompanyName, QStringLiteral("分店公司"));
            d->btnCreateClick();
            d->edtSysPassword->setText(QStringLiteral("分店pw"));
            d->edtSysPassword2->setText(QStringLiteral("分店"));
            d->btnCreateClick();
            d->edtSysPassword2->setText(QStringLiteral("分店pw"));
            d->btnCreateClick();
            // The dialog is closed only if it is still open, so a failed create cannot leave the
            // trigger waiting.
            if (d->isVisible()) d->reject();
        });
        m.mnuNewZT->trigger();
        EXPECT_EQ(dialogs->messageTexts(),
                  (QStringList{QStringLiteral("帐套代码不能为空"), QStringLiteral("帐套代码只能由字母或数字组成"),
                               QStringLiteral("帐套名称不能为空"), QStringLiteral("请输入系统管理员(SYS)的密码"),
                               QStringLiteral("两次输入的密码不一致")}));
        EXPECT_TRUE(QFileInfo::exists(databaseOf(u"002"_s)));
        EXPECT_EQ(listed(u"002"_s), QString::fromLatin1(shopdesk::protocol::CompanyCode) + QStringLiteral("|分店"));
        EXPECT_EQ(m.Accounts->recordCount(), 2);
        // its SYS signs in with the password chosen, and only with it
        platform::ServerConnection branch;
        // The helper's default sign-in to 002 must fail, while SYS with the chosen password
        // succeeds. branchBySys stays signed in and later blocks deletion.
        EXPECT_ANY_THROW(connectAndSignIn(branch, *server, QStringLiteral("002")));
        platform::ServerConnection branchBySys;
        EXPECT_NO_THROW(connectAndSignIn(branchBySys, *server, QStringLiteral("002"), QStringLiteral("SYS"),
                                         QStringLiteral("分店pw")));

        // The same number again: said so, nothing replaced, no second row.
        dialogs->clear();
        hook.on(QStringLiteral("TNewZTFrm"), [&](QWidget* w) {
            auto* d = static_cast<TNewZTFrm*>(w);
            typeInto(d->edtAccountNo, QStringLiteral("002"));
            typeInto(d->edtAccountName, QStringLiteral("又一个"));
            d->edtSysPassword->setText(QStringLiteral("x"));
            d->edtSysPassword2->setText(QStringLiteral("x"));
            // Pressed through the button itself instead of the click slot.
            d->btnCreate->click();
            if (d->isVisible()) d->reject();
        });
        m.mnuNewZT->trigger();
        // A duplicate number gets one message and adds no row.
        EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("帐套 002 已经存在，没有覆盖。")});
        EXPECT_EQ(m.Accounts->recordCount(), 2);

        // Rename.
        ASSERT_TRUE(m.Accounts->locate(QStringLiteral("AccountNo"), {QStringLiteral("002")}));
        hook.on(QStringLiteral("TEditZTFrm"), [&](QWidget* w) {
            auto* d = static_cast<TEditZTFrm*>(w);
            typeInto(d->edtAccountName, QStringLiteral("二号店"));
            d->btnOk->click();
            if (d->isVisible()) d->reject();
        });
        m.mnuEditZT->trigger();
        EXPECT_TRUE(listed(u"002"_s).endsWith(QStringLiteral("|二号店")));

        // Delete: never the set in use here, nor one a workstation is signed in to.
        dialogs->clear();
        ASSERT_TRUE(m.Accounts->locate(QStringLiteral("AccountNo"), {QStringLiteral("001")}));
        // Deleting 001, the set this shell is signed in to, is refused at once with the "in use"
        // message and no confirmation.
        m.mnuDeleteZT->trigger();
        // Another company's books: its own SYS password is asked, not a right here.
        QString typed;
        // The handler reads typed by reference, so each delete attempt below enters whatever typed
        // holds at that moment.
        hook.on(
            QStringLiteral("TfrmAskSysPassword"),
            [&](QWidget* w) {
                auto* d = static_cast<TfrmAskSysPassword*>(w);
                d->edtPassword->setText(typed);
                d->btnOk->click();
            },
            false);
        ASSERT_TRUE(m.Accounts->locate(QStringLiteral("AccountNo"), {QStringLiteral("002")}));
        // A wrong guess passes the confirmation, queued as Ok, and then fails the password check.
        typed = QStringLiteral("猜的");
        dialogs->queueAnswer(platform::Ok);
        m.mnuDeleteZT->trigger();
        // The right password still fails, because branchBySys is signed in to 002. This gives the
        // trailing "in use" message.
        typed = QStringLiteral("分店pw");
        dialogs->queueAnswer(platform::Ok);
        m.mnuDeleteZT->trigger();
        EXPECT_EQ(
            dialogs->messageTexts(),
            (QStringList{QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("真的要删除<二号店>帐套吗？"),
                         QStringLiteral("密码错误, 不能删除帐套！"), QStringLiteral("真的要删除<二号店>帐套吗？"),
                         QStringLiteral("删除帐套出错，帐套正在使用！")}));
        // After both refusals, 002's database file and its row are untouched.
        EXPECT_TRUE(QFileInfo::exists(databaseOf(u"002"_s)));
        EXPECT_FALSE(listed(u"002"_s).isEmpty());
        // Once its last workstation signs out, 002 can be deleted: folder, row and list entry all
        // go.
        branchBySys.signOut();
        dialogs->queueAnswer(platform::Ok);
        m.mnuDeleteZT->trigger();
        EXPECT_FALSE(QFileInfo::exists(server->dataRoot() + u"/data/002"_s));
        EXPECT_TRUE(listed(u"002"_s).isEmpty());
        EXPECT_EQ(m.Accounts->recordCount(), 1);
    });
}

// A backup made while a till keeps selling is one consistent moment; restored
// under a new number it holds the same rows. A restore never replaces a database.
TEST_F(AccountManagerTest, BackupWhileAnotherClientWritesThenRestoreUnderANewNumber) {
    // The backup command works on this set number.
    CurrentAccountNo = QStringLiteral("001");
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // A second client on its own connection inserts CK rows with IDs rising one by one from 1000,
    // counting them, until stop is set or 20000 is reached.
    std::thread till([&] {
        platform::ServerConnection cn;
        connectAndSignIn(cn, *server);
        for (int i = 1000; !stop && i < 20000; ++i) {
            cn.execute(QStringLiteral("pTmp"), QStringLiteral("insert into CK(ID, MC) values (%1, 'w%1')").arg(i));
            ++written;
        }
    });
    while (written < 20) std::this_thread::yield();
    // The backup starts only after at least 20 rows are written, so it is taken while the writes
    // go on.
    const QString file = home->filePath(QStringLiteral("mine.mdb"));
    dialogs->queueFile(file);
    commands::runMenuCommand(QStringLiteral("mnuBackup"), nullptr);
    stop = true;
    till.join();
    // There is exactly one save prompt. Its proposed name is number, date and ZrData.mdb; the
    // fixed date 2008-05-03 gives 001_20080503_ZrData.mdb.
    const auto saves = dialogs->prompts(Kind::SaveFile);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].file.proposedName, QStringLiteral("001_") +
                                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                              QStringLiteral("_ZrData.mdb"));
    EXPECT_EQ(accountbackup::ProposedBackupName(QStringLiteral("001"), QDate(2008, 5, 3)),
              QStringLiteral("001_20080503_ZrData.mdb"));
    EXPECT_EQ(saves[0].file.filter, QStringLiteral("数据库文件|*.mdb"));
    EXPECT_TRUE(QFileInfo(saves[0].file.directory).isDir());
    ASSERT_TRUE(QFileInfo::exists(file));
    // The backup leaves no *.part file beside the target.
    EXPECT_EQ(QDir(home->path()).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 0);

    // A second backup onto the same file is refused, the file left as it was.
    const qint64 size = QFileInfo(file).size();
    dialogs->clear();
    dialogs->queueFile(file);
    commands::runMenuCommand(QStringLiteral("mnuBackup"), nullptr);
    EXPECT_TRUE(dialogs->messageTexts().value(0).contains(QStringLiteral("已经存在，没有覆盖")));
    EXPECT_EQ(QFileInfo(file).size(), size);

    // Answers the open prompt with the backup file, then fills the restore dialog with number and
    // name and presses Restore.
    auto restore = [&](const QString& no, const QString& name) {
        dialogs->clear();
        dialogs->queueFile(file);
        hook.on(QStringLiteral("THuiFZTFrm"), [&](QWidget* w) {
            auto* d = static_cast<THuiFZTFrm*>(w);
            typeInto(d->edtAccountNo, no);
            typeInto(d->edtAccountName, name);
            d->btnRestore->click();
            if (d->isVisible()) d->reject();
        });
        commands::runMenuCommand(QStringLiteral("mnuRestore"), nullptr);
    };
    restore(QStringLiteral("003"), QStringLiteral("恢复店"));
    EXPECT_EQ(dialogs->prompts(Kind::OpenFile).value(0).file.filter, QStringLiteral("mdb|*.mdb"));
    EXPECT_TRUE(listed(u"003"_s).endsWith(QStringLiteral("|恢复店")));
    // IDs are inserted in order from 1000, so a copy taken at one moment holds a gap-free run, and
    // count equals max(ID)-999. For example, 25 rows 1000 to 1024 give "25/25", while a missing
    // row would give "24/25".
    const std::string copied =
        server->scalarAsServer("003", "select count(*) || '/' || (max(ID) - 999) from CK where ID >= 1000");
    const auto slash = copied.find('/');
    EXPECT_EQ(copied.substr(0, slash), copied.substr(slash + 1)) << "not one moment: " << copied;
    EXPECT_GE(std::stoi(copied.substr(0, slash)), 20);

    // Onto the live set: said so, and the database is the one it was.
    const std::string before = server->scalarAsServer("001", "select count(*) from CK");
    ExecSql(QStringLiteral("delete from CK where ID >= 1000"));
    restore(QStringLiteral("001"), QStringLiteral("演示帐套"));
    EXPECT_TRUE(dialogs->messageTexts().value(0).contains(QStringLiteral("没有覆盖")))
        << dialogs->messageTexts().value(0).toStdString();
    EXPECT_EQ(server->scalarAsServer("001", "select count(*) from CK where ID >= 1000"), "0");
    EXPECT_NE(before, "0");

    // A file that is no account-set database.
    QFile junk(home->filePath(QStringLiteral("junk.mdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    dialogs->clear();
    dialogs->queueFile(junk.fileName());
    hook.on(QStringLiteral("THuiFZTFrm"), [&](QWidget* w) {
        auto* d = static_cast<THuiFZTFrm*>(w);
        typeInto(d->edtAccountNo, QStringLiteral("004"));
        typeInto(d->edtAccountName, QStringLiteral("坏文件"));
        d->btnRestore->click();
        if (d->isVisible()) d->reject();
    });
    commands::runMenuCommand(QStringLiteral("mnuRestore"), nullptr);
    EXPECT_TRUE(dialogs->messageTexts().value(0).startsWith(QStringLiteral("帐套恢复出错！")));
    EXPECT_FALSE(QFileInfo::exists(databaseOf(u"004"_s)));
    EXPECT_TRUE(listed(u"004"_s).isEmpty());
}
