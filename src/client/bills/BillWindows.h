#pragma once
// The bill window classes of the program by class name ("TfrmPurIn"), in the
// registry's section `billWindows` (commands/Registry.h). The bill lists open
// their bills through it, and the bill opener shows a stored bill read-only
// in it. The setup function of a window's area adds it:
//
//   r.billWindows.add(u"TfrmPurIn"_s, BillWindowOf<TfrmPurIn>);
//   r.billWindows.add(u"TFrmpd"_s, [](const BillWindowRequest& r) { ... });

#include "commands/Registry.h"

#include <QString>

class QWidget;
class TfrmComDj;

// What the opener asks of the new window.
struct BillWindowRequest {
    QString kind;           // the list's kind ("KCPD", "ckdb", "ll"); empty: the window's own default
    bool fromList = false;  // opened from its bill list (the retail window then only shows the sale)
    QWidget* parent = nullptr;
};

using commands::BillWindowFactory;

// A window of class T made with the request's parent.
template <class T>
TfrmComDj* BillWindowOf(const BillWindowRequest& request) {
    return new T(request.parent);
}

bool HasBillWindowClass(const QString& className);
// A new window of the class; a class that is not registered is an error
// naming it (callers that offer a bill ask HasBillWindowClass first).
TfrmComDj* CreateBillWindow(const QString& className, const BillWindowRequest& request = {});

// Shows the bill loaded in the header data set of its kind on its own:
// read-only ("V"), without moving to other bills, modal; the window is freed
// when it closes. False when the class is not part of the program.
bool ShowSingleBill(const QString& className);
