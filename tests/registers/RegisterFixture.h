#pragma once
// A real server with the demo account set "001", the shared data module
// connected to it, and a scripted dialog service that records every prompt.

#include "TestServer.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "services/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <QString>
#include <functional>
#include <memory>
#include <ostream>

class QApplication;
class QWidget;

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace regtest {

QApplication& app();

// Fields ID (integer), BH, MC (text), JE (money "#,0.00"), ZT (boolean), PIC
// (picture); rows posted and the change log merged.
struct Row {
    int id;
    QString bh;
    QString mc;
    double je;
    bool zt;
};
std::unique_ptr<platform::ClientDataSet> makeRows(const QList<Row>& rows);

// Runs `action` on the next window of class `name` shown modally, from inside its loop.
void onNextModal(const QString& name, std::function<void(QWidget*)> action);

}  // namespace regtest

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Value of the first column of the first row, read by the test itself.
    QVariant scalar(const QString& sql);
    void exec(const QString& sql);
    QStringList messages() const { return dialogs->messageTexts(); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TData> data;
    std::unique_ptr<platform::ScriptedDialogService> dialogs;
};
