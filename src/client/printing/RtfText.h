#pragma once
// The rich text of a printed part as RTF, the small subset the designer
// writes: paragraphs with their alignment, and runs with font name, size,
// bold, italic, underline and colour. Other characters than ASCII are
// written as \uN escapes, so the text stays on one line of plain ASCII; a
// reader of other writers' RTF takes \'hh bytes in the Chinese code page and
// skips control words and destinations it does not know.

#include <QString>

class QTextDocument;

namespace printing {

QString toRtf(const QTextDocument& document);
// Replaces the document's content with the text the RTF holds; a text that
// is not RTF is taken as plain text.
void fromRtf(const QString& rtf, QTextDocument& document);

}  // namespace printing
