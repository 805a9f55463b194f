#pragma once
// Opening a bill list from a menu item: a child window of the main window,
// one per list class; a list of two kinds (盘点单, 库存调整) shows the kind
// its item asks for, taking it over when open with the other (the kinds
// share the header data set).

#include "commands/ChildWindows.h"

#include <QString>

class QWidget;

template <class List>
void ShowBillList(QWidget* main, const QString& kind = QString()) {
    QWidget* shown = commands::ShowChildForm(main, QString::fromLatin1(List::staticMetaObject.className()), [kind] {
        auto* list = new List();
        if (!kind.isEmpty()) list->SetBillKind(kind);
        return list;
    });
    auto* list = qobject_cast<List*>(shown);
    if (!list || kind.isEmpty() || list->FBillKind == kind) return;
    list->SetBillKind(kind);
    if (list->wasShown()) list->aRefreshExecute();
}
