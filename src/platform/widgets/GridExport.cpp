/*
 * Turns a TableSource (titles, cell texts and values, alignments, widths and an optional footer)
 * into a file in one of five formats. CSV, tab text, HTML and RTF are built in memory and written
 * through QSaveFile. XLSX is written by libxlsxwriter into a temporary folder, read back and saved
 * the same way. registerExportTypes and reportExportTypes supply the file-type list, and
 * exportFilter turns it into a description|pattern string. exportFileName adds the extension, and
 * exportWithDialog ties all of these together behind a save dialog.
 */
#include "GridExport.h"

#include "TableSource.h"
#include "XlsxDate.h"
#include "services/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

namespace platform {
namespace {

QString titleText(const TableSource& t, int c) {
    QString s = t.title(c);
    // A '|' in a title becomes a line break: Qty|Out shows on two lines in HTML, RTF and XLSX
    // headers, and delimited text flattens it to a space again.
    s.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return s;
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Long: return true;
    default: return false;
    }
}

const QByteArray kBom("\xEF\xBB\xBF");

QByteArray delimited(const TableSource& t, QChar sep) {
    auto field = [sep](QString s) {
        // CSV quotes a field only when it holds a comma, a quote or a line break, doubling any
        // inner quotes: a"b,c becomes "a""b,c".
        if (sep == QLatin1Char(',')) {
            if (s.contains(sep) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
                s.contains(QLatin1Char('\r'))) {
                s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                s = QLatin1Char('"') + s + QLatin1Char('"');
            }
        } else {
            // Tab text has no quoting, so tabs and line breaks become spaces to keep one record
            // per line. \r\n is replaced first so a Windows line break gives one space, not two.
            s.replace(QLatin1Char('\t'), QLatin1Char(' '));
            s.replace(QLatin1String("\r\n"), QLatin1String(" "));
            s.replace(QLatin1Char('\n'), QLatin1Char(' '));
            s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        }
        return s;
    };
    QString out;
    QStringList cells;
    for (int c = 0; c < t.columnCount(); ++c)
        cells << field(titleText(t, c).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    out += cells.join(sep) + QLatin1String("\r\n");
    const int rows = t.rowCount();
    for (int r = 0; r < rows; ++r) {
        cells.clear();
        for (int c = 0; c < t.columnCount(); ++c) cells << field(t.text(r, c));
        out += cells.join(sep) + QLatin1String("\r\n");
    }
    // A BOM makes spreadsheet programs read the Chinese text as UTF-8.
    return kBom + out.toUtf8();
}

QString html(const QString& s) { return s.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")); }

QByteArray htmlTable(const TableSource& t) {
    QString out;
    out += QLatin1String(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (int c = 0; c < t.columnCount(); ++c)
        out += QLatin1String("<th>") + html(titleText(t, c)) + QLatin1String("</th>");
    out += QLatin1String("</tr>\n");
    // Right wins over centre when both flags are set; any other alignment leaves the cell's
    // default.
    auto align = [&t](int c) -> QString {
        const Qt::Alignment a = t.alignment(c);
        if (a & Qt::AlignRight) return QStringLiteral(" align=\"right\"");
        if (a & Qt::AlignHCenter) return QStringLiteral(" align=\"center\"");
        return {};
    };
    const int rows = t.rowCount();
    for (int r = 0; r < rows; ++r) {
        out += QLatin1String("<tr>");
        for (int c = 0; c < t.columnCount(); ++c)
            out += QLatin1String("<td") + align(c) + QLatin1Char('>') + html(t.text(r, c)) + QLatin1String("</td>");
        out += QLatin1String("</tr>\n");
    }
    // Adds a footer row only when the source has one, using the same column alignment as the body.
    if (t.hasFooter()) {
        out += QLatin1String("<tr>");
        for (int c = 0; c < t.columnCount(); ++c)
            out += QLatin1String("<td") + align(c) + QLatin1Char('>') + html(t.footer(c)) + QLatin1String("</td>");
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

// RTF text: ASCII as is (control characters escaped), everything else as \uN?.
QByteArray rtfText(const QString& s) {
    QByteArray out;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        // Backslash and braces are RTF syntax, so each gets a backslash in front.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r' || u == '\t') {
            out += ' ';
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(short(u))) + '?';
        }
    }
    return out;
}

QByteArray rtfTable(const TableSource& t) {
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n\\f0\\fs20\r\n";
    QByteArray rowDef = "\\trowd\\trgaph60";
    int x = 0;
    for (int c = 0; c < t.columnCount(); ++c) {
        // Each \cellx is a running right edge: a 100 px column and an 80 px column give 1500 and
        // 2700. Every column is at least 300 wide.
        x += qMax(300, t.width(c) * 15);  // pixels at 96 dpi -> twips
        rowDef += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + QByteArray::number(x);
    }
    auto cellAlign = [&t](int c) -> QByteArray {
        const Qt::Alignment a = t.alignment(c);
        if (a & Qt::AlignRight) return "\\qr";
        if (a & Qt::AlignHCenter) return "\\qc";
        return "\\ql";
    };
    // The same row definition, with borders on all four sides of each cell, is repeated before the
    // header, every body row and the footer.
    out += rowDef + "\r\n";
    // Header cells are centred and bold, whatever the column's alignment.
    for (int c = 0; c < t.columnCount(); ++c) out += "\\pard\\intbl\\qc\\b " + rtfText(titleText(t, c)) + "\\b0\\cell ";
    out += "\\row\r\n";
    const int rows = t.rowCount();
    for (int r = 0; r < rows; ++r) {
        out += rowDef + "\r\n";
        for (int c = 0; c < t.columnCount(); ++c)
            out += "\\pard\\intbl" + cellAlign(c) + ' ' + rtfText(t.text(r, c)) + "\\cell ";
        out += "\\row\r\n";
    }
    if (t.hasFooter()) {
        out += rowDef + "\r\n";
        for (int c = 0; c < t.columnCount(); ++c)
            out += "\\pard\\intbl" + cellAlign(c) + ' ' + rtfText(t.footer(c)) + "\\cell ";
        out += "\\row\r\n";
    }
    out += "\\pard\r\n}\r\n";
    return out;
}

// Only floating-point values get the two-decimal money format; integers are written without a
// format.
QString excelFormat(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ? QStringLiteral("#,##0.00") : QString();
}

bool xlsxWorkbook(const TableSource& t, const QString& file, QString* error) {
    const QByteArray name = QFile::encodeName(file);
    lxw_workbook* wb = workbook_new(name.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("cannot create workbook");
        return false;
    }
    // A null name gives the sheet the library's default name.
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(head);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* boldMoney = workbook_add_format(wb);
    format_set_bold(boldMoney);
    format_set_num_format(boldMoney, "#,##0.00");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    format_set_align(date, LXW_ALIGN_LEFT);
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    format_set_align(dateTime, LXW_ALIGN_LEFT);

    const int cols = t.columnCount();
    for (int c = 0; c < cols; ++c) {
        // Width in pixels divided by 7, never below 6: a 140 px column becomes 20.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qMax(6.0, t.width(c) / 7.0), nullptr);
        // Titles go in sheet row 0, so data row r goes to sheet row r + 1 and the footer to rows +
        // 1.
        worksheet_write_string(ws, 0, lxw_col_t(c), titleText(t, c).toUtf8().constData(), head);
    }
    const int rows = t.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QVariant v = t.value(r, c);
            const auto row = lxw_row_t(r + 1);
            const auto col = lxw_col_t(c);
            // Null or invalid values leave the cell blank rather than writing an empty string.
            if (v.isNull() || !v.isValid()) continue;
            if (isNumber(v)) {
                worksheet_write_number(ws, row, col, v.toDouble(), excelFormat(v).isEmpty() ? nullptr : money);
            } else if (isDateValue(v)) {
                lxw_datetime when = xlsxDateTime(v);
                // Uses the date-time style when the text from xlsxDateFormat is longer than 10
                // characters, and the date-only style otherwise.
                worksheet_write_datetime(ws, row, col, &when, qstrlen(xlsxDateFormat(v)) > 10 ? dateTime : date);
            } else {
                // Any other value is written as its shown text, cut to 32767 characters; empty
                // text leaves the cell blank.
                const QString s = t.text(r, c);
                if (!s.isEmpty()) worksheet_write_string(ws, row, col, s.left(32767).toUtf8().constData(), nullptr);
            }
        }
    }
    if (t.hasFooter()) {
        for (int c = 0; c < cols; ++c) {
            // a sum is a number the sheet can go on adding with
            const QVariant v = t.footerValue(c);
            // A numeric footer value is written as a bold money-formatted number; any other footer
            // is written as bold text.
            if (isNumber(v)) {
                worksheet_write_number(ws, lxw_row_t(rows + 1), lxw_col_t(c), v.toDouble(), boldMoney);
                continue;
            }
            const QString s = t.footer(c);
            if (!s.isEmpty())
                worksheet_write_string(ws, lxw_row_t(rows + 1), lxw_col_t(c), s.toUtf8().constData(), bold);
        }
    }
    // workbook_close writes the file, and its error code becomes the message.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

bool saveBytes(const QByteArray& bytes, const QString& path, QString* error) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

QList<ExportFileType> registerExportTypes() {
    return {
        {QStringLiteral("Microsoft Excel (*.xlsx)"), QStringLiteral("*.XLSX"), QStringLiteral("xlsx"),
         ExportFormat::Xlsx},
        {QStringLiteral("Comma separated values (*.csv)"), QStringLiteral("*.CSV"), QStringLiteral("csv"),
         ExportFormat::Csv},
        {QStringLiteral("HTML file (*.htm)"), QStringLiteral("*.HTM"), QStringLiteral("htm"), ExportFormat::Html},
        {QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("*.RTF"), QStringLiteral("rtf"), ExportFormat::Rtf},
        {QStringLiteral("Text files (*.txt)"), QStringLiteral("*.TXT"), QStringLiteral("txt"), ExportFormat::Text},
    };
}

QList<ExportFileType> reportExportTypes() {
    QList<ExportFileType> types = registerExportTypes();
    // The report list adds a second XLSX entry at position 4, just before Text.
    types.insert(4, {QStringLiteral("Microsoft Excel Workbook (*.xlsx)"), QStringLiteral("*.XLSX"),
                     QStringLiteral("xlsx"), ExportFormat::Xlsx});
    return types;
}

QString exportFilter(const QList<ExportFileType>& types) {
    QStringList parts;
    for (const ExportFileType& t : types) parts << t.description << t.pattern;
    return parts.join(QLatin1Char('|'));
}

QString exportFileName(const QString& chosen, const ExportFileType& type) {
    const QString& ext = type.extension;
    // A name already ending in the extension, in any case, is kept as chosen.
    if (chosen.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0) return chosen;
    // A name ending in .xls gets only an x, matching the case of its last letter: REPORT.XLS
    // becomes REPORT.XLSX, and a.xls becomes a.xlsx.
    if (type.format == ExportFormat::Xlsx && chosen.right(4).compare(QLatin1String(".xls"), Qt::CaseInsensitive) == 0)
        return chosen + (chosen.back().isUpper() ? QLatin1Char('X') : QLatin1Char('x'));
    // Otherwise the extension is appended: out with csv becomes out.csv.
    return chosen + QLatin1Char('.') + ext;
}

bool writeExport(const TableSource& table, ExportFormat format, const QString& path, QString* error) {
    switch (format) {
    case ExportFormat::Csv: return saveBytes(delimited(table, QLatin1Char(',')), path, error);
    case ExportFormat::Text: return saveBytes(delimited(table, QLatin1Char('\t')), path, error);
    case ExportFormat::Html: return saveBytes(htmlTable(table), path, error);
    case ExportFormat::Rtf: return saveBytes(rtfTable(table), path, error);
    case ExportFormat::Xlsx: {
        // The workbook is built in a private folder, then moved into place as a whole.
        QTemporaryDir dir;
        if (!dir.isValid()) {
            if (error) *error = dir.errorString();
            return false;
        }
        const QString tmp = dir.filePath(QStringLiteral("export.xlsx"));
        if (!xlsxWorkbook(table, tmp, error)) return false;
        QFile f(tmp);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error) *error = f.errorString();
            return false;
        }
        return saveBytes(f.readAll(), path, error);
    }
    }
    // Reached only for a format value outside the enum.
    return false;
}

QString exportedText(const QString& path) {
    return QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QString exportWithDialog(const TableSource& table, const QList<ExportFileType>& types, const QString& proposedName) {
    // An empty table exports nothing and tells the user so.
    if (table.rowCount() == 0) {
        DialogService::inform(QString::fromUtf8(kNoDataToExport));
        return {};
    }
    FileRequest request;
    request.filter = exportFilter(types);
    request.proposedName = proposedName;
    request.filterIndex = 1;
    const QString chosen = DialogService::instance().saveFile(request);
    if (chosen.isEmpty()) return {};
    // Filter indexes start at 1 and are read back from the request after the dialog. qBound keeps
    // the index in 1..size, so a value out of range falls to the first or last type.
    const int index = qBound(1, request.filterIndex, int(types.size())) - 1;
    const ExportFileType& type = types[index];
    const QString path = exportFileName(chosen, type);
    QString why;
    // Every failure or cancel returns an empty string; on success the full native path is shown
    // and returned.
    if (!writeExport(table, type.format, path, &why)) {
        DialogService::inform(QString::fromUtf8(kExportFailed), QString(), MsgIcon::Warning);
        return {};
    }
    DialogService::inform(exportedText(path));
    return path;
}

}  // namespace platform
