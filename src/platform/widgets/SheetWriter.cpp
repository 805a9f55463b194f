/*
 * Collects cells, merges, border blocks and fitted column spans in memory and writes nothing until
 * save. Save builds the workbook with libxlsxwriter in a temporary directory and then copies the
 * finished file to the target through QSaveFile, so the target is either replaced whole or left as
 * it was. Rows and columns are kept 1-based and shifted to the library's 0-based indexes at the
 * write. Save writes stored cells first, then blanks to fill the border blocks, then merges, then
 * column widths and the selection.
 */
#include "SheetWriter.h"

#include "XlsxDate.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace platform {

namespace {
// Spreadsheet width units of a text: wide (CJK) characters count twice.
double textWidth(const QString& s) {
    double w = 0;
    // Code points at or above U+2E80 count 2.1 and all others count 1.1, so "AB中" measures 1.1 +
    // 1.1 + 2.1 = 4.3.
    for (QChar ch : s) w += ch.unicode() >= 0x2E80 ? 2.1 : 1.1;
    return w;
}
}  // namespace

void SheetWriter::setText(int row, int column, const QString& text) { m_cells[{row, column}] = text; }

void SheetWriter::setNumber(int row, int column, double value) { m_cells[{row, column}] = value; }

void SheetWriter::setDate(int row, int column, const QVariant& date) {
    // A value that isDateValue rejects removes any earlier value, so the cell is written blank, or
    // as a bordered blank inside a block.
    if (isDateValue(date))
        m_cells[{row, column}] = date;
    else
        m_cells.remove({row, column});
}

void SheetWriter::mergeCentred(int row1, int column1, int row2, int column2, const QString& text,
                               const QString& fontName, bool bold) {
    m_merges.append({row1, column1, row2, column2, text, fontName, bold});
}

void SheetWriter::setBorders(int row1, int column1, int row2, int column2) {
    m_borders.append({row1, column1, row2, column2});
}

// Only the column span matters here; the row fields are 0 and save never reads them.
void SheetWriter::autoFit(int column1, int column2) { m_fits.append({0, column1, 0, column2}); }

void SheetWriter::select(int row, int column) {
    m_selRow = row;
    m_selColumn = column;
}

// Linear scan with inclusive bounds; the cell counts as bordered if any block covers it.
bool SheetWriter::bordered(int row, int column) const {
    for (const Block& b : m_borders)
        if (row >= b.r1 && row <= b.r2 && column >= b.c1 && column <= b.c2) return true;
    return false;
}

bool SheetWriter::save(const QString& path, QString* error) const {
    // The directory and the temporary workbook in it are removed when dir goes out of scope, on
    // every return path.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error) *error = dir.errorString();
        return false;
    }
    const QString tmp = dir.filePath(QStringLiteral("sheet.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(tmp).constData());
    if (!wb) {
        if (error) *error = QStringLiteral("cannot create workbook");
        return false;
    }
    // With no name given, the library uses its default sheet name.
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* border = workbook_add_format(wb);
    format_set_border(border, LXW_BORDER_THIN);

    // A date's format, with a border inside the blocks.
    QHash<QPair<bool, QByteArray>, lxw_format*> dateFormats;
    // Formats are cached per border flag and pattern, so each combination is added to the workbook
    // once rather than once per date cell.
    auto dateFormat = [&](bool withBorder, const char* pattern) {
        lxw_format*& f = dateFormats[{withBorder, QByteArray(pattern)}];
        if (!f) {
            f = workbook_add_format(wb);
            format_set_num_format(f, pattern);
            format_set_align(f, LXW_ALIGN_LEFT);
            if (withBorder) format_set_border(f, LXW_BORDER_THIN);
        }
        return f;
    };

    // Cells in and beside the blocks.
    QSet<QPair<int, int>> written;
    // Int, LongLong and Double values are written as numbers. Dates get a left-aligned date format
    // that is bordered when f is set. Non-empty text is cut to 32767 characters, the xlsx limit
    // for one cell. Anything else becomes a blank that still carries the border format.
    auto put = [&](int r, int c, const QVariant& v, lxw_format* f) {
        const auto row = lxw_row_t(r - 1);
        const auto col = lxw_col_t(c - 1);
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            worksheet_write_number(ws, row, col, v.toDouble(), f);
        } else if (isDateValue(v)) {
            lxw_datetime when = xlsxDateTime(v);
            worksheet_write_datetime(ws, row, col, &when, dateFormat(f != nullptr, xlsxDateFormat(v)));
        } else if (!v.toString().isEmpty())
            worksheet_write_string(ws, row, col, v.toString().left(32767).toUtf8().constData(), f);
        else
            worksheet_write_blank(ws, row, col, f);
    };
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        put(it.key().first, it.key().second, it.value(), bordered(it.key().first, it.key().second) ? border : nullptr);
        written.insert(it.key());
    }
    // Cells of a block that hold no value get a bordered blank, so the border has no gaps.
    for (const Block& b : m_borders)
        for (int r = b.r1; r <= b.r2; ++r)
            for (int c = b.c1; c <= b.c2; ++c)
                if (!written.contains({r, c})) worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), border);
    // Each merge gets its own centred format, with the font and bold only when requested. Merges
    // are written after the cells.
    for (const Merge& m : m_merges) {
        lxw_format* f = workbook_add_format(wb);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (!m.font.isEmpty()) format_set_font_name(f, m.font.toUtf8().constData());
        if (m.bold) format_set_bold(f);
        worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), lxw_row_t(m.r2 - 1), lxw_col_t(m.c2 - 1),
                              m.text.toUtf8().constData(), f);
    }
    for (const Block& fit : m_fits) {
        for (int c = fit.c1; c <= fit.c2; ++c) {
            // The width starts at 4 and takes the longest value in the column: the pattern length
            // for dates, textWidth for anything else. It then adds 1 and caps at 80. For a column
            // holding only "AB中", max(4, 4.3) + 1 = 5.3. Merge texts are not measured.
            double w = 4;
            for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it)
                if (it.key().second == c)
                    w = qMax(w, isDateValue(it.value()) ? double(qstrlen(xlsxDateFormat(it.value())))
                                                        : textWidth(it.value().toString()));
            worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), qMin(w + 1, 80.0), nullptr);
        }
    }
    worksheet_set_selection(ws, lxw_row_t(m_selRow - 1), lxw_col_t(m_selColumn - 1), lxw_row_t(m_selRow - 1),
                            lxw_col_t(m_selColumn - 1));
    // workbook_close writes the file and frees the workbook; its error code becomes the message.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    QFile in(tmp);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return false;
    }
    // The target is touched only here; if the write or the commit fails, the old file stays in
    // place.
    QSaveFile out(path);
    const QByteArray bytes = in.readAll();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error) *error = out.errorString();
        return false;
    }
    return true;
}

}  // namespace platform
