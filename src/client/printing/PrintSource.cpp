/*
 * Builds a PrintSource from a live window and grid, answers field questions about it, and derives
 * the layout a new report starts from. fromGrid takes a snapshot of the visible columns with their
 * current widths. defaultLayout turns each column into a printed-column entry and a width entry,
 * and adds numeric columns to the total list. The rich-text parts are made by laying text into a
 * QTextDocument and converting it to RTF.
 */
#include "PrintSource.h"

#include "PrintLayout.h"
#include "RtfText.h"
#include "dataset/ClientDataSet.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace printing {

PrintSource PrintSource::fromGrid(QWidget* caller, platform::DataGrid* grid) {
    PrintSource s;
    s.callerName = caller ? caller->objectName() : QString();
    s.callerCaption = caller ? caller->windowTitle() : QString();
    // A null caller leaves the name and caption empty; a null grid returns just that, with no data
    // set and no columns.
    if (!grid) return s;
    // An unnamed grid keeps the struct's default grid name.
    s.gridName = grid->objectName().isEmpty() ? s.gridName : grid->objectName();
    s.dataSet = grid->dataSet();
    for (const int c : grid->visibleColumns()) {
        platform::GridColumn col = grid->column(c);
        // The grid's current on-screen width replaces the column's stored width, so resizing the
        // grid carries into the snapshot.
        col.width = grid->columnWidth(c);
        s.columns.append(col);
    }
    return s;
}

bool PrintSource::isNumeric(const QString& fieldName) const {
    const platform::Field* f = dataSet ? dataSet->findField(fieldName) : nullptr;
    return f && f->isNumeric();
}

// Matches case-insensitively; the returned pointer points into columns and stays valid only while
// that vector is unchanged.
const platform::GridColumn* PrintSource::column(const QString& fieldName) const {
    for (const platform::GridColumn& c : columns)
        if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Falls back from the column title to the field's display label, then to the bare field name.
QString PrintSource::title(const platform::GridColumn& column) const {
    if (!column.title.isEmpty()) return column.title;
    const platform::Field* f = dataSet ? dataSet->findField(column.fieldName) : nullptr;
    return f && !f->displayLabel().isEmpty() ? f->displayLabel() : column.fieldName;
}

namespace {

// Builds one block with the given alignment and one character format. The font goes both into the
// document default and onto the inserted text, so the RTF carries it explicitly.
QString richText(const QString& text, int points, bool bold, Qt::Alignment align) {
    QTextDocument doc;
    QFont font = QApplication::font();
    font.setPointSize(points);
    font.setBold(bold);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    QTextBlockFormat block;
    block.setAlignment(align);
    c.setBlockFormat(block);
    QTextCharFormat chars;
    chars.setFontFamilies(QStringList{font.family()});
    chars.setFontPointSize(points);
    chars.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    c.setCharFormat(chars);
    c.insertText(text, chars);
    return toRtf(doc);
}

RichPart rich(const QString& text, int points, bool bold, bool print, PartAlign align) {
    RichPart p;
    // Only Center changes the text alignment; Left and Right both give left-aligned text, while
    // align itself is stored as given.
    const Qt::Alignment a = align == PartAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    p.rtf = richText(text, points, bold, a);
    p.print = print;
    p.background = Qt::white;
    p.align = align;
    p.border = 3;
    return p;
}

GridPart grid(const QString& spacing) {
    GridPart g;
    g.font = FontChoice::from(QApplication::font());
    g.background = Qt::white;
    g.spacing = spacing;
    g.lines = 0;
    g.solid = true;
    return g;
}

}  // namespace

PrintLayout defaultLayout(const PrintSource& source) {
    PrintLayout l;
    l.gridName = source.gridName;
    l.pageHeader = rich(session::ProductTitle(), 18, true, false, PartAlign::Center);
    l.title = rich(source.callerCaption, 18, true, true, PartAlign::Center);
    l.tableHeader = rich(QString(), 11, false, true, PartAlign::Left);
    l.tableFooter = rich(u"操作员: [当前操作员]    打印日期: [当前日期]"_s, 11, false, true, PartAlign::Left);
    l.pageFooter = rich(QString(), 11, false, false, PartAlign::Left);
    l.columnTitles = grid(u"1.5"_s);
    l.body = grid(u"0.8"_s);
    l.total = grid(u"1.0"_s);
    l.subtotal = grid(u"1.0"_s);
    l.oddColor = l.evenColor = Qt::white;
    l.rowNumbers = false;
    l.columnsPerPage = 1;
    l.columnGap = 0;
    l.fillRows = false;
    l.printTotal = true;
    l.printSubtotal = false;
    for (const platform::GridColumn& c : source.columns) {
        const QString entry = columnEntry(source.title(c), c.fieldName);
        l.printedColumns << entry;
        // Numeric columns are offered for totals but start unchecked, so nothing is summed until
        // the user ticks them.
        if (source.isNumeric(c.fieldName)) l.totalColumns.append({entry, false});
        // A column with no positive width gets 80 pixels.
        l.widths.append({c.fieldName, source.title(c), c.width > 0 ? c.width : 80});
    }
    l.pageSize = 1;
    l.pageWidth = 210;
    l.pageLength = 297;
    l.portrait = true;
    l.autoMargins = true;
    l.marginTop = 10;
    l.marginBottom = 20;
    l.marginLeft = 10;
    l.marginRight = 10;
    l.pageNumberFormat = u"·[X]·"_s;
    l.pageNumberFont = FontChoice::from(QApplication::font());
    l.pageNumberBackground = Qt::white;
    l.pageNumberAlign = PartAlign::Right;
    return l;
}

}  // namespace printing
