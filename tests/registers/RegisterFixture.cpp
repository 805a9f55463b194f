/*
 * Shared harness for the register tests: one application object that lives for the whole process,
 * an in-memory data set builder, a one-shot hook for the next modal window, and the server
 * fixture's setup and teardown. SetUp registers the commands, makes sure the application exists,
 * starts the test server, builds the data module and signs its connection in, then creates the
 * scripted dialog service. TearDown destroys every top-level window before releasing the dialogs,
 * the data module and the server, the reverse of their creation. scalar reads through GetSqlValue,
 * and exec sends statements to the server for account set "001".
 */
#include "RegisterFixture.h"
#include "TestRegistry.h"
#include "TestSignIn.h"

#include "data/SqlServices.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "widgets/GuardedApplication.h"
#include "widgets/ModalWindowHook.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace regtest {

using namespace platform;

// argc and argv are static because QApplication keeps references to them for its whole lifetime.
// The instance is created on the first call and never deleted, so every later call and every test
// gets the same object.
QApplication& app() {
    static int argc = 1;
    static char name[] = "registers_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new platform::GuardedApplication(argc, argv);
    return *instance;
}

// Calls app() first so the application exists before any data set is made, whichever test runs
// first. PIC is defined but never given a value, so it stays empty in every row. For example, {{1,
// "A", "x", 2.5, false}} yields one row with ID 1.
std::unique_ptr<ClientDataSet> makeRows(const QList<Row>& rows) {
    app();
    auto ds = std::make_unique<ClientDataSet>();
    ds->setObjectName(QStringLiteral("Rows"));
    ds->addFieldDef({QStringLiteral("ID"), FieldType::Integer});
    ds->addFieldDef({QStringLiteral("BH"), FieldType::WideString, 20, FieldKind::Data, QStringLiteral("编号")});
    ds->addFieldDef({QStringLiteral("MC"), FieldType::WideString, 40, FieldKind::Data, QStringLiteral("名称")});
    FieldDef je{QStringLiteral("JE"), FieldType::Float, 0, FieldKind::Data, QStringLiteral("金额")};
    je.displayFormat = QStringLiteral("#,0.00");
    ds->addFieldDef(je);
    ds->addFieldDef({QStringLiteral("ZT"), FieldType::Boolean, 0, FieldKind::Data, QStringLiteral("停用")});
    ds->addFieldDef({QStringLiteral("PIC"), FieldType::Blob, 0, FieldKind::Data, QStringLiteral("图片")});
    ds->createDataSet();
    for (const Row& r : rows) {
        ds->append();
        ds->setValue(u"ID"_s, r.id);
        ds->setValue(u"BH"_s, r.bh);
        ds->setValue(u"MC"_s, r.mc);
        ds->setValue(u"JE"_s, r.je);
        ds->setValue(u"ZT"_s, r.zt);
        ds->post();
    }
    // Merging the log makes the appended rows the data set's base data rather than pending
    // inserts; first() then leaves the cursor on row one.
    ds->mergeChangeLog();
    ds->first();
    return ds;
}

// The hook is parented to the application so it outlives the caller. After its first action it
// schedules its own deletion, so it fires on one window only. The deletion is deferred because the
// hook is still inside its own callback at that point.
void onNextModal(const QString& name, std::function<void(QWidget*)> action) {
    auto* hook = new ModalWindowHook(&app());
    hook->on(name, [hook, action](QWidget* w) {
        action(w);
        hook->deleteLater();
    });
}

}  // namespace regtest

// fillTestRegistry runs before anything else so that menu commands resolve. The data module is
// built before signing in because the sign-in uses its connection.
void ServerFixture::SetUp() {
    fillTestRegistry();
    regtest::app();
    server = std::make_unique<TestServer>();
    data = std::make_unique<TData>();
    ASSERT_NO_THROW(connectAndSignIn(*data->cn, *server));
    dialogs = std::make_unique<platform::ScriptedDialogService>();
}

void ServerFixture::TearDown() {
    // deleteLater only queues the deletion. Sending the DeferredDelete events destroys the windows
    // now, while the data sets they are bound to still exist.
    for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs.reset();
    data.reset();
    server.reset();
}

QVariant ServerFixture::scalar(const QString& sql) { return GetSqlValue(sql); }

void ServerFixture::exec(const QString& sql) { server->runTool("001", sql); }
