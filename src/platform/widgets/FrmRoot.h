#pragma once
// The small dialog base: Enter moves to the next control (Shift+Enter to the
// previous one), except in a data grid, where it moves to the next cell; Esc
// cancels.

#include <QDialog>

namespace platform {

class EnterAsTab;

class TFrmRoot : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRoot(QWidget* parent = nullptr);
    EnterAsTab* enterAsTab() const { return m_enter; }

private:
    EnterAsTab* m_enter;
};

}  // namespace platform
