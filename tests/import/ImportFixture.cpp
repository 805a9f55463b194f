/*
 * Builds the import tests' shared surroundings: one process-wide application object, sample goods
 * rows, and writers that turn those rows into a workbook or a comma-separated file in UTF-8, UTF-8
 * with a byte-order mark, or GBK. The fixture starts a test server, points SHOPDESK_HOME at a
 * fresh temporary folder, signs the data module in to account "001" and installs a scripted dialog
 * service. The server helpers run SQL directly on the server for checks and for setup.
 */
#include "ImportFixture.h"
#include "TestRegistry.h"

#include "TestSignIn.h"
#include "session/SessionState.h"
#include "widgets/GuardedApplication.h"
#include "widgets/SheetWriter.h"

#include <unicode/ucnv.h>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace importtest {

// Created at most once. argc and argv are static because the application keeps using them for its
// whole life, and the object stays for the rest of the process.
void ensureApplication() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "import_tests";
    static char* argv[] = {name, nullptr};
    new platform::GuardedApplication(argc, argv);
}

// The first row holds the headers, and the third column is empty in every row. The apostrophe and
// the embedded quotes exercise CSV quoting. The barcode is a double because it is too large for an
// int but exact in a double.
QList<QVariantList> goodsRows() {
    const QVariant none;
    return {
        {u"货品编号"_s, u"名称"_s, none, u"规格"_s, u"采购价格"_s, u"零售价格"_s, u"条形码"_s},
        {u"A001"_s, u"可口可乐"_s, none, u"O'Neil 330ml"_s, 2.5, 3, 6901234567890.0},
        {u"A002"_s, u"雪碧\"柠檬\""_s, none, u"500 ml"_s, 3, 4.5, none},
        {none, u"空编号，导入到此为止"_s, none, QString(), 1, 1, none},
        {u"A003"_s, u"不导入"_s, none, QString(), 1, 1, none},
    };
}

QString xlsFixture() { return QStringLiteral(IMPORT_FIXTURES "/goods.xls"); }

void writeXlsx(const QString& path, const QList<QVariantList>& rows) {
    platform::SheetWriter sheet;
    // Worksheet rows and columns are 1-based. A null QVariant writes no cell, which leaves that
    // cell empty.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            if (v.typeId() == QMetaType::QString)
                sheet.setText(r + 1, c + 1, v.toString());
            else if (v.isValid())
                sheet.setNumber(r + 1, c + 1, v.toDouble());
        }
    QString error;
    ASSERT_TRUE(sheet.save(path, &error)) << error.toStdString();
}

void writeCsv(const QString& path, const QList<QVariantList>& rows, Charset charset) {
    QString text;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            // Numbers use up to 15 significant digits, so the barcode prints as 6901234567890
            // rather than in exponent form.
            QString cell = v.typeId() == QMetaType::QString ? v.toString()
                           : v.isValid()                    ? QString::number(v.toDouble(), 'g', 15)
                                                            : QString();
            // A cell holding a quote or comma is wrapped in quotes with inner quotes doubled, so
            // a"b becomes "a""b".
            if (cell.contains(u'"') || cell.contains(u',')) cell = u'"' + cell.replace(u"\""_s, u"\"\""_s) + u'"';
            cells << cell;
        }
        text += cells.join(u',') + u"\r\n"_s;
    }
    QByteArray bytes;
    if (charset == Charset::Gbk) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* gbk = ucnv_open("GBK", &status);
        // Four bytes per UTF-16 unit is a generous bound for GBK output, and the buffer is trimmed
        // to the converted length n afterwards.
        bytes.resize(text.size() * 4);
        const int32_t n = ucnv_fromUChars(gbk, bytes.data(), int32_t(bytes.size()),
                                          reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
        ucnv_close(gbk);
        ASSERT_TRUE(U_SUCCESS(status));
        bytes.resize(n);
    } else {
        bytes = (charset == Charset::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace importtest

void ImportFixture::SetUp() {
    // The application must exist before the server and data module are built. SHOPDESK_HOME is set
    // before the data module is created, so its files land in the temporary folder.
    fillTestRegistry();
    importtest::ensureApplication();
    session::ResetSession();
    server = std::make_unique<TestServer>();
    dir = std::make_unique<QTemporaryDir>();
    qputenv("SHOPDESK_HOME", dir->path().toUtf8());
    dialogs = std::make_unique<platform::ScriptedDialogService>();
    data = std::make_unique<TData>();
    ASSERT_NO_THROW(connectAndSignIn(*data->cn, *server));
    CurrentAccountNo = QStringLiteral("001");
    LoginUserCode = QStringLiteral("SYS");
}

// The steps run roughly in reverse of SetUp. The data module goes before the dialogs, and the
// variable is unset before its folder is removed.
void ImportFixture::TearDown() {
    data.reset();
    dialogs.reset();
    qunsetenv("SHOPDESK_HOME");
    dir.reset();
    server.reset();
    session::ResetSession();
}

QString ImportFixture::scalar(const QString& sql) {
    return QString::fromStdString(server->scalarAsServer("001", sql.toStdString()));
}

void ImportFixture::runAsServer(const QString& sql) { server->runAsServer("001", sql.toStdString()); }
