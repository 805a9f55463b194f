#pragma once
// One named print layout of a window: every setting the designer edits and
// the layout file keeps.

#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace printing {

enum class PartAlign { Left, Center, Right };

// The caption of a rich-text part and its settings. `rtf` holds the text with
// its fonts, sizes, styles and colours.
struct RichPart {
    QString rtf;
    bool print = true;
    QColor background = Qt::white;
    PartAlign align = PartAlign::Left;
    int border = 3;  // 0 all sides, 1 top and bottom, 2 left and right, 3 none
    bool operator==(const RichPart&) const = default;
};

struct FontChoice {
    QString name;
    int size = 9;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QFont font() const;
    static FontChoice from(const QFont& font, const QColor& color = Qt::black);
    bool operator==(const FontChoice&) const = default;
};

struct GridPart {
    FontChoice font;
    QColor background = Qt::white;
    QString spacing = QStringLiteral("1.0");  // digit, point, digit
    int lines = 0;                            // as RichPart::border
    bool solid = true;
    bool operator==(const GridPart&) const = default;
};

struct CheckedEntry {
    QString text;
    bool checked = false;
    bool operator==(const CheckedEntry&) const = default;
};

struct ColumnWidth {
    QString fieldName;
    QString caption;
    int width = 0;  // screen pixels
    bool operator==(const ColumnWidth&) const = default;
};

struct PrintLayout {
    QString gridName;

    RichPart pageHeader;   // Ym
    RichPart title;        // Bt
    RichPart tableHeader;  // Bgbt
    RichPart tableFooter;  // Bw
    RichPart pageFooter;   // Yj

    GridPart columnTitles;  // Lm
    GridPart body;          // Ny
    GridPart total;         // Hj
    GridPart subtotal;      // Xj

    QColor oddColor = Qt::white;
    QColor evenColor = Qt::white;
    bool rowNumbers = false;
    int columnsPerPage = 1;
    int columnGap = 0;  // millimetres
    bool fillRows = false;
    bool printTotal = true;
    bool printSubtotal = false;
    QList<CheckedEntry> totalColumns;  // column entries, checked ones summed
    QStringList printedColumns;        // column entries in print order
    QStringList availableColumns;
    QList<ColumnWidth> widths;

    int pageSize = 1;  // A3, A4, A5, B4, B5, custom
    int pageWidth = 210, pageLength = 297;
    int marginTop = 10, marginBottom = 20, marginLeft = 10, marginRight = 10;
    bool portrait = true;
    bool autoMargins = true;

    QString pageNumberFormat = QStringLiteral("·[X]·");
    FontChoice pageNumberFont;
    QColor pageNumberBackground = Qt::white;
    PartAlign pageNumberAlign = PartAlign::Right;

    bool operator==(const PrintLayout&) const = default;
};

// The paper sizes of the page-size box and their millimetres (custom: 0).
QStringList pageSizeNames();
QSize pageSizeMm(int index);
// The page-number formats offered.
QStringList pageNumberFormats();
// Names of the four line choices.
QStringList lineChoices();

// A column as the column lists hold it: the title padded with spaces to 50
// bytes of the Chinese code page, then the field name.
QString columnEntry(const QString& title, const QString& fieldName);
QString entryFieldName(const QString& entry);
QString entryTitle(const QString& entry);

}  // namespace printing
