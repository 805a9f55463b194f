/*
 * Chooses a reader from the file's first eight bytes and uses the suffix only for comma-separated
 * text; any other file throws SheetReadError.
 */
#include "SheetReader.h"

#include "CsvReader.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sheetimport {

SheetTable SheetReader::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetReadError(QStringLiteral("文件不能打开：%1").arg(QDir::toNativeSeparators(path)));
    // The file is closed before dispatch because each reader reopens the path. A file shorter than
    // eight bytes matches neither signature and reaches the suffix test.
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))) return XlsReader::read(path);
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04"))) return XlsxReader::read(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) return CsvReader::read(path);
    throw SheetReadError(QStringLiteral("文件 %1 不是Excel工作簿（.xls、.xlsx）或逗号分隔文件（.csv）。")
                             .arg(QDir::toNativeSeparators(path)));
}

}  // namespace sheetimport
