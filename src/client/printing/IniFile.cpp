/*
 * Holds an INI file as ordered sections of key and value entries, and each entry remembers the
 * line it was read from. parse decodes GB18030 bytes into these sections. The lookups return the
 * first matching key in the sections of that name, ignoring letter case. The setters change the
 * first match or add the key at the end. bytes writes everything back with CRLF line ends and a
 * blank line after each section.
 */
#include "IniFile.h"

#include "GbkText.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace printing {

IniFile IniFile::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return parse(f.readAll());
}

IniFile IniFile::parse(const QByteArray& bytes) {
    IniFile ini;
    Section* current = nullptr;
    int number = 0;
    // Lines are counted from 1 over every line, blank and comment lines too, so lineOf points into
    // the file as written; a '\r' before each '\n' is removed by trimmed().
    for (const QString& raw : fromGbk(bytes).split(QLatin1Char('\n'))) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated section name starts a second section rather than merging with the first,
            // and find looks through both in order.
            ini.m_sections.append({line.mid(1, line.size() - 2), {}});
            current = &ini.m_sections.last();
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // Lines before any section and lines with nothing before '=' are dropped: "Width = 80"
        // gives key Width and value 80, while "=80" is skipped.
        if (eq <= 0 || !current) continue;
        current->entries.append(
            {line.left(eq).trimmed(), raw.mid(raw.indexOf(QLatin1Char('=')) + 1).trimmed(), number});
    }
    return ini;
}

QByteArray IniFile::bytes() const {
    QString out;
    for (const Section& s : m_sections) {
        out += QLatin1Char('[') + s.name + u"]\r\n"_s;
        for (const Entry& e : s.entries) out += e.key + QLatin1Char('=') + e.value + u"\r\n"_s;
        out += u"\r\n"_s;
    }
    return toGbk(out);
}

bool IniFile::save(const QString& path) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes());
    return f.commit();
}

const IniFile::Entry* IniFile::find(const QString& section, const QString& key) const {
    for (const Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (const Entry& e : s.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) return &e;
    }
    return nullptr;
}

bool IniFile::has(const QString& section, const QString& key) const { return find(section, key) != nullptr; }

int IniFile::lineOf(const QString& section, const QString& key) const {
    const Entry* e = find(section, key);
    return e ? e->line : 0;
}

QString IniFile::text(const QString& section, const QString& key, const QString& fallback) const {
    const Entry* e = find(section, key);
    return e ? e->value : fallback;
}

int IniFile::integer(const QString& section, const QString& key, int fallback) const {
    const Entry* e = find(section, key);
    if (!e) return fallback;
    bool ok = false;
    // A leading $ reads the value as hexadecimal, so "$1F" is 31; an empty or unreadable value
    // gives the fallback.
    const int v = e->value.startsWith(QLatin1Char('$')) ? e->value.mid(1).toInt(&ok, 16) : e->value.toInt(&ok);
    return ok ? v : fallback;
}

bool IniFile::boolean(const QString& section, const QString& key, bool fallback) const {
    const Entry* e = find(section, key);
    if (!e) return fallback;
    if (e->value.compare(u"true"_s, Qt::CaseInsensitive) == 0) return true;
    if (e->value.compare(u"false"_s, Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const int v = e->value.toInt(&ok);
    // Besides true and false, any integer counts: "2" is true, "0" is false, and "yes" gives the
    // fallback.
    return ok ? v != 0 : fallback;
}

void IniFile::setText(const QString& section, const QString& key, const QString& value) {
    // Line breaks would end the value: they become spaces.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
        for (Entry& e : s.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = clean;
                return;
            }
        s.entries.append({key, clean});
        return;
    }
    m_sections.append({section, {{key, clean}}});
}

void IniFile::setInteger(const QString& section, const QString& key, int value) {
    setText(section, key, QString::number(value));
}

void IniFile::setBoolean(const QString& section, const QString& key, bool value) {
    // Written as 1 or 0, which boolean() reads back through its integer path.
    setText(section, key, value ? u"1"_s : u"0"_s);
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : m_sections) out << s.name;
    return out;
}

}  // namespace printing
