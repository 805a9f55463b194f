#include "XlsReader.h"

#include "SheetReader.h"

#include <freexl.h>
#include <QDir>
#include <QFile>

namespace sheetimport {

namespace {

// Closes the workbook however the reading ends.
class XlsHandle {
public:
    explicit XlsHandle(const QString& path) : m_path(path) {
        m_result = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        // A failed open clears the handle, so get() is null and result() keeps the library's code
        // for the message.
        if (m_result != FREEXL_OK) m_handle = nullptr;
    }
    ~XlsHandle() {
        if (m_handle) freexl_close(m_handle);
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    const void* get() const { return m_handle; }
    int result() const { return m_result; }

private:
    QString m_path;
    const void* m_handle = nullptr;
    int m_result = FREEXL_OK;
};

[[noreturn]] void fail(const QString& path, int code) {
    throw SheetReadError(QStringLiteral("Excel文件 %1 不能读取（错误 %2），请确认它是完好的Excel工作簿且没有设置密码。")
                             .arg(QDir::toNativeSeparators(path))
                             .arg(code));
}

QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    // Date and time cells are read from text_value like text, keeping whatever the library put
    // there. A null pointer gives an empty cell.
    case FREEXL_CELL_TIME: return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default: return {};
    }
}

}  // namespace

SheetTable XlsReader::read(const QString& path) {
    XlsHandle xls(path);
    if (!xls.get()) fail(path, xls.result());
    unsigned int protection = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
        protection == FREEXL_BIFF_OBFUSCATED)
        fail(path, FREEXL_BIFF_OBFUSCATED);
    int rc = freexl_select_active_worksheet(xls.get(), 0);
    if (rc != FREEXL_OK) fail(path, rc);

    SheetTable table;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.get(), 0, &name) == FREEXL_OK && name) table.sheetName = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(xls.get(), &rows, &columns);
    if (rc != FREEXL_OK) fail(path, rc);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            rc = freexl_get_cell_value(xls.get(), r, c, &cell);
            if (rc != FREEXL_OK) fail(path, rc);
            // Library indices are 0-based and table ones 1-based. setCell drops empty text, so
            // blank cells leave rows short and trailing blank rows absent.
            table.setCell(int(r) + 1, int(c) + 1, cellText(cell));
        }
    }
    return table;
}

}  // namespace sheetimport
