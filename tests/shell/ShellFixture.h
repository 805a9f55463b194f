#pragma once
// A real server with the demo account set "001", the shared data module
// connected to it, a scripted dialog service and a temporary program folder.

#include "PgTestSchema.h"
#include "TestServer.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TDataBb.h"
#include "jetsql/Translator.h"
#include "services/ScriptedDialogService.h"
#include "session/SessionState.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

class QLineEdit;
class QWidget;

// The QApplication of the test program.
void EnsureApplication();

// Types into a box as a person does (the box takes the text on its first key).
void typeInto(QLineEdit* edit, const QString& text);

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() { EnsureApplication(); }
    void SetUp() override;
    void TearDown() override;

    // Connects the data module to account set "001" (tests that skip the start-up road).
    void connectData();
    // Signs in as `code` of `group` without the login window.
    void signIn(const QString& code, const QString& group);
    // A group with its department and the rights rows on the given objects
    // (items: the FuncItems text of every row), and a user in it.
    void makeGroup(const QString& group, int bmid, const QStringList& objects,
                   const QString& items = QStringLiteral("Run"));
    QVariant scalar(const QString& sql) { return GetSqlValue(sql); }

    // The engine the server keeps account set "001" on (set before SetUp).
    jetsql::Engine engine = jetsql::Engine::Sqlite;
    std::unique_ptr<PgTestSchema> onPostgres;  // outlives the server
    std::unique_ptr<TestServer> server;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<platform::ScriptedDialogService> dialogs;
    std::unique_ptr<TData> data;
    std::unique_ptr<TDataBb> dataBb;
};
