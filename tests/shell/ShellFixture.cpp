/*
 * Prepares the shared state every shell test runs in: one application object for the whole
 * process, a fresh session, a test server (backed by Postgres when engine says so), a temporary
 * folder named by SHOPDESK_HOME, and a scripted dialog service. TearDown frees these roughly in
 * reverse, so objects built on others go first. connectData, signIn and makeGroup are helpers a
 * test calls after SetUp to fill the session globals or the server's rights tables.
 */
#include "ShellFixture.h"
#include "TestRegistry.h"
#include "TestSignIn.h"

#include "net/ServerConnection.h"
#include "widgets/GuardedApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

// Creates the application only once per process and never deletes it. argc and argv are static
// because a Qt application expects them to stay valid for its whole life.
void EnsureApplication() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    new platform::GuardedApplication(argc, argv);
}

// Selecting all first makes the first key replace the old text. Only KeyPress events are sent, one
// per character, each carrying that character as its text.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

void ShellFixture::SetUp() {
    fillTestRegistry();
    EnsureApplication();
    session::ResetSession();
    server = std::make_unique<TestServer>();
    // Only tests that set engine before SetUp get a Postgres schema serving the server.
    if (engine == jetsql::Engine::Postgres) onPostgres = serveFromPostgres(*server);
    home = std::make_unique<QTemporaryDir>();
    qputenv("SHOPDESK_HOME", home->path().toUtf8());
    dialogs = std::make_unique<platform::ScriptedDialogService>();
}

// dataBb goes before the data it was built over. The variable is cleared before its folder is
// removed.
void ShellFixture::TearDown() {
    dataBb.reset();
    data.reset();
    dialogs.reset();
    qunsetenv("SHOPDESK_HOME");
    home.reset();
    server.reset();
    onPostgres.reset();
    session::ResetSession();
}

void ShellFixture::connectData() {
    data = std::make_unique<TData>();
    dataBb = std::make_unique<TDataBb>(*data);
    ASSERT_NO_THROW(connectAndSignIn(*data->cn, *server));
    // Set by hand because these tests skip the start-up road that would set them.
    CurrentAccountNo = QStringLiteral("001");
    CurrentAccountName = QStringLiteral("演示帐套");
}

void ShellFixture::signIn(const QString& code, const QString& group) {
    LoginUserCode = code;
    LoginUserName = code;
    LoginUserGroup = group;
}

void ShellFixture::makeGroup(const QString& group, int bmid, const QStringList& objects, const QString& items) {
    // Groups and rights are the server's to write: made as the server.
    server->runAsServer("001", QStringLiteral("insert into AppUserGroup(gName, gMemo, bmid) values (%1, '', %2)")
                                   .arg(QuotedStr(group))
                                   .arg(bmid)
                                   .toStdString());
    // Rights rows are numbered 1, 2, 3… in the order the objects are given. Every row carries the
    // same items text.
    int node = 1;
    for (const QString& object : objects)
        server->runAsServer(
            "001", QStringLiteral("insert into Sys_GroupFuncRight values('SD', %1, '%2', %3, %4, '2026-01-01')")
                       .arg(QuotedStr(group))
                       .arg(node++)
                       .arg(QuotedStr(object), QuotedStr(items))
                       .toStdString());
}
