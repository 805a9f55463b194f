#pragma once
// Runs every typed character of a control through a filter before the control
// sees it: the filter may change the character or drop it (set it to null).
// With a numeric filter an edit takes only digits, '-', '.' and Backspace.

#include <QObject>
#include <functional>

class QWidget;

namespace platform {

// (No Q_OBJECT: it has no signals or slots of its own.)
class CharKeyFilter : public QObject {
public:
    using Filter = std::function<void(QChar&)>;
    // Installs itself on `target` and is owned by it.
    CharKeyFilter(QWidget* target, Filter filter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Filter m_filter;
};

}  // namespace platform
