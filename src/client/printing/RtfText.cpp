/*
 * Converts between a QTextDocument and RTF text. toRtf walks every block and fragment, writing
 * each paragraph as \pard with an alignment word and each run as \plain followed by its font
 * index, half-point size, bold, italic, underline and colour, collecting the font and colour
 * tables as it goes and placing them ahead of the body at the end. fromRtf clears the document and
 * either takes non-RTF text as plain text or hands it to Reader, which scans it once, keeping a
 * stack of group states, buffering \'hh bytes until the next boundary and inserting text through
 * one cursor. Paragraph alignment lives in the reader, not in the group state, so it carries
 * across groups until the next \pard or alignment word.
 */
#include "RtfText.h"

#include "GbkText.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

using namespace Qt::StringLiterals;

namespace printing {
namespace {

QString escaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\') + c;
        } else if (u == '\t') {
            out += u"\\tab "_s;
        } else if (c == QChar::LineSeparator) {
            out += u"\\line "_s;
        } else if (u >= 0x20 && u < 0x80) {
            out += c;
        } else if (u >= 0x80) {
            out += u"\\u%1?"_s.arg(qint16(u));  // RTF takes the code as a signed 16-bit number
        }
    }
    return out;
}

// Centre is tested before right and justify; anything else, including no flag, is left.
QString alignmentWord(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return u"\\qc"_s;
    if (a & Qt::AlignRight) return u"\\qr"_s;
    if (a & Qt::AlignJustify) return u"\\qj"_s;
    return u"\\ql"_s;
}

}  // namespace

QString toRtf(const QTextDocument& document) {
    QStringList fonts;
    QList<QColor> colors;
    // Returns the family's index in the font table, adding it at the end the first time, so one
    // family always gets one index.
    auto fontIndex = [&](const QString& family) {
        int i = int(fonts.indexOf(family));
        if (i < 0) {
            fonts << family;
            i = int(fonts.size()) - 1;
        }
        return i;
    };
    // Like fontIndex but one higher, because the colour table's first entry is left empty: the
    // first colour used becomes \cf1.
    auto colorIndex = [&](const QColor& color) {
        int i = int(colors.indexOf(color));
        if (i < 0) {
            colors << color;
            i = int(colors.size()) - 1;
        }
        return i + 1;  // entry 0 is the automatic colour
    };
    // Registers the document's default font first so that it is font 0, the one \deff0 names as
    // default.
    fontIndex(document.defaultFont().family());

    QString body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \par goes between paragraphs, so n blocks give n-1 \par words and no trailing empty
        // paragraph.
        if (block != document.begin()) body += u"\\par "_s;
        body += u"\\pard"_s + alignmentWord(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            const QFont font = f.font();
            // Prefers the first family set on the format and falls back to the resolved font's
            // family.
            const QString family = f.fontFamilies().toStringList().value(0, font.family());
            // A fragment without a positive point size of its own takes the document's default
            // size.
            const double points = font.pointSizeF() > 0 ? font.pointSizeF() : document.defaultFont().pointSizeF();
            // \plain resets all run formatting, so each run restates its font and size and a bold
            // run does not leak into the next; sizes are in half points, e.g. 10.5 pt gives \fs21.
            body += u"\\plain\\f%1\\fs%2"_s.arg(fontIndex(family)).arg(qRound(points * 2));
            if (font.bold()) body += u"\\b"_s;
            if (font.italic()) body += u"\\i"_s;
            if (font.underline()) body += u"\\ul"_s;
            // Only a colour set explicitly on the run gets \cf; other runs stay in the automatic
            // colour.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                body += u"\\cf%1"_s.arg(colorIndex(f.foreground().color()));
            // The space ends the last control word, so text starting with a letter or digit is not
            // read as part of it.
            body += QLatin1Char(' ') + escaped(fragment.text());
        }
    }
    // The tables are written only now, because the body walk above is what fills them.
    QString out = u"{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl"_s;
    for (int i = 0; i < fonts.size(); ++i) out += u"{\\f%1\\fnil\\fcharset134 %2;}"_s.arg(i).arg(escaped(fonts[i]));
    out += u"}{\\colortbl;"_s;
    for (const QColor& c : colors) out += u"\\red%1\\green%2\\blue%3;"_s.arg(c.red()).arg(c.green()).arg(c.blue());
    out += u"}"_s + body + u"}"_s;
    return out;
}

namespace {

// The formatting of one group; run() pushes a copy at '{' and restores it at '}', so changes made
// inside a group end with it.
struct State {
    int font = 0;
    double points = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = 0;
    int skipAfterUnicode = 1;
    bool skip = false;    // inside a destination we do not print
    int destination = 0;  // 1 font table, 2 colour table
};

class Reader {
public:
    Reader(const QString& rtf, QTextDocument& doc) : m_rtf(rtf), m_cursor(&doc) {}

