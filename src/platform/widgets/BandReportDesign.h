#pragma once
// What a band report prints: the bands from the top of a page to its foot,
// the table's columns, the paper and the placeholders of the rich-text bands.
// Plain values; the designer's layout is turned into this, and BandReport
// turns this plus a table into pages.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QVector>
#include <Qt>

namespace platform {

// Lines around a cell or a band.
enum class CellLines { All, TopBottom, LeftRight, None };

// A band of rich text (page header, title, table header, table footer, page footer).
struct RichBand {
    QString html;  // the text with its fonts, sizes, styles and colours
    bool print = false;
    QColor background = Qt::white;
    Qt::Alignment alignment = Qt::AlignLeft;
    CellLines border = CellLines::None;
};

// A band of table cells (column titles, body rows, page subtotal, total).
struct GridBand {
    QFont font;
    QColor textColor = Qt::black;
    QColor background = Qt::white;
    double spacing = 1.0;  // extra height as a multiple of the font height
    CellLines lines = CellLines::All;
    bool dotted = false;
};

struct ReportColumn {
    int source = -1;       // column of the table; -1: the row number
    QString title;         // lines separated by '\n' or '|'
    int screenWidth = 80;  // pixels on screen; scaled to the paper
    Qt::Alignment alignment = Qt::AlignLeft;
    bool summed = false;
    QString sumFormat;  // display format of the sums ("#,0.00"); empty: plain number
};

// "[name]" in a rich-text band becomes `value`, padded to a field `width` bytes
// wide (in the Chinese code page) when the placeholder follows other text.
struct Placeholder {
    QString name;
    QString value;
    int width = 0;
};

struct BandReportDesign {
    RichBand pageHeader;  // first page only
    RichBand title;
    RichBand tableHeader;
    RichBand tableFooter;  // every page, at the foot
    RichBand pageFooter;   // last page only, after the total
    GridBand columnTitles;
    GridBand body;
    GridBand subtotal;
    GridBand total;
    QColor oddColor = Qt::white;
    QColor evenColor = Qt::white;
    bool rowNumbers = false;  // a "序号" column before the others
    int columnsPerPage = 1;   // tables side by side, 1..20
    double columnGapMm = 0;   // between those tables
    bool fillRows = false;    // empty rows fill the last page
    bool printTotal = true;
    bool printSubtotal = false;
    QVector<ReportColumn> columns;

    QPageSize pageSize = QPageSize(QPageSize::A4);
    bool landscape = false;
    double topMm = 10, bottomMm = 20, leftMm = 10, rightMm = 10;
    bool autoMargins = true;  // centre the table (one table per page only)

    QString pageNumberFormat = QStringLiteral("·[X]·");
    QFont pageNumberFont;
    QColor pageNumberColor = Qt::black;
    QColor pageNumberBackground = Qt::white;
    Qt::Alignment pageNumberAlignment = Qt::AlignRight;

    QList<Placeholder> placeholders;
};

}  // namespace platform
