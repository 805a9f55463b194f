/*
 * Implements FontChoice's conversion to and from QFont, the fixed choice lists the designer
 * offers, and the packing of a column's title and field name into one list entry measured in
 * code-page bytes.
 */
#include "PrintLayout.h"

#include "widgets/PlaceholderText.h"

#include <QSize>

using namespace Qt::StringLiterals;

namespace printing {

namespace {
constexpr int kTitleBytes = 50;
}

QFont FontChoice::font() const {
    QFont f;
    // An empty name keeps QFont's default family, and a size of 0 or less prints at 9 points.
    if (!name.isEmpty()) f.setFamily(name);
    f.setPointSize(size > 0 ? size : 9);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

FontChoice FontChoice::from(const QFont& font, const QColor& color) {
    FontChoice s;
    s.name = font.family();
    // pointSize is -1 for a pixel-sized font, which is stored as 9.
    s.size = font.pointSize() > 0 ? font.pointSize() : 9;
    s.color = color;
    s.bold = font.bold();
    s.italic = font.italic();
    s.underline = font.underline();
    return s;
}

QStringList pageSizeNames() { return {u"A3"_s, u"A4"_s, u"A5"_s, u"B4"_s, u"B5"_s, u"自定义"_s}; }

QSize pageSizeMm(int index) {
    static const QSize sizes[] = {{297, 420}, {210, 297}, {148, 210}, {250, 364}, {182, 257}};
    // Custom (5) and any index outside 0..4 give a default-constructed QSize.
    return index >= 0 && index < 5 ? sizes[index] : QSize();
}

QStringList pageNumberFormats() { return {u"·[X]·"_s, u"-[X]-"_s, u"第[X]页"_s, u"Page:[X]"_s, u"[X]"_s, u"不打印"_s}; }

QStringList lineChoices() { return {u"四周画线"_s, u"上下画线"_s, u"左右画线"_s, u"不画线"_s}; }

QString columnEntry(const QString& title, const QString& fieldName) {
    // A longer title is cut (never inside a character), so the field name
    // always starts at byte 51.
    return platform::fitToBytes(title, kTitleBytes) + fieldName;
}

QString entryFieldName(const QString& entry) {
    // Counts ASCII as one byte and anything else as two; once 50 bytes are passed, the rest is the
    // field name. A 25-character Chinese title reaches 50 bytes at index 25, and an entry shorter
    // than 50 bytes has no field name.
    int bytes = 0;
    for (int i = 0; i < entry.size(); ++i) {
        if (bytes >= kTitleBytes) return entry.mid(i).trimmed();
        bytes += entry[i].unicode() < 0x80 ? 1 : 2;
    }
    return {};
}

QString entryTitle(const QString& entry) {
    int bytes = 0;
    int i = 0;
    for (; i < entry.size() && bytes < kTitleBytes; ++i) bytes += entry[i].unicode() < 0x80 ? 1 : 2;
    return entry.left(i).trimmed();
}

}  // namespace printing
