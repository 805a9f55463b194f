#include "PlaceholderText.h"

namespace platform {

namespace {
int charBytes(QChar c) { return c.unicode() < 0x80 ? 1 : 2; }
}  // namespace

int codePageBytes(QStringView text) {
    int n = 0;
    for (const QChar c : text) n += charBytes(c);
    return n;
}

QString fitToBytes(const QString& text, int bytes) {
    QString out;
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair stays whole.
        const int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int b = codePageBytes(QStringView(text).mid(i, len));
        if (used + b > bytes) break;
        out += text.mid(i, len);
        used += b;
        i += len - 1;
    }
    out += QString(bytes - used, QLatin1Char(' '));
    return out;
}

std::optional<PlaceholderEdit> nextPlaceholder(const QString& line, int from, const Placeholder& item) {
    const QString tag = QLatin1Char('[') + item.name + QLatin1Char(']');
    const int at = line.indexOf(tag, from);
    if (at < 0) return std::nullopt;
    int width = codePageBytes(tag);
    int end = at + int(tag.size());
    if (at > 0) {
        if (width < item.width) {
            width = item.width;
        } else {
            while (end < line.size() && line[end] == QLatin1Char(' ')) ++end;
            width = codePageBytes(QStringView(line).mid(at, end - at));
        }
    }
    // The field covers `width` bytes from the placeholder on; a wider field
    // than the placeholder and its spaces reaches into the text after it.
    int covered = codePageBytes(QStringView(line).mid(at, end - at));
    while (covered < width && end < line.size()) covered += charBytes(line[end++]);
    width = qMax(width, covered);
    return PlaceholderEdit{at, end - at, fitToBytes(item.value, width)};
}

QString fillPlaceholders(QString line, const QList<Placeholder>& items) {
    for (const Placeholder& item : items) {
        int from = 0;
        // Searching on after each field: a value holding a placeholder is printed as it is.
        while (const auto edit = nextPlaceholder(line, from, item)) {
            line.replace(edit->start, edit->length, edit->text);
            from = edit->start + int(edit->text.size());
        }
    }
    return line;
}

}  // namespace platform
