/*
 * Builds the command bytes for one print job in m_bytes. Each method appends its command or text
 * and returns the builder, so calls chain from init() to cut(), and bytes() is read at the end.
 * All text goes through line(), which blanks control characters, cuts the text to m_columns with
 * fit() and encodes it with toGbk(); pair() and rule() are built on line().
 */
#include "EscPos.h"

#include "GbkText.h"

namespace printing {

EscPos& EscPos::raw(std::initializer_list<int> codes) {
    for (int c : codes) m_bytes.append(char(c));
    return *this;
}

EscPos& EscPos::init() { return raw({0x1B, 0x40, 0x1C, 0x26}); }

EscPos& EscPos::align(Align a) { return raw({0x1B, 0x61, int(a)}); }

EscPos& EscPos::bold(bool on) { return raw({0x1B, 0x45, on ? 1 : 0}); }

EscPos& EscPos::large(bool on) { return raw({0x1D, 0x21, on ? 0x11 : 0x00}); }

int EscPos::width(const QString& text) {
    int w = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate()) continue;  // counted with its high half
        // Below 0x80 counts one column and anything else counts two, so "ab中" takes 4.
        w += c.unicode() < 0x80 ? 1 : 2;
    }
    return w;
}

QString EscPos::fit(const QString& text, int columns) {
    QString out;
    int w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate counts two columns and its low half is copied with it, so a pair is
        // never split; a lone high surrogate at the end is copied alone.
        const bool pairStart = c.isHighSurrogate() && i + 1 < text.size();
        const int cw = c.unicode() < 0x80 ? 1 : 2;
        // Stops at the first character that would not fit: fit("ab中d", 3) gives "ab".
        if (w + cw > columns) break;
        w += cw;
        out += c;
        if (pairStart) out += text.at(++i);
    }
    return out;
}

EscPos& EscPos::line(const QString& text) {
    // control characters in a name would be taken as commands
    QString clean = text;
    for (QChar& c : clean)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    // The text is cut before encoding because columns are counted on characters, not on the
    // encoded bytes.
    m_bytes += toGbk(fit(clean, m_columns));
    m_bytes += '\n';
    return *this;
}

EscPos& EscPos::pair(const QString& left, const QString& right) {
    const int rw = width(right);
    const int lw = width(left);
    // At least one space must separate the halves; with 32 columns, a left of width 10 and a right
    // of width 6 share one line with 16 spaces between them.
    if (lw + 1 + rw > m_columns) {
        line(left);
        // The right half is padded to end at the right edge; when it is wider than the paper no
        // padding is added and line() cuts it.
        return line(QString(qMax(0, m_columns - rw), QLatin1Char(' ')) + right);
    }
    return line(left + QString(m_columns - lw - rw, QLatin1Char(' ')) + right);
}

EscPos& EscPos::rule() { return line(QString(m_columns, QLatin1Char('-'))); }

EscPos& EscPos::barcode(const QString& data) {
    const QByteArray ascii = data.toLatin1();
    // code set B ("{B") takes letters and digits alike
    const QByteArray body = QByteArrayLiteral("{B") + ascii.left(253);
    raw({0x1D, 0x68, 80});  // height in dots
    raw({0x1D, 0x77, 2});   // module width
    raw({0x1D, 0x48, 2});   // its text below
    raw({0x1D, 0x6B, 73, int(body.size())});
    m_bytes += body;
    m_bytes += '\n';
    return *this;
}

EscPos& EscPos::qrCode(const QString& data, int moduleSize) {
    const QByteArray utf8 = data.toUtf8();
    // The stored length counts the data and the three bytes that follow it: 300 bytes of data give
    // 303, sent as low byte 47 and then high byte 1.
    const int stored = int(utf8.size()) + 3;
    raw({0x1D, 0x28, 0x6B, 4, 0, 0x31, 0x41, 0x32, 0x00});  // model 2
    raw({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x43, moduleSize});  // module size
    raw({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x45, 0x31});        // error correction M
    raw({0x1D, 0x28, 0x6B, stored & 0xFF, (stored >> 8) & 0xFF, 0x31, 0x50, 0x30});
    m_bytes += utf8;
    raw({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x51, 0x30});  // print it
    m_bytes += '\n';
    return *this;
}

EscPos& EscPos::cut(int lines) { return raw({0x1B, 0x64, lines, 0x1D, 0x56, 0x42, 0x00}); }

EscPos& EscPos::openDrawer() { return raw({0x1B, 0x70, 0x00, 0x19, 0xFA}); }

}  // namespace printing
