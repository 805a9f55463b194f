#pragma once
// Goods worksheets for the import tests and a real server with the demo
// account set "001", the data module connected and a scripted dialog service.

#include "TestServer.h"
#include "data/TData.h"
#include "services/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace importtest {

void ensureApplication();

// The rows of fixtures/goods.xls (worksheet row 1 first; a null QVariant is
// an empty cell, numbers are number cells).
QList<QVariantList> goodsRows();
QString xlsFixture();
// The same rows as a workbook (our own writer) and as comma-separated text.
void writeXlsx(const QString& path, const QList<QVariantList>& rows);
enum class Charset { Utf8, Utf8Bom, Gbk };
void writeCsv(const QString& path, const QList<QVariantList>& rows, Charset charset);

}  // namespace importtest

class ImportFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString scalar(const QString& sql);
    void runAsServer(const QString& sql);
    QString path(const QString& name) const { return dir->filePath(name); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<platform::ScriptedDialogService> dialogs;
    std::unique_ptr<TData> data;
};
