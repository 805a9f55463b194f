#pragma once
// What the program's areas make known to each other: the command of every
// menu and navigation item, the items that run another item's command, the
// bill window classes, the openers of stored bills shown on their own, and
// the record editors a lookup opens by class name.
//
// Nothing registers itself. Each area fills its part in one setup function
// (setupRegisters, setupBills, setupPos, setupReports, setupAdmin,
// setupImport, ...), and the program's start calls them in a fixed order
// (app/ProgramSetup.h). A name added twice is refused, and asking for a name
// nobody added is an error that says what is missing: nothing is silently
// null.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <type_traits>

class QWidget;
class TfrmComDj;
class TfrmComEdit;
struct BillWindowRequest;

namespace commands {

// What a menu or navigation item does; mainWindow is the main window (the
// parent of child windows).
using MenuCommand = std::function<void(QWidget* mainWindow)>;
// A new bill window of one class (bills/BillWindows.h).
using BillWindowFactory = std::function<TfrmComDj*(const BillWindowRequest&)>;
// Shows the bill just loaded, read-only and modal; `id` is its header ID
// (bills/OpenBillByType.h).
using BillWindowOpener = std::function<void(qint64 id)>;
// A record editor owned by `owner`.
using EditFormFactory = std::function<TfrmComEdit*(QWidget* owner)>;

// A name added twice, or asked for and never added.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One kind of entry by name.
template <class Entry>
class RegistrySection {
public:
    // `what` names the kind in messages ("菜单命令").
    explicit RegistrySection(const char* what) : m_what(QString::fromUtf8(what)) {}

    // Adds an entry; a name that is already there is refused.
    void add(const QString& name, Entry entry) {
        if (m_entries.contains(name)) throw RegistryError(QStringLiteral("%1“%2”注册了两次。").arg(m_what, name));
        m_entries.insert(name, std::move(entry));
    }

    // Puts `entry` in place of what `name` has (an empty entry takes it out)
    // and returns what it had: a stand-in for one test, given back after it.
    Entry replace(const QString& name, Entry entry) {
        Entry previous = m_entries.value(name);
        if (isSet(entry))
            m_entries.insert(name, std::move(entry));
        else
            m_entries.remove(name);
        return previous;
    }

    bool contains(const QString& name) const { return m_entries.contains(name); }

    // The entry of `name`; one nobody added is an error naming it.
    const Entry& at(const QString& name) const {
        const auto it = m_entries.constFind(name);
        if (it == m_entries.constEnd()) throw RegistryError(QStringLiteral("%1“%2”没有注册。").arg(m_what, name));
        return *it;
    }

    // The entry of `name`, or an empty one where the caller has its own answer
    // for a missing name.
    Entry value(const QString& name) const { return m_entries.value(name); }

    // Every name, sorted.
    QStringList names() const {
        QStringList list = m_entries.keys();
        list.sort();
        return list;
    }

    void clear() { m_entries.clear(); }

private:
    static bool isSet(const Entry& entry) {
        if constexpr (std::is_same_v<Entry, QString>)
            return !entry.isEmpty();
        else
            return bool(entry);
    }

    QString m_what;
    QHash<QString, Entry> m_entries;
};

struct Registry {
    RegistrySection<MenuCommand> menuCommands{"菜单命令"};
    // item -> the item whose command it runs (and whose right it follows)
    RegistrySection<QString> menuAliases{"菜单项"};
    RegistrySection<BillWindowFactory> billWindows{"单据窗口"};
    // bill windows shown in their own way rather than as a read-only bill window
    RegistrySection<BillWindowOpener> billOpeners{"单据查看窗口"};
    RegistrySection<EditFormFactory> editForms{"编辑窗口"};

    void clear() {
        menuCommands.clear();
        menuAliases.clear();
        billWindows.clear();
        billOpeners.clear();
        editForms.clear();
    }
};

// The program's registry, filled once at start by the areas' setup functions.
Registry& registry();

}  // namespace commands
