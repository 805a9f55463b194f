#pragma once
// Opening a bill list from a menu item: modal with a kind, or as a child
// window of the main window.

#include "commands/ChildWindows.h"

#include <QString>
#include <memory>

class QWidget;

template <class List>
void ShowBillListModal(QWidget* main, const QString& kind = QString()) {
    std::unique_ptr<List> list(new List(main));
    if (!kind.isEmpty()) list->SetBillKind(kind);
    list->exec();
}
