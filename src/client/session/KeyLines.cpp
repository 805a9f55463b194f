/*
 * Reads small "key=value" settings files as a list of lines and finds a key's line by name.
 * Callers edit the list themselves and write it back.
 */
#include "KeyLines.h"

#include <QFile>

namespace session {

QStringList readKeyLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    // Normalising CRLF leaves no trailing '\r' on values; a lone '\r' stays.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end would leave an empty last entry; dropping it keeps rewrites from adding a
    // blank line each time. An empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

int keyLineOf(const QStringList& lines, const QString& key) {
    for (int i = 0; i < lines.size(); ++i) {
        const int eq = lines[i].indexOf(QLatin1Char('='));
        // With eq > 0, section headers and lines that start with '=' never match. Only the line's
        // key is trimmed, not the argument.
        if (eq > 0 && lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

}  // namespace session
