/*
 * Lays out and paints a banded table report onto a paged device. Rich-text bands (page header,
 * title, table header and footer, page footer) become text documents. Grid bands (column titles,
 * body, subtotal, total) are measured from their fonts. The rows of m_table are split into pages
 * before anything is drawn. print() first fixes the page layout and margins and stops there when
 * m_planOnly is set, which is how planPage() obtains the margins. Up to 20 tables stand side by
 * side on a page and fill one after another; sums run per page and over the whole report.
 */
#include "BandReport.h"

#include "PlaceholderText.h"
#include "TableSource.h"
#include "dataset/NumberFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// Marks a blank row added to fill the last page: it prints empty cells and adds nothing to the
// sums.
constexpr int kFillRow = -1;

// doc stays null and height 0 when the band is not printed or has no visible text.
struct RichLayout {
    std::unique_ptr<QTextDocument> doc;
    double height = 0;
};

// Replaces the placeholders of every line, keeping the format of the text
// they stood in, and trims every line.
void preparePrintedText(QTextDocument& doc, const QList<Placeholder>& items) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (const Placeholder& item : items) {
            int from = 0;
            // The search resumes after the inserted text, so a replacement that contains the
            // placeholder is not replaced again.
            while (const auto edit = nextPlaceholder(block.text(), from, item)) {
                QTextCursor format(block);
                // A cursor's char format is that of the character before it, so position start+1
                // takes the format of the placeholder's first character.
                format.setPosition(block.position() + edit->start + 1);
                const QTextCharFormat charFormat = format.charFormat();
                QTextCursor c(block);
                c.setPosition(block.position() + edit->start);
                c.setPosition(block.position() + edit->start + edit->length, QTextCursor::KeepAnchor);
                c.insertText(edit->text, charFormat);
                from = edit->start + int(edit->text.size());
            }
        }
        // Trailing spaces are removed before leading ones because both counts are measured on the
        // untrimmed text; cutting the front first would shift the trailing positions.
        const QString text = block.text();
        int lead = 0;
        while (lead < text.size() && text[lead].isSpace()) ++lead;
        int trail = 0;
        while (trail < text.size() - lead && text[text.size() - 1 - trail].isSpace()) ++trail;
        QTextCursor c(block);
        if (trail > 0) {
            c.setPosition(block.position() + int(text.size()) - trail);
            c.setPosition(block.position() + int(text.size()), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        if (lead > 0) {
            c.setPosition(block.position());
            c.setPosition(block.position() + lead, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }
}

RichLayout layoutRich(const RichBand& band, QPaintDevice& device, double width, double px,
                      const QList<Placeholder>& items) {
    RichLayout out;
    if (!band.print) return out;
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(&device);
    doc->setDocumentMargin(0);
    doc->setHtml(band.html);
    // A band whose HTML holds only whitespace takes no room on the page.
    if (doc->toPlainText().trimmed().isEmpty()) return out;
    preparePrintedText(*doc, items);
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    QTextBlockFormat align;
    align.setAlignment(band.alignment);
    all.mergeBlockFormat(align);
    doc->setTextWidth(width);
    // Ten screen pixels are added, five above and five below the text; drawRich shifts by the
    // upper five.
    out.height = doc->size().height() + 10 * px;
    out.doc = std::move(doc);
    return out;
}

void drawLines(QPainter& p, const QRectF& r, CellLines lines) {
    switch (lines) {
    case CellLines::All: p.drawRect(r); break;
    case CellLines::TopBottom:
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    case CellLines::LeftRight:
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topRight(), r.bottomRight());
        break;
    case CellLines::None: break;
    }
}

// Counts title lines, each broken by a newline or '|', for the column-title height, capped at 5:
// "A|B|C" gives 3.
int titleLines(const QString& title) {
    int n = 1;
    for (const QChar c : title)
        if (c == QLatin1Char('\n') || c == QLatin1Char('|')) ++n;
    return std::min(n, 5);
}

// A page carries the page header when it is first, and the total and page footer when it is last.
struct Page {
    QVector<QVector<int>> columns;  // rows of each side-by-side table; kFillRow for an empty row
    bool first = false;
    bool last = false;
};

}  // namespace

