/*
 * Turns a saved print layout into a band report design over the caller's data set and runs that
 * design through the report engine. The constructor copies the layout's settings into m_design
 * once, clamping counts and margins and matching each printed column against the data set and the
 * caller's grid. preview, print, plannedMarginsMm and printToPdf then each wrap the data set in a
 * fresh DataSetTable, which fetches all records, and pass it with the design to a BandReport.
 */
#include "TrptSetPrint.h"

#include "RtfText.h"
#include "dataset/ClientDataSet.h"
#include "dataset/NumberFormat.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "widgets/BandReport.h"
#include "widgets/TableSource.h"

#include <QBuffer>
#include <QDateTime>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace printing {
namespace {

// The data set's fields as the report's table, every row fetched.
class DataSetTable final : public platform::TableSource {
public:
    // Fetching every record here makes rowCount cover the whole data set rather than only the rows
    // loaded so far; a null or inactive data set reports no rows or columns.
    explicit DataSetTable(platform::ClientDataSet* ds) : m_ds(ds) {
        if (m_ds && m_ds->isActive()) m_ds->fetchAll();
    }
    int columnCount() const override { return m_ds && m_ds->isActive() ? m_ds->fieldCount() : 0; }
    int rowCount() const override { return m_ds && m_ds->isActive() ? m_ds->recordCount() : 0; }
    QString title(int c) const override { return m_ds->field(c)->displayLabel(); }
    QString text(int r, int c) const override { return m_ds->displayTextAt(r, c); }
    QVariant value(int r, int c) const override { return m_ds->valueAt(r, c); }

private:
    platform::ClientDataSet* m_ds;
};

// Maps a stored line index to the engine's cell lines: 0 all, 1 top and bottom, 2 left and right;
// any other value, such as 3 or -1, draws none.
platform::CellLines lines(int index) {
    switch (index) {
    case 0: return platform::CellLines::All;
    case 1: return platform::CellLines::TopBottom;
    case 2: return platform::CellLines::LeftRight;
    default: return platform::CellLines::None;
    }
}

Qt::Alignment alignment(PartAlign a) {
    switch (a) {
    case PartAlign::Center: return Qt::AlignHCenter;
    case PartAlign::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// The part's RTF is parsed into a document and passed on as HTML, with its print flag, background,
// alignment and border.
platform::RichBand richBand(const RichPart& part) {
    QTextDocument doc;
    fromRtf(part.rtf, doc);
    return {doc.toHtml(), part.print, part.background, alignment(part.align), lines(part.border)};
}

platform::GridBand gridBand(const GridPart& part) {
    platform::GridBand b;
    b.font = part.font.font();
    b.textColor = part.font.color;
    b.background = part.background;
    // Spacing is stored as text: " 1.5 " reads as 1.5, and text that is not a number reads as 0.
    b.spacing = part.spacing.trimmed().toDouble();
    b.lines = lines(part.lines);
    b.dotted = !part.solid;
    return b;
}

}  // namespace

// Built on each call, so the date and hh:mm time are taken when the design is made; the numbers
// are the print widths.
QList<platform::Placeholder> TrptSetPrint::placeholders() {
    const QDateTime now = QDateTime::currentDateTime();
    return {{u"当前日期"_s, platform::dateText(now.date()), 10},
            {u"当前时间"_s, now.time().toString(u"hh:mm"_s), 5},
            {u"当前操作员"_s, LoginUserName, 12}};
}

TrptSetPrint::TrptSetPrint(const PrintLayout& layout, const PrintSource& source) : m_source(source) {
    platform::BandReportDesign& s = m_design;
    s.pageHeader = richBand(layout.pageHeader);
    s.title = richBand(layout.title);
    s.tableHeader = richBand(layout.tableHeader);
    s.tableFooter = richBand(layout.tableFooter);
    s.pageFooter = richBand(layout.pageFooter);
    s.columnTitles = gridBand(layout.columnTitles);
    s.body = gridBand(layout.body);
    s.subtotal = gridBand(layout.subtotal);
    s.total = gridBand(layout.total);
    s.oddColor = layout.oddColor;
    s.evenColor = layout.evenColor;
    s.rowNumbers = layout.rowNumbers;
    // Asking for 0 columns per page gives 1 and asking for 25 gives 20; a negative gap becomes 0.
    s.columnsPerPage = qBound(1, layout.columnsPerPage, 20);
    s.columnGapMm = qMax(0, layout.columnGap);
    s.fillRows = layout.fillRows;
    s.printTotal = layout.printTotal;
    s.printSubtotal = layout.printSubtotal;

    QStringList summed;
    for (const CheckedEntry& e : layout.totalColumns)
        if (e.checked) summed << entryFieldName(e.text);
    platform::ClientDataSet* ds = source.dataSet;
    for (const QString& entry : layout.printedColumns) {
        const QString fieldName = entryFieldName(entry);
        const platform::Field* field = ds ? ds->findField(fieldName) : nullptr;
        if (!field) continue;  // a column the window no longer has
        platform::ReportColumn c;
        // The index is looked up by the data set's own spelling of the field name and tells the
        // engine which DataSetTable column to read.
        c.source = int(ds->fieldNames().indexOf(field->fieldName()));
        c.title = entryTitle(entry);
        const platform::GridColumn* gc = source.column(fieldName);
        // The grid's width is used when positive, else 80; a positive saved width for the same
        // field, matched case-insensitively, overrides it, with the last match winning.
        c.screenWidth = gc && gc->width > 0 ? gc->width : 80;
        for (const ColumnWidth& w : layout.widths)
            if (w.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0 && w.width > 0) c.screenWidth = w.width;
        c.alignment = gc && gc->alignment ? gc->alignment : (field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft);
        // Only a column that is both checked on the total list and numeric is summed.
        c.summed = summed.contains(fieldName, Qt::CaseInsensitive) && field->isNumeric();
        c.sumFormat = gc && !gc->displayFormat.isEmpty() ? gc->displayFormat : field->displayFormat();
        s.columns.append(c);
    }

    // Indexes 0 to 4 select a standard size; otherwise a custom size is used when both dimensions
    // are positive, and failing that the design's page size is left unchanged.
    if (layout.pageSize >= 0 && layout.pageSize < 5) {
        const QSize mm = pageSizeMm(layout.pageSize);
        s.pageSize =
            QPageSize(QSizeF(mm), QPageSize::Millimeter, pageSizeNames()[layout.pageSize], QPageSize::FuzzyMatch);
    } else if (layout.pageWidth > 0 && layout.pageLength > 0) {
        s.pageSize = QPageSize(QSizeF(layout.pageWidth, layout.pageLength), QPageSize::Millimeter, u"自定义"_s,
                               QPageSize::ExactMatch);
    }
    s.landscape = !layout.portrait;
    s.topMm = qMax(0, layout.marginTop);
    s.bottomMm = qMax(0, layout.marginBottom);
    s.leftMm = qMax(0, layout.marginLeft);
    s.rightMm = qMax(0, layout.marginRight);
    s.autoMargins = layout.autoMargins;
    s.pageNumberFormat = layout.pageNumberFormat;
    s.pageNumberFont = layout.pageNumberFont.font();
    s.pageNumberColor = layout.pageNumberFont.color;
    s.pageNumberBackground = layout.pageNumberBackground;
    s.pageNumberAlignment = alignment(layout.pageNumberAlign);
    s.placeholders = placeholders();
}

bool TrptSetPrint::preview(const QString& caption) const {
    // The callback holds its own copy of the design and shares the table, so drawing the preview
    // does not reach back into this object.
    auto table = std::make_shared<DataSetTable>(m_source.dataSet);
    const platform::BandReportDesign design = m_design;
    return platform::DialogService::instance().printPreview(caption, [table, design](QPrinter& printer) {
        platform::BandReport report(design, *table);
        report.print(printer);
    });
}

bool TrptSetPrint::print(const QString& printerName, int copies) const {
    QPrinter printer(QPrinter::HighResolution);
    // An empty name keeps the default printer; an invalid printer returns false before any rows
    // are fetched.
    if (!printerName.isEmpty()) printer.setPrinterName(printerName);
    if (!printer.isValid()) return false;
    // Copies are clamped, so 0 prints 1 copy and 500 prints 100.
    printer.setCopyCount(qBound(1, copies, 100));
    const DataSetTable table(m_source.dataSet);
    platform::BandReport report(m_design, table);
    return report.print(printer) > 0;
}

QMarginsF TrptSetPrint::plannedMarginsMm() const {
    // Planning uses an in-memory 300 dpi PDF writer and an empty table, so it needs neither a
    // printer nor any data rows.
    QBuffer sink;
    QPdfWriter writer(&sink);
    writer.setResolution(300);
    const platform::SimpleTable noRows;
    platform::BandReport report(m_design, noRows);
    return report.planPage(writer);
}

int TrptSetPrint::printToPdf(const QString& path) const {
    const DataSetTable table(m_source.dataSet);
    platform::BandReport report(m_design, table);
    return report.printToPdf(path);
}

}  // namespace printing
