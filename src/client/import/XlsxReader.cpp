/*
 * Reads one worksheet of an .xlsx package into a SheetTable. read opens the zip through ZipPackage
 * and finds the workbook part from the package's root relationships, falling back to
 * xl/workbook.xml. It lists the sheets and the active tab from the workbook XML, then resolves
 * that sheet's target and the shared-strings part through the workbook's own relationships. Shared
 * strings are read before the worksheet because a cell of type "s" holds only an index into them.
 * Every failure leaves through broken as a SheetReadError whose text names the file.
 */
#include "XlsxReader.h"

#include "SheetReader.h"

#include <unzip.h>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace sheetimport {

namespace {

// No part of a goods workbook comes near this; a larger one is refused
// rather than inflated into memory.
constexpr quint64 kMaxPartBytes = 512ull << 20;

// Marked noreturn so a caller such as part can branch into it without a return after it; the path
// is shown with native separators.
[[noreturn]] void broken(const QString& path, const QString& why) {
    throw SheetReadError(QStringLiteral("Excel文件 %1 不能读取：%2").arg(QDir::toNativeSeparators(path), why));
}

// Holds one minizip handle for a whole read and closes it in the destructor; copying is deleted so
// the handle is closed once. When unzOpen64 fails the constructor throws, so no destructor runs on
// a null handle.
class ZipPackage {
public:
    explicit ZipPackage(const QString& path) : m_path(path) {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip) broken(path, QStringLiteral("不是完好的工作簿文件。"));
    }
    ~ZipPackage() { unzClose(m_zip); }
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // The whole part; a part that is missing gives an empty array when optional.
    QByteArray part(const QString& name, bool optional = false) const {
        // The third argument 1 makes minizip compare names case-sensitively, so "xl/Workbook.xml"
        // does not match "xl/workbook.xml".
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK) {
            if (optional) return {};
            broken(m_path, QStringLiteral("缺少 %1。").arg(name));
        }
        unz_file_info64 info;
        // The declared size is checked before anything is inflated, so the reserve below never
        // asks for more than kMaxPartBytes.
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > kMaxPartBytes)
            broken(m_path, QStringLiteral("%1 太大或已损坏。").arg(name));
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) broken(m_path, QStringLiteral("%1 已损坏。").arg(name));
        QByteArray data;
        data.reserve(qsizetype(info.uncompressed_size));
        char buffer[65536];
        int n = 0;
        // The loop does not rely on the declared size alone: it stops as soon as the inflated data
        // passes the limit, and that case is then refused below.
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            data.append(buffer, n);
            if (quint64(data.size()) > kMaxPartBytes) break;
        }
        const int closed = unzCloseCurrentFile(m_zip);  // checks the CRC
        // A negative n is a read error from minizip; the close result and the size are checked
        // together so any of the three refuses the part.
        if (n < 0 || closed != UNZ_OK || quint64(data.size()) > kMaxPartBytes)
            broken(m_path, QStringLiteral("%1 已损坏。").arg(name));
        return data;
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
};

// "xl/workbook.xml" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml";
// a target starting with "/" is taken from the package's root.
QString resolve(const QString& fromPart, const QString& target) {
    // Example: "/xl/styles.xml" gives "xl/styles.xml", because names inside the zip carry no
    // leading slash.
    if (target.startsWith(QLatin1Char('/'))) return QDir::cleanPath(target.mid(1));
    const int slash = int(fromPart.lastIndexOf(QLatin1Char('/')));
    // Example: from "xl/workbook.xml", "../docProps/app.xml" cleans to "docProps/app.xml". With an
    // empty fromPart, as read passes for the root relationships, the target is only cleaned.
    return QDir::cleanPath((slash >= 0 ? fromPart.left(slash + 1) : QString()) + target);
}

// Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". A name without a slash gives
// "_rels/NAME.rels", since lastIndexOf returns -1 and left(0) is empty.
QString relsOf(const QString& part) {
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Relationship id -> target, and the first target of a type ending in `typeSuffix`.
QHash<QString, QString> readRelationships(const QByteArray& xml, const QString& typeSuffix, QString* ofType) {
    QHash<QString, QString> targets;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Relationship")) {
            const auto a = reader.attributes();
            const QString target = a.value(QLatin1String("Target")).toString();
            targets.insert(a.value(QLatin1String("Id")).toString(), target);
            // Only the first relationship of the type is kept, because ofType is no longer empty
            // after it; a repeated Id overwrites the earlier target in the hash.
            if (ofType && ofType->isEmpty() && a.value(QLatin1String("Type")).endsWith(typeSuffix)) *ofType = target;
        }
    }
    return targets;
}

// Text of the current element's <t> children, phonetic runs left out; the
// reader ends on the element's end.
QString readRichText(QXmlStreamReader& reader) {
    // rPh runs can nest, so a counter rather than a flag decides whether a <t> counts.
    // readElementText stops on </t>, so that end is never taken for the outer element's end.
    QString text;
    const QString element = reader.name().toString();
    int phonetic = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (reader.name() == QLatin1String("t") && phonetic == 0)
                text += reader.readElementText();
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("rPh"))
                --phonetic;
            else if (reader.name() == element)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // Each <si> gives one entry in order, an empty one included, so an "s" cell's index
        // matches the list position.
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) strings << readRichText(reader);
    }
    return strings;
}

