/*
 * Converts a PrintLayout to and from an IniFile whose sections are named after the designer's
 * controls. Each section keeps one value under a key such as Text, Checked, Value, Color or
 * ItemIndex. Two tables drive the repeated parts: kRich maps five RichPart members to section
 * prefixes, and kGrid maps four GridPart members to their font, line, spacing and line-style
 * sections. Both directions walk these tables through member pointers in the same order.
 * layoutToIni writes every field; layoutFromIni first checks the list and column counts, then
 * reads each field with a default for any missing key.
 */
#include "LayoutFile.h"

#include "PrintLayout.h"

using namespace Qt::StringLiterals;

namespace printing {

// Packs red into bits 0-7, green into 8-15 and blue into 16-23, and drops alpha; for example red
// 0x12, green 0x34, blue 0x56 gives 0x563412.
int colorValue(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

// Inverse of colorValue that uses only the low three bytes, so 0x563412 gives red 0x12, green
// 0x34, blue 0x56, and any bits above 23 are ignored.
QColor colorFromValue(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

namespace {

// Key names shared by many sections; each section holds one control's value under one of them.
const QString kChecked = u"Checked"_s;
const QString kText = u"Text"_s;
const QString kValue = u"Value"_s;
const QString kColor = u"Color"_s;

// Ties one RichPart member of PrintLayout to the prefix that starts its sections: prefix plus
// Rich, Dy, Color, Hx and the three alignment sections.
struct RichNames {
    const char16_t* prefix;  // Ym, Bt, Bgbt, Bw, Yj
    RichPart PrintLayout::*part;
};
const RichNames kRich[] = {{u"Ym", &PrintLayout::pageHeader},
                           {u"Bt", &PrintLayout::title},
                           {u"Bgbt", &PrintLayout::tableHeader},
                           {u"Bw", &PrintLayout::tableFooter},
                           {u"Yj", &PrintLayout::pageFooter}};

// Ties one GridPart member to the five sections it is stored under. memo holds the font and
// background, lines holds the line choice, spacing holds the text, and solid and dotted hold the
// two line-style radio buttons.
struct GridNames {
    const char16_t* memo;     // mmoLm
    const char16_t* lines;    // cbLmHx
    const char16_t* spacing;  // edtLmXj
    const char16_t* solid;    // rbLmSx
    const char16_t* dotted;   // RadioButton2
    GridPart PrintLayout::*part;
};
// Writing and reading both walk this table in order, so a row added here is saved and loaded with
// no other change.
const GridNames kGrid[] = {{u"mmoLm", u"cbLmHx", u"edtLmXj", u"rbLmSx", u"RadioButton2", &PrintLayout::columnTitles},
                           {u"mmoNy", u"cbNyHx", u"edtNyXj", u"rbNySx", u"RadioButton3", &PrintLayout::body},
                           {u"mmoHj", u"cbHjHx", u"edtHjXj", u"rbHjSx", u"RadioButton4", &PrintLayout::total},
                           {u"mmoXj", u"cbXjHx", u"edtXjXj", u"rbXjSx", u"RadioButton5", &PrintLayout::subtotal}};

QString s(const char16_t* text) { return QString::fromUtf16(text); }

// Zero-pads list indices: 5 gives "05", while 100 gives "100" because rightJustified does not
// truncate. Numbering therefore stays unique up to kMaxLayoutItems.
QString twoDigits(int i) { return QString::number(i).rightJustified(2, QLatin1Char('0')); }

// The background goes into the font's own section under Color, where readBackground finds it;
// readFont itself does not read it.
void writeFont(IniFile& ini, const QString& section, const FontChoice& f, const QColor& background) {
    ini.setText(section, u"FontName"_s, f.name);
    ini.setInteger(section, u"FontSize"_s, f.size);
    ini.setInteger(section, u"FontColor"_s, colorValue(f.color));
    ini.setBoolean(section, u"FontStyleBold"_s, f.bold);
    ini.setBoolean(section, u"FontStyleItalic"_s, f.italic);
    ini.setBoolean(section, u"FontStyleUnderline"_s, f.underline);
    ini.setInteger(section, kColor, colorValue(background));
}

// A missing key reads as 0 or false, so a missing size gives 0, which FontChoice::font later
// prints as 9 points.
FontChoice readFont(const IniFile& ini, const QString& section) {
    FontChoice f;
    f.name = ini.text(section, u"FontName"_s);
    f.size = ini.integer(section, u"FontSize"_s);
    f.color = colorFromValue(ini.integer(section, u"FontColor"_s));
    f.bold = ini.boolean(section, u"FontStyleBold"_s);
    f.italic = ini.boolean(section, u"FontStyleItalic"_s);
    f.underline = ini.boolean(section, u"FontStyleUnderline"_s);
    return f;
}

// A background colour the file lacks is white: black under black text would
// print nothing readable.
QColor readBackground(const IniFile& ini, const QString& section) {
    return ini.has(section, kColor) ? colorFromValue(ini.integer(section, kColor)) : QColor(Qt::white);
}

// Stores both the item's text and its index; an index outside items writes empty text, because
// QStringList::value returns an empty string out of range.
void writeChoice(IniFile& ini, const QString& section, const QStringList& items, int index) {
    ini.setText(section, kText, items.value(index));
    ini.setInteger(section, u"ItemIndex"_s, index);
}

// Writes three sections, prefix plus LeftAlign, CenterAlign and RightAlign, each with a Down flag,
// and exactly one of them is true for any PartAlign.
void writeAlign(IniFile& ini, const QString& prefix, PartAlign a) {
    ini.setBoolean(prefix + u"LeftAlign"_s, u"Down"_s, a == PartAlign::Left);
    ini.setBoolean(prefix + u"CenterAlign"_s, u"Down"_s, a == PartAlign::Center);
    ini.setBoolean(prefix + u"RightAlign"_s, u"Down"_s, a == PartAlign::Right);
}

// The first Down flag found wins, checked in the order left, centre, right. With no flag set,
// before Right stays Right and before Left becomes Center.
PartAlign readAlign(const IniFile& ini, const QString& prefix, PartAlign before) {
    if (ini.boolean(prefix + u"LeftAlign"_s, u"Down"_s)) return PartAlign::Left;
    if (ini.boolean(prefix + u"CenterAlign"_s, u"Down"_s)) return PartAlign::Center;
    if (ini.boolean(prefix + u"RightAlign"_s, u"Down"_s)) return PartAlign::Right;
    // Only "not left" is known: the editor's centre or right choice stays.
    return before == PartAlign::Left ? PartAlign::Center : before;
}

// The count goes into the list's own section and each item into its own "<name> Items NN" section,
// which readList reads back by the same numbering.
void writeList(IniFile& ini, const QString& name, const QStringList& items) {
    ini.setInteger(name, u"Items Count"_s, int(items.size()));
    for (int i = 0; i < items.size(); ++i) ini.setText(name + u" Items "_s + twoDigits(i), kText, items[i]);
}

// The counts a file names, checked before anything is read by them.
QString countProblem(const IniFile& ini, const QString& section, const QString& key) {
    // Accepts 0 to kMaxLayoutItems inclusive, and a missing key reads 0 and passes. Items
    // Count=5000 or -1 returns the message with the key's line, its raw text and the limit.
    const int n = ini.integer(section, key);
    if (n >= 0 && n <= kMaxLayoutItems) return {};
    return u"第%1行：%2=%3 超出报表格式能容纳的 %4 项"_s.arg(ini.lineOf(section, key))
        .arg(key, ini.text(section, key))
        .arg(kMaxLayoutItems);
}

// Relies on countProblem having bounded the count; a missing item section reads as empty text, so
// the list length always equals the stored count.
QStringList readList(const IniFile& ini, const QString& name) {
    QStringList out;
    const int n = ini.integer(name, u"Items Count"_s);
    for (int i = 0; i < n; ++i) out << ini.text(name + u" Items "_s + twoDigits(i), kText);
    return out;
}

}  // namespace

// Sections are written in a fixed order: grid name, rich parts, grid parts, row options, column
// lists and widths, page setup, then page-number settings.
IniFile layoutToIni(const PrintLayout& l) {
    IniFile ini;
    ini.setText(u"AGrid"_s, u"Name"_s, l.gridName);
    for (const RichNames& n : kRich) {
        const RichPart& part = l.*(n.part);
        const QString p = s(n.prefix);
        ini.setText(p + u"Rich"_s, kText, part.rtf);
        ini.setBoolean(p + u"Dy"_s, kChecked, part.print);
        ini.setInteger(p + u"Color"_s, kColor, colorValue(part.background));
        writeAlign(ini, p, part.align);
        writeChoice(ini, p + u"Hx"_s, lineChoices(), part.border);
    }
    for (const GridNames& n : kGrid) {
        const GridPart& part = l.*(n.part);
        writeFont(ini, s(n.memo), part.font, part.background);
        writeChoice(ini, s(n.lines), lineChoices(), part.lines);
        ini.setText(s(n.spacing), kText, part.spacing);
        ini.setBoolean(s(n.solid), kChecked, part.solid);
        // Both radio sections are written, one the negation of the other, but layoutFromIni reads
        // only the solid one.
        ini.setBoolean(s(n.dotted), kChecked, !part.solid);
    }
    ini.setInteger(u"pnlOdd"_s, kColor, colorValue(l.oddColor));
    ini.setInteger(u"pnlEven"_s, kColor, colorValue(l.evenColor));
    ini.setBoolean(u"cbXh"_s, kChecked, l.rowNumbers);
    ini.setBoolean(u"cbHh"_s, kChecked, l.fillRows);
    ini.setBoolean(u"cbHj"_s, kChecked, l.printTotal);
    ini.setBoolean(u"cbXj"_s, kChecked, l.printSubtotal);
    ini.setBoolean(u"cbBj"_s, kChecked, l.autoMargins);
    ini.setInteger(u"edtLmsl"_s, kValue, l.columnsPerPage);
    ini.setInteger(u"edtLf"_s, kValue, l.columnGap);

    QStringList totals;
    // Total items are written as plain list text, and each item's Check flag is added to that same
    // item section afterwards.
    for (const CheckedEntry& e : l.totalColumns) totals << e.text;
    writeList(ini, u"TotalList"_s, totals);
    for (int i = 0; i < l.totalColumns.size(); ++i)
        ini.setBoolean(u"TotalList Items "_s + twoDigits(i), u"Check"_s, l.totalColumns[i].checked);
    writeList(ini, u"DstList"_s, l.printedColumns);
    writeList(ini, u"SrcList"_s, l.availableColumns);
    // Widths use their own section naming, "dbgColWidth Columns NN", each section holding the
    // field name, caption and width.
    ini.setInteger(u"dbgColWidth"_s, u"Columns Count"_s, int(l.widths.size()));
    for (int i = 0; i < l.widths.size(); ++i) {
        const QString sec = u"dbgColWidth Columns "_s + twoDigits(i);
        ini.setText(sec, u"Column FieldName"_s, l.widths[i].fieldName);
        ini.setText(sec, u"Column Caption"_s, l.widths[i].caption);
        ini.setInteger(sec, u"Column Width"_s, l.widths[i].width);
    }

    writeChoice(ini, u"cbPageSize"_s, pageSizeNames(), l.pageSize);
    ini.setInteger(u"edtPageWidth"_s, kValue, l.pageWidth);
    ini.setInteger(u"edtPageLength"_s, kValue, l.pageLength);
    ini.setInteger(u"edtPageTop"_s, kValue, l.marginTop);
    ini.setInteger(u"edtPageBottom"_s, kValue, l.marginBottom);
    ini.setInteger(u"edtPageLeft"_s, kValue, l.marginLeft);
    ini.setInteger(u"edtPageRight"_s, kValue, l.marginRight);
    ini.setBoolean(u"rbPortrait"_s, kChecked, l.portrait);
    ini.setBoolean(u"rbPortrait1"_s, kChecked, !l.portrait);
    ini.setText(u"cbYmfs"_s, kText, l.pageNumberFormat);
    // The index is looked up among the offered formats, so a format not in that list stores -1
    // while its text is still saved.
    ini.setInteger(u"cbYmfs"_s, u"ItemIndex"_s, int(pageNumberFormats().indexOf(l.pageNumberFormat)));
    writeFont(ini, u"YmdyFont"_s, l.pageNumberFont, l.pageNumberBackground);
    // The page-number background is written both into the font section and into YmdyColor; only
    // YmdyColor is read back.
    ini.setInteger(u"YmdyColor"_s, kColor, colorValue(l.pageNumberBackground));
    writeAlign(ini, u"Ymdy"_s, l.pageNumberAlign);
    return ini;
}

// All four counts are checked before the first assignment to the layout, so a rejected file leaves
// it untouched. Moving any read above these checks would break that.
QString layoutFromIni(const IniFile& ini, PrintLayout& l) {
    for (const QString& list : {u"TotalList"_s, u"DstList"_s, u"SrcList"_s})
        if (QString problem = countProblem(ini, list, u"Items Count"_s); !problem.isEmpty()) return problem;
    if (QString problem = countProblem(ini, u"dbgColWidth"_s, u"Columns Count"_s); !problem.isEmpty()) return problem;
    l.gridName = ini.text(u"AGrid"_s, u"Name"_s);
    for (const RichNames& n : kRich) {
        RichPart& part = l.*(n.part);
        const QString p = s(n.prefix);
        part.rtf = ini.text(p + u"Rich"_s, kText);
        // A print box defaults to true when its key is absent; the other booleans read here
        // default to false.
        part.print = ini.boolean(p + u"Dy"_s, kChecked, true);
        part.background = readBackground(ini, p + u"Color"_s);
        // The layout's current alignment is passed in so that a centre or right choice survives a
        // file with no Down flag set.
        part.align = readAlign(ini, p, part.align);
        // Clamped to the four line choices, 0 to 3; a stored 7 becomes 3, meaning no lines.
        part.border = qBound(0, ini.integer(p + u"Hx"_s, u"ItemIndex"_s), 3);
    }
    for (const GridNames& n : kGrid) {
        GridPart& part = l.*(n.part);
        part.font = readFont(ini, s(n.memo));
        part.background = readBackground(ini, s(n.memo));
        part.lines = qBound(0, ini.integer(s(n.lines), u"ItemIndex"_s), 3);
        // A missing spacing reads as "0.0", not the struct's "1.0".
        part.spacing = ini.text(s(n.spacing), kText, u"0.0"_s);
        // Only the solid section is read; dotted is implied when it is false or missing.
        part.solid = ini.boolean(s(n.solid), kChecked);
    }
    l.oddColor = readBackground(ini, u"pnlOdd"_s);
    l.evenColor = readBackground(ini, u"pnlEven"_s);
    l.rowNumbers = ini.boolean(u"cbXh"_s, kChecked, true);
    l.fillRows = ini.boolean(u"cbHh"_s, kChecked, true);
    l.printTotal = ini.boolean(u"cbHj"_s, kChecked, true);
    l.printSubtotal = ini.boolean(u"cbXj"_s, kChecked, true);
    l.autoMargins = ini.boolean(u"cbBj"_s, kChecked, true);
    l.columnsPerPage = ini.integer(u"edtLmsl"_s, kValue);
    l.columnGap = ini.integer(u"edtLf"_s, kValue);

    const QStringList totals = readList(ini, u"TotalList"_s);
    // Lists are cleared and rebuilt rather than merged, so entries from the previous layout never
    // survive a successful read.
    l.totalColumns.clear();
    for (int i = 0; i < totals.size(); ++i)
        l.totalColumns.append({totals[i], ini.boolean(u"TotalList Items "_s + twoDigits(i), u"Check"_s)});
    l.printedColumns = readList(ini, u"DstList"_s);
    l.availableColumns = readList(ini, u"SrcList"_s);
    l.widths.clear();
    const int widths = ini.integer(u"dbgColWidth"_s, u"Columns Count"_s);
    for (int i = 0; i < widths; ++i) {
        const QString sec = u"dbgColWidth Columns "_s + twoDigits(i);
        l.widths.append({ini.text(sec, u"Column FieldName"_s), ini.text(sec, u"Column Caption"_s),
                         ini.integer(sec, u"Column Width"_s)});
    }

    // Clamped to the six page-size names, 0 to 5, where 5 is the custom size that takes its width
    // and length from the next two keys.
    l.pageSize = qBound(0, ini.integer(u"cbPageSize"_s, u"ItemIndex"_s), 5);
    l.pageWidth = ini.integer(u"edtPageWidth"_s, kValue);
    l.pageLength = ini.integer(u"edtPageLength"_s, kValue);
    l.marginTop = ini.integer(u"edtPageTop"_s, kValue);
    l.marginBottom = ini.integer(u"edtPageBottom"_s, kValue);
    l.marginLeft = ini.integer(u"edtPageLeft"_s, kValue);
    l.marginRight = ini.integer(u"edtPageRight"_s, kValue);
    // Landscape is implied by a false or missing portrait flag; rbPortrait1 is not read.
    l.portrait = ini.boolean(u"rbPortrait"_s, kChecked);
    // The format is read as text; its stored ItemIndex is ignored.
    l.pageNumberFormat = ini.text(u"cbYmfs"_s, kText);
    l.pageNumberFont = readFont(ini, u"YmdyFont"_s);
    l.pageNumberBackground = readBackground(ini, u"YmdyColor"_s);
    l.pageNumberAlign = readAlign(ini, u"Ymdy"_s, l.pageNumberAlign);
    // An empty string means the file was read.
    return {};
}

}  // namespace printing