int BandReport::print(QPagedPaintDevice& device) {
    const BandReportDesign& s = m_design;
    m_rowsPerPage.clear();
    const int tables = std::clamp(s.columnsPerPage, 1, 20);
    // Automatic margins apply only to a single table, which is then centred on the paper.
    const bool centre = s.autoMargins && tables == 1;
    const auto orientation = s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QMarginsF margins(centre ? 10 : s.leftMm, s.topMm, centre ? 10 : s.rightMm, s.bottomMm);
    device.setPageLayout(QPageLayout(s.pageSize, orientation, margins, QPageLayout::Millimeter));

    const double dpi = device.logicalDpiX();
    // Design sizes are in screen pixels; at 300 dpi px is 3.125 device units.
    const double px = dpi / 96.0;  // one screen pixel on the paper
    auto metrics = [&](const QFont& f) { return QFontMetricsF(f, &device); };

    // Widths: screen pixels scaled by how much wider the body font prints.
    const QString sample = u"一二三四五六七八九拾"_s;
    const QFontMetricsF bodyPaper = metrics(s.body.font);
    const QFontMetricsF bodyScreen(s.body.font);
    // k is the printed width of the sample over its screen width; the denominator is kept at least
    // 1.
    const double k = bodyPaper.horizontalAdvance(sample) / std::max(1.0, bodyScreen.horizontalAdvance(sample));
    QVector<ReportColumn> cols;
    if (s.rowNumbers)
        cols.append({-1, u"序号"_s, int(bodyScreen.horizontalAdvance(u"1234"_s)), Qt::AlignRight, false, {}});
    cols += s.columns;
    QVector<double> colX{0};
    for (const ReportColumn& c : cols)
        colX.append(colX.last() + bodyPaper.horizontalAdvance(QLatin1Char('A')) + std::trunc(c.screenWidth * k));
    const double tableWidth = colX.last();

    if (centre) {
        const double pageMm = device.pageLayout().fullRect(QPageLayout::Millimeter).width();
        const double bandMm = pageMm - 20;
        const double band = device.width();
        if (tableWidth < band && band > 0) {
            // The left margin is 10 mm plus half the unused width, where device units convert to
            // mm by bandMm/band, rounded to 0.001 mm. For a 210 mm page, band 2000 units and table
            // 1000 units: left = 10 + 190*1000/2000/2 = 57.5 and right = 210 - 57.5 - 95 - 0.5 =
            // 57.
            const double left = std::round((10 + bandMm * (band - tableWidth) / band / 2) * 1000) / 1000;
            const double right = std::round((pageMm - left - bandMm * tableWidth / band - 0.5) * 1000) / 1000;
            margins.setLeft(left);
            margins.setRight(std::max(0.0, right));
            device.setPageLayout(QPageLayout(s.pageSize, orientation, margins, QPageLayout::Millimeter));
        }
    }
    m_margins = margins;
    // In planning mode nothing is painted; the margins stay in m_margins for planPage().
    if (m_planOnly) return 0;

    QPainter p;
    if (!p.begin(&device)) return 0;
    const double W = device.width();
    const double H = device.height();
    // Tables wider than their place on the paper are narrowed to fit it:
    // what stands beyond the paper's edge would be lost.
    const double gapPx = tables > 1 ? s.columnGapMm / 25.4 * dpi : 0;
    // slot is the width each side-by-side table may take; colX is only ever scaled down to fit it,
    // never up.
    const double slot = (W - (tables - 1) * gapPx) / tables;
    if (tableWidth > slot && slot > 0) {
        for (double& x : colX) x *= slot / tableWidth;
    }

    // Band heights, measured on the paper.
    auto gridRowHeight = [&](const GridBand& b) {
        const double fh = metrics(b.font).height();
        // A grid row is the font height plus spacing times that height, truncated: height 40 with
        // spacing 0.5 gives 60.
        return fh + std::trunc(b.spacing * fh);
    };
    int titleLineCount = 1;
    for (const ReportColumn& c : cols) titleLineCount = std::max(titleLineCount, titleLines(c.title));
    const double titleFont = metrics(s.columnTitles.font).height();
    const double titlesH = std::trunc(s.columnTitles.spacing * titleFont) + titleFont * titleLineCount;
    const double bodyH = gridRowHeight(s.body);
    const bool anySummed = std::any_of(cols.begin(), cols.end(), [](const ReportColumn& c) { return c.summed; });
    const double subH = s.printSubtotal && anySummed ? gridRowHeight(s.subtotal) : 0;
    const double totH = s.printTotal && anySummed ? gridRowHeight(s.total) : 0;
    const bool pageNumbers = s.pageNumberFormat.contains("[X]"_L1);
    // Page numbers print only when the format contains [X], in a band 1.5 font heights tall at the
    // foot of the page.
    const double pageNumH = pageNumbers ? 1.5 * metrics(s.pageNumberFont).height() : 0;

    const RichLayout pageHeader = layoutRich(s.pageHeader, device, W, px, s.placeholders);
    const RichLayout title = layoutRich(s.title, device, W, px, s.placeholders);
    const RichLayout tableHeader = layoutRich(s.tableHeader, device, W, px, s.placeholders);
    const RichLayout tableFooter = layoutRich(s.tableFooter, device, W, px, s.placeholders);
    const RichLayout pageFooter = layoutRich(s.pageFooter, device, W, px, s.placeholders);
    const double topLater = title.height + tableHeader.height;
    const double topFirst = pageHeader.height + topLater;
    // bottom is where the table footer starts, with the page-number band below it.
    const double bottom = H - tableFooter.height - pageNumH;

    // Pages from the measured heights: a page holds the rows that fit under
    // the column titles with room for the subtotal; the last page also keeps
    // room for the total and the page footer.
    const double stride = tables > 1 ? slot + gapPx : 0;
    auto rowsFit = [&](double height) {
        // Counts the rows that fit under the titles; the 1e-9 keeps an exact fit from being lost
        // to rounding. Height 500, titles 50 and rows 45 give floor(450/45) = 10.
        return height < titlesH + bodyH ? 0 : int(std::floor((height - titlesH) / bodyH + 1e-9));
    };
    const int rowCount = m_table.rowCount();
    QVector<Page> pages;
    // The loop ends once a page marked last is added; with no rows a single page, both first and
    // last, is still made.
    for (int next = 0; pages.isEmpty() || !pages.last().last;) {
        Page page;
        page.first = pages.isEmpty();
        const double avail = bottom - (page.first ? topFirst : topLater);
        const int perTable = rowsFit(avail - subH);
        const int perTableLast = rowsFit(avail - subH - totH - pageFooter.height);
        const int remaining = rowCount - next;
        int take = remaining;
        // A page is last when all remaining rows fit with room for the subtotal, the total and the
        // page footer.
        page.last = remaining <= perTableLast * tables;
        if (!page.last) {
            take = std::min(remaining, perTable * tables);
            // Example with one table, perTable 10 and perTableLast 8: 25 rows take 10, 10 and then
            // a last page of 5. With 10 rows left, take would be 10, so it becomes 9, leaving 1
            // row beside the total.
            if (take == remaining) take = remaining - 1;  // the total never stands on a page without rows
            // When not even one row fits, one row is still taken so the loop always advances.
            if (take <= 0) take = std::min(remaining, 1);
            page.last = take == remaining;
        }
        const int capacity = page.last ? perTableLast : perTable;
        page.columns.resize(tables);
        for (int i = 0; i < take; ++i) {
            // Row i goes to table i / capacity, clamped to the last table; with capacity 0 every
            // row goes to the first table.
            const int t = capacity > 0 ? std::min(i / capacity, tables - 1) : 0;
            page.columns[t].append(next + i);
        }
        if (page.last && s.fillRows) {
            // Blank rows pad every table of the last page up to its capacity.
            for (int i = take; i < capacity * tables; ++i) page.columns[i / capacity].append(kFillRow);
        }
        m_rowsPerPage.append(take);
        next += take;
        pages.append(page);
    }

    // Drawing.
    const double lineWidth = std::max(1.0, dpi / 150.0);
    auto cellText = [&](int row, const ReportColumn& c) -> QString {
        if (row == kFillRow) return {};
        if (c.source < 0) return QString::number(row + 1);
        // A source beyond the table's columns prints empty, and number() sums it as 0.
        return c.source < m_table.columnCount() ? m_table.text(row, c.source) : QString();
    };
    auto number = [&](int row, const ReportColumn& c) {
        return c.source >= 0 && c.source < m_table.columnCount() ? m_table.value(row, c.source).toDouble() : 0.0;
    };
    auto sumText = [](const ReportColumn& c, double v) {
        return c.sumFormat.isEmpty() ? floatText(v) : formatNumber(c.sumFormat, v);
    };
    auto drawRich = [&](const RichLayout& band, const RichBand& design, double y) {
        if (!band.doc) return;
        const QRectF r(0, y, W, band.height);
        p.fillRect(r, design.background);
        p.setPen(QPen(Qt::black, lineWidth));
        drawLines(p, r, design.border);
        p.save();
        // The shift matches the 5 px added above the text in layoutRich.
        p.translate(0, y + 5 * px);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        band.doc->documentLayout()->draw(&p, context);
        p.restore();
    };
    auto drawRow = [&](const GridBand& band, double x0, double y, double h, const QColor& background,
                       const std::function<QString(int)>& textOf, const std::function<Qt::Alignment(int)>& alignOf,
                       bool titles) {
        const QFontMetricsF fm = metrics(band.font);
        const double inset = fm.horizontalAdvance(QLatin1Char('A')) / 2;
        // Body text sits half the spacing below the cell top; title text is centred instead.
        const double above = titles ? 0 : std::trunc(band.spacing * fm.height()) / 2;
        p.setFont(band.font);
        for (int j = 0; j < cols.size(); ++j) {
            const QRectF cell(x0 + colX[j], y, colX[j + 1] - colX[j], h);
            p.fillRect(cell, background);
            p.setPen(QPen(Qt::black, lineWidth, band.dotted ? Qt::DotLine : Qt::SolidLine));
            drawLines(p, cell, band.lines);
            const QString text = textOf(j);
            if (text.isEmpty()) continue;
            p.setPen(band.textColor);
            const QRectF inner = cell.adjusted(inset, above, -inset, 0);
            p.drawText(inner, titles ? int(Qt::AlignCenter) : int(alignOf(j) | Qt::AlignTop), text);
        }
    };

    QVector<double> totals(cols.size(), 0.0);
    for (int pi = 0; pi < pages.size(); ++pi) {
        const Page& page = pages[pi];
        // The page header prints only on the first page, while the title and table header repeat
        // on every page.
        if (pi > 0) device.newPage();
        double y = 0;
        if (page.first) {
            drawRich(pageHeader, s.pageHeader, y);
            y += pageHeader.height;
        }
        drawRich(title, s.title, y);
        y += title.height;
        drawRich(tableHeader, s.tableHeader, y);
        y += tableHeader.height;

        QVector<double> pageSums(cols.size(), 0.0);
        int lastTable = 0;
        double flowEnd = y;
        double lastEnd = y;
        int onPage = 0;
        for (int t = 0; t < tables; ++t) {
            const QVector<int>& rows = page.columns[t];
            // An empty table after the first is skipped entirely, but the first table prints its
            // titles even with no rows.
            if (t > 0 && rows.isEmpty()) continue;
            const double x0 = t * stride;
            double yy = y;
            drawRow(
                s.columnTitles, x0, yy, titlesH, s.columnTitles.background,
                [&](int j) { return QString(cols[j].title).replace(QLatin1Char('|'), QLatin1Char('\n')); },
                [](int) { return Qt::AlignHCenter; }, true);
            yy += titlesH;
            for (const int row : rows) {
                QColor background = s.body.background;
                if (s.oddColor != s.evenColor) {
                    const bool oddFirst = page.first;
                    // onPage counts across all tables on the page, so stripes continue from one
                    // table to the next. Even counts get oddColor on the first page and evenColor
                    // on later pages.
                    background = (onPage % 2 == 0) == oddFirst ? s.oddColor : s.evenColor;
                }
                drawRow(
                    s.body, x0, yy, bodyH, background, [&](int j) { return cellText(row, cols[j]); },
                    [&](int j) { return cols[j].alignment; }, false);
                if (row != kFillRow) {
                    for (int j = 0; j < cols.size(); ++j) {
                        if (!cols[j].summed) continue;
                        const double v = number(row, cols[j]);
                        pageSums[j] += v;
                        totals[j] += v;
                    }
                }
                yy += bodyH;
                ++onPage;
            }
            // Sums go under the last table that printed, where its rows ended. flowEnd tracks the
            // lowest row end of any table, for the page footer.
            lastTable = t;
            lastEnd = yy;
            flowEnd = std::max(flowEnd, yy);
        }
        auto drawSums = [&](const GridBand& band, double height, const QString& label, const QVector<double>& sums) {
            drawRow(
                band, lastTable * stride, lastEnd, height, band.background,
                [&](int j) {
                    if (cols[j].summed) return sumText(cols[j], sums[j]);
                    return j == 0 ? label : QString();
                },
                [&](int j) { return cols[j].summed ? cols[j].alignment : Qt::AlignLeft; }, false);
            // When the first column is summed, its cell shows the sum, and the label is also drawn
            // across that cell, left-aligned and vertically centred.
            if (cols.size() > 0 && cols[0].summed) {
                p.setPen(band.textColor);
                p.drawText(QRectF(lastTable * stride, lastEnd, colX[1], height), Qt::AlignLeft | Qt::AlignVCenter,
                           label);
            }
            lastEnd += height;
            flowEnd = std::max(flowEnd, lastEnd);
        };
        // The subtotal prints on every page; the total prints only on the last page, below the
        // subtotal.
        if (subH > 0) drawSums(s.subtotal, subH, u"小计"_s, pageSums);
        if (page.last && totH > 0) drawSums(s.total, totH, u"合计"_s, totals);
        if (page.last) drawRich(pageFooter, s.pageFooter, flowEnd);

        // The table footer is fixed at bottom, while the page footer follows the lowest row.
        drawRich(tableFooter, s.tableFooter, bottom);
        if (pageNumbers) {
            const QRectF band(0, H - pageNumH, W, pageNumH);
            p.fillRect(band, s.pageNumberBackground);
            p.setFont(s.pageNumberFont);
            p.setPen(s.pageNumberColor);
            QString text = s.pageNumberFormat;
            // [X] becomes the 1-based page number: "Page [X]" prints "Page 3" on the third page.
            text.replace("[X]"_L1, QString::number(pi + 1));
            p.drawText(band, int(s.pageNumberAlignment | Qt::AlignVCenter), text);
        }
    }
    p.end();
    return int(pages.size());
}

QMarginsF BandReport::planPage(QPagedPaintDevice& device) {
    // The flag makes print() return after fixing the layout, which still changes the device's page
    // layout.
    m_planOnly = true;
    print(device);
    m_planOnly = false;
    return m_margins;
}

int BandReport::printToPdf(const QString& path) {
    QPdfWriter writer(path);
    // At 300 dpi one design pixel becomes 3.125 device units.
    writer.setResolution(300);
    writer.setCreator(u"ShopDesk"_s);
    return print(writer);
}

}  // namespace platform