// "BC12" -> column 55, row 12; zeros when the reference is not one.
void splitReference(QStringView ref, int& column, int& row) {
    column = 0;
    row = 0;
    qsizetype i = 0;
    // Letters add up in base 26 with A as 1: "BC" is 2*26+3 = 55. Lower-case letters are
    // upper-cased first.
    for (; i < ref.size() && ref[i].isLetter(); ++i) column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    // 16384 is column XFD, the last column Excel allows. Example: "12" gives column 0 and row 12,
    // while "BC" without a row number gives zeros.
    if (!ok || column > 16384) column = row = 0;
}

QString cellValue(const QString& type, const QString& value, const QStringList& shared) {
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        // An index that does not parse, or that falls outside the list, gives an empty cell
        // instead of failing the sheet.
        return ok && index >= 0 && index < shared.size() ? shared[index] : QString();
    }
    if (type == QLatin1String("b"))
        return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("inlineStr")) return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Any other type, "n" or none, is read as a number and formatted by numberText; text that does
    // not parse, such as an empty value, is kept as it is.
    return ok ? numberText(number) : value;
}

void readWorksheet(const QByteArray& xml, const QStringList& shared, SheetTable& table) {
    QXmlStreamReader reader(xml);
    int row = 0, column = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        if (reader.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = reader.attributes().value(QLatin1String("r")).toInt(&ok);
            // A row without a usable r follows the one before it. The column resets, so cells
            // without references start at column 1.
            row = ok && r > 0 ? r : row + 1;
            column = 0;
        } else if (reader.name() == QLatin1String("c")) {
            const auto a = reader.attributes();
            int c = 0, r = 0;
            splitReference(a.value(QLatin1String("r")), c, r);
            // Example: in row 3, a cell "B3" followed by a cell without r gives columns 2 and then
            // 3. A cell's own reference also overrides the row.
            column = c > 0 ? c : column + 1;
            if (r > 0) row = r;
            const QString type = a.value(QLatin1String("t")).toString();
            QString value;
            while (!reader.atEnd()) {
                reader.readNext();
                if (reader.isStartElement() && reader.name() == QLatin1String("v"))
                    value = reader.readElementText();
                else if (reader.isStartElement() && reader.name() == QLatin1String("is"))
                    value = readRichText(reader);
                else if (reader.isEndElement() && reader.name() == QLatin1String("c"))
                    break;
            }
            // Cells met before any row has been set (row 0) are dropped.
            if (row > 0) table.setCell(row, column, cellValue(type, value, shared));
        }
    }
    // XML errors surface here as SheetReadError; read catches it to put the file's name in front.
    if (reader.hasError()) throw SheetReadError(reader.errorString());
}

}  // namespace

SheetTable XlsxReader::read(const QString& path) {
    ZipPackage zip(path);
    QString workbookPart;
    // The root relationships are optional, so a package without them still opens through the
    // default workbook name.
    readRelationships(zip.part(QStringLiteral("_rels/.rels"), true), QStringLiteral("/officeDocument"), &workbookPart);
    workbookPart = workbookPart.isEmpty() ? QStringLiteral("xl/workbook.xml") : resolve(QString(), workbookPart);

    // The sheets in their order, and the one the workbook was left on.
    QStringList sheetIds, sheetNames;
    int activeTab = 0;
    {
        QXmlStreamReader reader(zip.part(workbookPart));
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement()) continue;
            if (reader.name() == QLatin1String("workbookView")) {
                // A missing activeTab gives 0, the first sheet. If there are several
                // workbookViews, the last one wins.
                activeTab = reader.attributes().value(QLatin1String("activeTab")).toInt();
            } else if (reader.name() == QLatin1String("sheet")) {
                const auto a = reader.attributes();
                QString id;
                // The attribute is matched by local name, so the relationship id is found whatever
                // namespace prefix it carries.
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == QLatin1String("id")) id = attribute.value().toString();
                sheetIds << id;
                sheetNames << a.value(QLatin1String("name")).toString();
            }
        }
        if (reader.hasError()) broken(path, reader.errorString());
    }
    if (sheetIds.isEmpty()) broken(path, QStringLiteral("工作簿里没有工作表。"));
    // An activeTab outside the sheet list falls back to the first sheet.
    if (activeTab < 0 || activeTab >= sheetIds.size()) activeTab = 0;

    QString stringsPart;
    const QHash<QString, QString> targets =
        readRelationships(zip.part(relsOf(workbookPart)), QStringLiteral("/sharedStrings"), &stringsPart);
    const QString sheetTarget = targets.value(sheetIds[activeTab]);
    if (sheetTarget.isEmpty()) broken(path, QStringLiteral("找不到工作表“%1”。").arg(sheetNames[activeTab]));

    QStringList shared;
    // Without a shared-strings part, every "s" cell comes out empty.
    if (!stringsPart.isEmpty()) shared = readSharedStrings(zip.part(resolve(workbookPart, stringsPart), true));

    SheetTable table;
    table.sheetName = sheetNames[activeTab];
    try {
        // A parse error inside the worksheet is re-thrown through broken so the message names the
        // workbook.
        readWorksheet(zip.part(resolve(workbookPart, sheetTarget)), shared, table);
    } catch (const SheetReadError& e) {
        broken(path, e.message());
    }
    return table;
}

}  // namespace sheetimport
