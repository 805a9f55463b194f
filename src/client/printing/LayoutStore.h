#pragma once
// Where a window's print layouts live: one INI file per layout under the
// user's data folder, "Report/<window>_<layout>.ini", and the default layout
// of each window in "System/DefRpt.ini" (section = window, key Name).

#include <QString>
#include <QStringList>

namespace printing {

struct PrintLayout;

class LayoutStore {
public:
    // `root` empty: the user's data folder of the program.
    explicit LayoutStore(QString callerName, QString root = {});

    static QString defaultRoot();
    QString root() const { return m_root; }
    QString fileOf(const QString& layoutName) const;
    // The window's layouts, by name, in file-name order.
    QStringList names() const;
    bool exists(const QString& layoutName) const;

    // Why a name cannot be a layout's name (empty when it can): path
    // characters, a leading dot, control characters, more than 64 characters.
    static QString nameProblem(const QString& layoutName);

    // Each returns false (and writes nothing) on failure.
    bool write(const QString& layoutName, const PrintLayout& layout) const;
    // A file that cannot be a layout is not read: `problem` (when given)
    // names the file and the line.
    bool read(const QString& layoutName, PrintLayout& layout, QString* problem = nullptr) const;
    bool copy(const QString& from, const QString& to) const;
    bool remove(const QString& layoutName) const;

    QString defaultLayout() const;
    bool setDefaultLayout(const QString& layoutName) const;

private:
    QString m_caller;
    QString m_root;
};

}  // namespace printing