    // Scans the RTF once, character by character, dispatching braces, plain characters, control
    // symbols and control words.
    void run() {
        State state;
        std::vector<State> stack;
        int pendingSkip = 0;
        for (int i = 0; i < m_rtf.size();) {
            const QChar c = m_rtf[i];
            if (c == QLatin1Char('{')) {
                // Buffered bytes are flushed under the state they were read in, before a brace
                // changes it.
                flushBytes(state);
                stack.push_back(state);
                ++i;
                continue;
            }
            if (c == QLatin1Char('}')) {
                flushBytes(state);
                // A font table entry may end at its closing brace with no further control word, so
                // its name is taken here, before the state is popped.
                endGroupText(state);
                // An unmatched '}' keeps the current state instead of popping an empty stack.
                if (!stack.empty()) {
                    state = stack.back();
                    stack.pop_back();
                }
                ++i;
                continue;
            }
            // Line breaks in RTF source carry no text; paragraphs come only from \par.
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                ++i;
                continue;
            }
            if (c != QLatin1Char('\\')) {
                flushBytes(state);
                if (pendingSkip > 0) {
                    --pendingSkip;
                } else {
                    text(state, QString(c));
                }
                ++i;
                continue;
            }
            // A control word or symbol.
            ++i;
            // A backslash as the last character ends the scan.
            if (i >= m_rtf.size()) break;
            const QChar s = m_rtf[i];
            if (!s.isLetter()) {
                ++i;
                if (s == QLatin1Char('\'')) {
                    // The bytes are collected raw, so a double-byte character written as two \'hh
                    // escapes is decoded as one unit when flushed.
                    const uint byte = m_rtf.mid(i, 2).toUInt(nullptr, 16);
                    i += 2;
                    if (pendingSkip > 0) {
                        --pendingSkip;
                    } else if (!state.skip) {
                        m_bytes.append(char(byte));
                    }
                    continue;
                }
                flushBytes(state);
                // \* marks a destination to skip: the rest of the group is ignored, as skip is
                // restored at the group's '}'.
                if (s == QLatin1Char('*'))
                    state.skip = true;
                else if (s == QLatin1Char('~'))
                    text(state, QString(QChar(0xA0)));
                else if (s == QLatin1Char('\\') || s == QLatin1Char('{') || s == QLatin1Char('}'))
                    text(state, QString(s));
                continue;
            }
            int j = i;
            while (j < m_rtf.size() && m_rtf[j].isLetter() && m_rtf[j].unicode() < 0x80) ++j;
            const QString word = m_rtf.mid(i, j - i);
            int k = j;
            if (k < m_rtf.size() && m_rtf[k] == QLatin1Char('-')) ++k;
            while (k < m_rtf.size() && m_rtf[k].isDigit()) ++k;
            // A lone '-' with no digits is not a parameter: "\fs-" gives hasParam false and param
            // 0, while "\b0" gives param 0 with hasParam true.
            const bool hasParam = k > j && !(k == j + 1 && m_rtf[j] == QLatin1Char('-'));
            const int param = hasParam ? m_rtf.mid(j, k - j).toInt() : 0;
            i = k;
            // One space after a control word only delimits it and is consumed; further spaces are
            // text.
            if (i < m_rtf.size() && m_rtf[i] == QLatin1Char(' ')) ++i;
            if (word != u"u"_s) flushBytes(state);
            control(state, word, hasParam, param, pendingSkip);
        }
        flushBytes(state);
        // The last paragraph has no closing \par, so its alignment is applied here.
        m_cursor.setBlockFormat(blockFormat());
    }

private:
    // Keeps the cursor's current block format and overrides only the alignment.
    QTextBlockFormat blockFormat() const {
        QTextBlockFormat f = m_cursor.blockFormat();
        f.setAlignment(m_align);
        return f;
    }

