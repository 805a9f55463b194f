/*
 * Maps one window's print layouts to INI files under a root folder, and writes, reads, copies and
 * deletes them through layoutToIni, layoutFromIni and IniFile. Each instance is bound to one
 * caller name, which prefixes every layout file it touches. A shared file keeps one default layout
 * name per caller. Names used for writing or copying are checked by nameProblem before a path is
 * built from them.
 */
#include "LayoutStore.h"

#include "IniFile.h"
#include "LayoutFile.h"
#include "PrintLayout.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace printing {

namespace {
constexpr int kMaxNameLength = 64;
}

LayoutStore::LayoutStore(QString callerName, QString root) : m_caller(std::move(callerName)), m_root(std::move(root)) {
    // An empty root falls back to the application's writable data location.
    if (m_root.isEmpty()) m_root = defaultRoot();
}

QString LayoutStore::defaultRoot() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString LayoutStore::fileOf(const QString& layoutName) const {
    return m_root + u"/Report/"_s + m_caller + QLatin1Char('_') + layoutName + u".ini"_s;
}

QStringList LayoutStore::names() const {
    const QString prefix = m_caller + QLatin1Char('_');
    QStringList out;
    const QStringList files = QDir(m_root + u"/Report"_s).entryList({prefix + u"*.ini"_s}, QDir::Files, QDir::Name);
    // Strips the caller prefix and the four-character ".ini" suffix, so caller frmSale and file
    // frmSale_Daily.ini give Daily.
    for (const QString& f : files) out << f.mid(prefix.size(), f.size() - prefix.size() - 4);
    return out;
}

bool LayoutStore::exists(const QString& layoutName) const { return QFile::exists(fileOf(layoutName)); }

QString LayoutStore::nameProblem(const QString& name) {
    static const QString kForbidden = u"/\\:*?\"<>|"_s;
    // The name is pasted into a path, so forbidding both slashes and a leading dot keeps it from
    // naming another folder or stepping out of Report. Length counts UTF-16 units.
    bool bad = name.startsWith(QLatin1Char('.'));
    for (const QChar c : name)
        if (kForbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F) bad = true;
    if (bad) return u"报表名称不能包含 / \\ : * ? \" < > | 或控制字符，也不能以点开头，请重新输入。"_s;
    if (name.size() > kMaxNameLength) return u"报表名称不能超过%1个字符，请重新输入。"_s.arg(kMaxNameLength);
    return {};
}

bool LayoutStore::write(const QString& layoutName, const PrintLayout& layout) const {
    // Creates the Report folder on first write; a bad name or a failed mkpath returns before
    // anything is written.
    if (!nameProblem(layoutName).isEmpty() || !QDir().mkpath(m_root + u"/Report"_s)) return false;
    return layoutToIni(layout).save(fileOf(layoutName));
}

bool LayoutStore::read(const QString& layoutName, PrintLayout& layout, QString* problem) const {
    if (!exists(layoutName)) return false;
    // The layout is changed only when layoutFromIni accepts the whole file.
    const QString wrong = layoutFromIni(IniFile::load(fileOf(layoutName)), layout);
    if (wrong.isEmpty()) return true;
    if (problem)
        *problem = u"报表格式文件 %1 有误（%2），不能打开。"_s.arg(QDir::toNativeSeparators(fileOf(layoutName)), wrong);
    return false;
}

bool LayoutStore::copy(const QString& from, const QString& to) const {
    // Refuses an existing target, so copying onto a taken name fails instead of replacing that
    // layout.
    if (!nameProblem(to).isEmpty() || !exists(from) || exists(to)) return false;
    QFile source(fileOf(from));
    if (!source.open(QIODevice::ReadOnly)) return false;
    // Through the INI writer: the copy lands whole or not at all.
    return IniFile::parse(source.readAll()).save(fileOf(to));
}

bool LayoutStore::remove(const QString& layoutName) const { return QFile::remove(fileOf(layoutName)); }

QString LayoutStore::defaultLayout() const {
    return IniFile::load(m_root + u"/System/DefRpt.ini"_s).text(m_caller, u"Name"_s);
}

bool LayoutStore::setDefaultLayout(const QString& layoutName) const {
    const QString path = m_root + u"/System/DefRpt.ini"_s;
    if (!QDir().mkpath(m_root + u"/System"_s)) return false;
    // Loads the existing file first so other windows' default entries are kept, and only this
    // caller's Name key changes.
    IniFile ini = IniFile::load(path);
    ini.setText(m_caller, u"Name"_s, layoutName);
    return ini.save(path);
}

}  // namespace printing
