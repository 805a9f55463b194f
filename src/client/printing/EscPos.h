#pragma once
// The bytes of a thermal receipt printer's command language (ESC/POS):
// text in the Chinese code page, alignment, emphasis, a bar code or QR
// code, the paper cut and the cash drawer's pulse. Columns count as the
// printer counts them: a Chinese character takes two.

#include <QByteArray>
#include <QString>

namespace printing {

class EscPos {
public:
    enum class Align { Left = 0, Center = 1, Right = 2 };

    explicit EscPos(int columns) : m_columns(columns) {}

    int columns() const { return m_columns; }
    const QByteArray& bytes() const { return m_bytes; }

    // ESC @ and the Chinese character mode (FS &).
    EscPos& init();
    EscPos& align(Align a);
    EscPos& bold(bool on);
    // Twice as wide and as high (GS !), or back to normal.
    EscPos& large(bool on);
    // One line of text, cut to the paper's width.
    EscPos& line(const QString& text);
    // `left` and `right` on one line, `right` against the right edge; a
    // `left` too long gets a line of its own.
    EscPos& pair(const QString& left, const QString& right);
    // A line of dashes across the paper.
    EscPos& rule();
    // CODE128 bar code of ASCII `data` with its text below (GS k).
    EscPos& barcode(const QString& data);
    // QR code of `data` (GS ( k), model 2, modules of `moduleSize` dots.
    EscPos& qrCode(const QString& data, int moduleSize = 6);
    // Feeds `lines` lines and cuts the paper partly (GS V).
    EscPos& cut(int lines = 4);
    // The drawer's pulse on pin 2 (ESC p 0): 50 ms on, 500 ms off.
    EscPos& openDrawer();

    // Columns `text` takes on the paper.
    static int width(const QString& text);
    // `text` cut to at most `columns` columns, never through a character.
    static QString fit(const QString& text, int columns);

private:
    EscPos& raw(std::initializer_list<int> codes);
    int m_columns;
    QByteArray m_bytes;
};

}  // namespace printing