    // Routes text by destination: font-table text builds the current font name, colour-table text
    // matters only as the ';' that closes an entry, and body text is inserted with a format built
    // from the state.
    void text(const State& state, const QString& t) {
        if (state.skip) return;
        if (state.destination == 1) {
            m_fontName += t;
            return;
        }
        if (state.destination == 2) {
            if (t == u";"_s) colorEntryEnd();
            return;
        }
        QTextCharFormat f;
        // An unknown font number leaves the family unset, so the document's default applies.
        const QString family = m_fonts.value(state.font);
        if (!family.isEmpty()) f.setFontFamilies(QStringList{family});
        f.setFontPointSize(state.points);
        f.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state.italic);
        f.setFontUnderline(state.underline);
        // Colour 0 and numbers past the table use the default colour; m_colors[0] is the bare
        // automatic entry.
        if (state.color > 0 && state.color < m_colors.size()) f.setForeground(m_colors[state.color]);
        m_cursor.insertText(t, f);
    }

    // The end of a font table entry names the font ("Name;").
    void endGroupText(const State& state) {
        if (state.destination == 1 && !m_fontName.isEmpty()) {
            takeFontName();
        }
    }

    // "Arial;" becomes Arial under the number set by the last \f; an empty name leaves the table
    // as it is, and the buffer is cleared either way.
    void takeFontName() {
        QString name = m_fontName.trimmed();
        if (name.endsWith(QLatin1Char(';'))) name.chop(1);
        if (!name.isEmpty()) m_fonts[m_fontNumber] = name;
        m_fontName.clear();
    }

    // Decodes the buffered \'hh bytes with fromGbk and inserts them as one text under the given
    // state.
    void flushBytes(const State& state) {
        if (m_bytes.isEmpty()) return;
        const QString t = fromGbk(m_bytes);
        m_bytes.clear();
        text(state, t);
    }

    // Applies one control word; inside a skipped group every word is ignored, including those that
    // would change the destination.
    void control(State& state, const QString& w, bool hasParam, int param, int& pendingSkip) {
        if (state.skip) return;
        if (w == u"fonttbl"_s) {
            state.destination = 1;
        } else if (w == u"colortbl"_s) {
            state.destination = 2;
            // A new colour table replaces any earlier one.
            m_colors.clear();
        } else if (w == u"stylesheet"_s || w == u"info"_s || w == u"pict"_s || w == u"header"_s || w == u"footer"_s ||
                   w == u"object"_s || w == u"generator"_s || w == u"listtable"_s || w == u"listoverridetable"_s) {
            state.skip = true;
        } else if (state.destination == 1) {
            if (w == u"f"_s) {
                // A \f inside the font table closes the previous entry before the new number
                // applies.
                if (!m_fontName.isEmpty()) takeFontName();
                m_fontNumber = param;
            } else if (w == u"u"_s) {
                m_fontName += QChar(ushort(qint16(param)));
                pendingSkip = state.skipAfterUnicode;
            }
        } else if (state.destination == 2) {
            // The components add up until the ';' that closes the entry; a component not given
            // stays 0.
            if (w == u"red"_s)
                m_red = param;
            else if (w == u"green"_s)
                m_green = param;
            else if (w == u"blue"_s)
                m_blue = param;
        } else if (w == u"par"_s) {
            // The paragraph being closed takes the current alignment before the new block starts.
            m_cursor.setBlockFormat(blockFormat());
            m_cursor.insertBlock();
        } else if (w == u"pard"_s) {
            // \pard resets paragraph properties, which here means only the alignment.
            m_align = Qt::AlignLeft;
        } else if (w == u"ql"_s) {
            m_align = Qt::AlignLeft;
        } else if (w == u"qc"_s) {
            m_align = Qt::AlignHCenter;
        } else if (w == u"qr"_s) {
            m_align = Qt::AlignRight;
        } else if (w == u"qj"_s) {
            m_align = Qt::AlignJustify;
        } else if (w == u"plain"_s) {
            const int uc = state.skipAfterUnicode;
            state = State{};
            state.skipAfterUnicode = uc;
        } else if (w == u"f"_s) {
            state.font = param;
        } else if (w == u"fs"_s) {
            // \fs counts half points: \fs24 gives 12 points; zero or negative is ignored.
            if (param > 0) state.points = param / 2.0;
        } else if (w == u"b"_s) {
            state.bold = !hasParam || param != 0;
        } else if (w == u"i"_s) {
            state.italic = !hasParam || param != 0;
        } else if (w == u"ul"_s) {
            state.underline = !hasParam || param != 0;
        } else if (w == u"ulnone"_s) {
            state.underline = false;
        } else if (w == u"cf"_s) {
            state.color = param;
        } else if (w == u"uc"_s) {
            // A negative count becomes 0.
            state.skipAfterUnicode = qMax(0, param);
        } else if (w == u"u"_s) {
            text(state, QString(QChar(ushort(qint16(param)))));
            pendingSkip = state.skipAfterUnicode;
        } else if (w == u"line"_s) {
            text(state, QString(QChar::LineSeparator));
        } else if (w == u"tab"_s) {
            text(state, u"\t"_s);
        }
    }

    // Colour table entries end at ';'; the first, bare one is the automatic colour.
    void colorEntryEnd() {
        // The bare ';' at the start of the table gives (0,0,0) at index 0, so \cf1 names the first
        // real colour, matching toRtf.
        m_colors.append(QColor(m_red, m_green, m_blue));
        m_red = m_green = m_blue = 0;
    }

    // A reference to the caller's text, which must outlive the reader; in fromRtf it lives for the
    // whole run.
    const QString& m_rtf;
    QTextCursor m_cursor;
    QByteArray m_bytes;
    // Paragraph alignment kept outside State, so closing a group does not undo it.
    Qt::Alignment m_align = Qt::AlignLeft;
    QHash<int, QString> m_fonts;
    QString m_fontName;
    // The number of the font table entry whose name m_fontName is collecting.
    int m_fontNumber = 0;
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
};

}  // namespace

// Previous content is always dropped; text that does not start with "{\rtf" once trimmed becomes
// the document's plain text.
void fromRtf(const QString& rtf, QTextDocument& document) {
    document.clear();
    if (!rtf.trimmed().startsWith(u"{\\rtf"_s)) {
        document.setPlainText(rtf);
        return;
    }
    Reader(rtf, document).run();
}

}  // namespace printing
