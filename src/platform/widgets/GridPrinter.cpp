/*
 * Lays a TableSource out on a paged device and paints it. print first measures every row, then
 * splits the rows into pages, then paints each page's header, heading lines, column titles, rows
 * and footer. The public fonts, header, heading, footer pattern and margin are read only inside
 * print, so they must be set before it is called. preview and printToPdf both go through print:
 * preview with the printer the dialog service supplies, printToPdf with an A4 PDF printer.
 */
#include "GridPrinter.h"

#include "TableSource.h"
#include "services/DialogService.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QVector>

#include <cmath>

namespace platform {
namespace {

// The same flags are used to measure a cell (cellHeight) and to draw it (drawRow), so the measured
// height matches the drawn wrapping.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignVCenter;

struct Layout {
    QRectF page;        // printable area in device pixels
    QVector<double> x;  // left edge of each column, plus the right edge
    double headerHeight = 0;
    double footerHeight = 0;
    double titleHeight = 0;
    double headingHeight = 0;
    double pad = 0;
};

// Measures in the current font of `p`, in a rectangle 1e6 tall so the height is never clipped. The
// width loses the padding on both sides and is kept at least 1 for very narrow columns. Empty text
// returns `minimum` without measuring.
double cellHeight(QPainter& p, const QString& text, double width, double pad, double minimum) {
    if (text.isEmpty()) return minimum;
    const QRectF r = p.boundingRect(QRectF(0, 0, qMax(1.0, width - 2 * pad), 1e6), kTextFlags, text);
    return qMax(minimum, r.height() + 2 * pad);
}

// Keeps only the horizontal part of a column's alignment, with right taking precedence over
// centre; vertical centring always comes from kTextFlags.
Qt::Alignment horizontal(Qt::Alignment a) {
    if (a & Qt::AlignRight) return Qt::AlignRight;
    if (a & Qt::AlignHCenter) return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

}  // namespace

// Qt uses the first family in this list that is installed.
QFont GridPrinter::printFont(int points, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

QString GridPrinter::footerText(const QString& pattern, int page, int pages) {
    QString s = pattern;
    s.replace(QLatin1String("&[Pages]"), QString::number(pages));
    s.replace(QLatin1String("&[Page]"), QString::number(page));
    return s;
}

// Returns 0 pages when the painter cannot begin on the device, for example when a PDF file cannot
// be opened.
int GridPrinter::print(QPagedPaintDevice& device) const {
    QPainter p;
    if (!p.begin(&device)) return 0;
    const double dpi = device.logicalDpiX();
    // Millimetres to device pixels: 10 mm at 1200 dpi gives 10 / 25.4 * 1200 ≈ 472 pixels.
    const double margin = marginMm / 25.4 * dpi;
    Layout L;
    L.page = QRectF(margin, margin, device.width() - 2 * margin, device.height() - 2 * margin);
    L.pad = dpi / 48.0;  // about half a millimetre

    // Columns scaled to the page width.
    const int cols = m_table.columnCount();
    double total = 0;
    // Each column counts at least 1, so a zero width still gets a sliver. Widths 100, 0, 300 give
    // a total of 401; on a 4000-pixel page they get about 997, 10 and 2993 pixels.
    for (int c = 0; c < cols; ++c) total += qMax(1, m_table.width(c));
    L.x.resize(cols + 1);
    L.x[0] = L.page.left();
    for (int c = 0; c < cols; ++c)
        L.x[c + 1] = L.x[c] + (total > 0 ? L.page.width() * qMax(1, m_table.width(c)) / total : 0);

    p.setFont(headerFont);
    // The header band is 1.8 lines tall: the text fills its top 0.8, with a rule drawn below it.
    // The band is zero when there is no header, while the footer band is always reserved.
    L.headerHeight = pageHeader.isEmpty() ? 0 : QFontMetricsF(headerFont, &device).height() * 1.8;
    L.footerHeight = QFontMetricsF(footerFont, &device).height() * 1.6;
    const QString headingText = heading.join(QLatin1Char('\n'));
    if (!headingText.isEmpty()) {
        p.setFont(bodyFont);
        L.headingHeight =
            p.boundingRect(QRectF(0, 0, L.page.width(), 1e6), Qt::TextWordWrap | Qt::AlignLeft, headingText).height() +
            2 * L.pad;
    }

    QFont titleFont = bodyFont;
    titleFont.setBold(true);
    const double lineHeight = QFontMetricsF(bodyFont, &device).height() + 2 * L.pad;
    // Returns the tallest cell of a row, never less than one body line. Callers set the font on
    // `p` first because cellHeight measures with it, which is why the title font is set before the
    // titles and the body font before the rows.
    auto rowHeight = [&](auto textOf) {
        double h = lineHeight;
        for (int c = 0; c < cols; ++c) h = qMax(h, cellHeight(p, textOf(c), L.x[c + 1] - L.x[c], L.pad, lineHeight));
        return h;
    };
    p.setFont(titleFont);
    QStringList titles;
    // A '|' in a title starts a new line of the printed title.
    for (int c = 0; c < cols; ++c) titles << m_table.title(c).replace(QLatin1Char('|'), QLatin1Char('\n'));
    L.titleHeight = rowHeight([&](int c) { return titles[c]; });

    // Pagination: rows stretch to their text; a page holds what fits.
    p.setFont(bodyFont);
    const int rows = m_table.rowCount();
    const bool footerRow = m_table.hasFooter();
    // One extra slot holds the table's footer row, which is paginated like a data row.
    QVector<double> heights(rows + (footerRow ? 1 : 0));
    for (int r = 0; r < rows; ++r) heights[r] = rowHeight([&](int c) { return m_table.text(r, c); });
    if (footerRow) heights[rows] = rowHeight([&](int c) { return m_table.footer(c); });
    const double bodyTop = L.page.top() + L.headerHeight + L.headingHeight;
    const double bodyBottom = L.page.bottom() - L.footerHeight;
    QVector<int> pageStart{0};
    double y = bodyTop + L.titleHeight;
    for (int r = 0; r < heights.size(); ++r) {
        // A row that overflows starts a new page unless it is already first on its page, so a row
        // taller than the page gets a page of its own instead of looping. Example: rows start at
        // 200, the bottom is 1000, heights are 500, 400, 300. Row 1 would end at 1100, so it
        // starts page 2, where rows 1 and 2 end at 900. With no rows there is still one page,
        // holding the titles.
        if (y + heights[r] > bodyBottom && r > pageStart.last()) {
            pageStart.append(r);
            y = bodyTop + L.titleHeight;
        }
        y += heights[r];
    }
    const int pages = int(pageStart.size());

    // The grid pen is about 1/150 inch wide, but never under 1 pixel.
    const QPen grid(Qt::black, qMax(1.0, dpi / 150.0));
    auto drawRow = [&](double top, double h, auto textOf, auto alignOf) {
        p.setPen(grid);
        for (int c = 0; c < cols; ++c) {
            const QRectF cell(L.x[c], top, L.x[c + 1] - L.x[c], h);
            p.drawRect(cell);
            p.drawText(cell.adjusted(L.pad, L.pad, -L.pad, -L.pad), kTextFlags | alignOf(c), textOf(c));
        }
    };
    for (int page = 0; page < pages; ++page) {
        // begin already opened the first page, so a new page is requested only between pages.
        if (page > 0) device.newPage();
        if (!pageHeader.isEmpty()) {
            p.setFont(headerFont);
            p.setPen(Qt::black);
            const QRectF head(L.page.left(), L.page.top(), L.page.width(), L.headerHeight * 0.8);
            p.drawText(head, Qt::AlignCenter, pageHeader);
            p.drawLine(QPointF(L.page.left(), head.bottom()), QPointF(L.page.right(), head.bottom()));
        }
        if (L.headingHeight > 0) {
            p.setFont(bodyFont);
            p.setPen(Qt::black);
            const QRectF lines(L.page.left(), L.page.top() + L.headerHeight, L.page.width(), L.headingHeight);
            p.drawText(lines.adjusted(0, L.pad, 0, -L.pad), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                       headingText);
        }
        double top = bodyTop;
        p.setFont(titleFont);
        drawRow(
            top, L.titleHeight, [&](int c) { return titles[c]; }, [](int) { return Qt::AlignHCenter; });
        top += L.titleHeight;
        p.setFont(bodyFont);
        // The last page runs to the end of `heights`, footer row included.
        const int end = page + 1 < pages ? pageStart[page + 1] : int(heights.size());
        for (int r = pageStart[page]; r < end; ++r) {
            // Indices from `rows` on can only be the footer row.
            if (r < rows)
                drawRow(
                    top, heights[r], [&](int c) { return m_table.text(r, c); },
                    [&](int c) { return horizontal(m_table.alignment(c)); });
            else
                drawRow(
                    top, heights[r], [&](int c) { return m_table.footer(c); },
                    [&](int c) { return horizontal(m_table.alignment(c)); });
            top += heights[r];
        }
        p.setFont(footerFont);
        p.setPen(Qt::black);
        p.drawText(QRectF(L.page.left(), bodyBottom, L.page.width(), L.footerHeight), Qt::AlignCenter,
                   footerText(pageFooter, page + 1, pages));
    }
    p.end();
    return pages;
}

bool GridPrinter::preview() const {
    // The page count from print is dropped; the result is whatever the dialog service returns.
    return DialogService::instance().printPreview(pageHeader, [this](QPrinter& printer) { print(printer); });
}

int GridPrinter::printToPdf(const QString& path) const {
    // HighResolution makes the device report the printer's resolution, and the margin, padding and
    // pen width scale with it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(pageHeader);
    return print(printer);
}

}  // namespace platform
