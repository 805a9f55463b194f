#pragma once
// Acts on a window when it is shown: a test names a window class (or object
// name) and gives what to do with it, and the hook runs that inside the
// window's own modal loop, so a whole road can be driven without a person.

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

class ModalWindowHook : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalWindowHook(QObject* parent = nullptr);
    ~ModalWindowHook() override;

    // `name` matches the window's class name (any class in its inheritance
    // chain) or its objectName. With `once` the action runs for the first
    // matching window only.
    void on(const QString& name, Action action, bool once = true);
    // How many times actions ran.
    int fired() const { return m_fired; }
    // The last window an action ran on (null once it is gone).
    QWidget* lastWindow() const { return m_last; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Rule {
        QString name;
        Action action;
        bool once = true;
        bool done = false;
    };
    static bool matches(QWidget* w, const QString& name);
    std::vector<Rule> m_rules;
    int m_fired = 0;
    QPointer<QWidget> m_last;
};

}  // namespace platform
