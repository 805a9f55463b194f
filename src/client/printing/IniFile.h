#pragma once
// An INI file as the layout files are written: "[Section]" lines and
// "Key=Value" lines, in the Chinese code page, sections and keys found in any
// letter case, values taken as they stand (no quoting, no escapes).

#include <QString>
#include <QStringList>
#include <QVector>

namespace printing {

class IniFile {
public:
    // Reads a file; a missing or unreadable file gives an empty INI.
    static IniFile load(const QString& path);
    static IniFile parse(const QByteArray& bytes);
    QByteArray bytes() const;
    // Writes to a temporary file renamed into place: a failed write leaves
    // the old file. Returns false on failure.
    bool save(const QString& path) const;

    bool has(const QString& section, const QString& key) const;
    // The line of the file the key was read from (from 1); 0 when it was not.
    int lineOf(const QString& section, const QString& key) const;
    QString text(const QString& section, const QString& key, const QString& fallback = {}) const;
    int integer(const QString& section, const QString& key, int fallback = 0) const;
    bool boolean(const QString& section, const QString& key, bool fallback = false) const;

    void setText(const QString& section, const QString& key, const QString& value);
    void setInteger(const QString& section, const QString& key, int value);
    void setBoolean(const QString& section, const QString& key, bool value);

    QStringList sections() const;

private:
    struct Entry {
        QString key;
        QString value;
        int line = 0;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    const Entry* find(const QString& section, const QString& key) const;
    QVector<Section> m_sections;
};

}  // namespace printing
