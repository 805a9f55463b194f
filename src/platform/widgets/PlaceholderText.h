#pragma once
// Placeholders of printed rich text: "[当前操作员]" and its kind become their
// values in fields measured in bytes of the Chinese code page (a Chinese
// character counts two), so that the text after a field keeps its column.

#include "BandReportDesign.h"

#include <QList>
#include <QString>
#include <optional>

namespace platform {

// Bytes of the text in the Chinese code page: 1 per ASCII character, 2 otherwise.
int codePageBytes(QStringView text);
// The text cut (never inside a character) or padded with spaces to `bytes` bytes.
QString fitToBytes(const QString& text, int bytes);

struct PlaceholderEdit {
    int start = 0;   // character position in the line
    int length = 0;  // characters replaced
    QString text;    // what stands there instead
};

// The next occurrence of `item`'s placeholder in `line` at or after `from`.
// A placeholder after other text gets a field as wide as the item's width or,
// when the placeholder is at least that wide, as the placeholder and the
// spaces after it; one at the start of the line keeps the placeholder's width.
std::optional<PlaceholderEdit> nextPlaceholder(const QString& line, int from, const Placeholder& item);
// Every placeholder of every item replaced in one line of text.
QString fillPlaceholders(QString line, const QList<Placeholder>& items);

}  // namespace platform
