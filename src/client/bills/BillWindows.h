#pragma once
// The bill window classes of the program by class name ("TfrmPurIn"). The bill
// lists open their bills through it, and the bill opener shows a stored bill
// read-only in it. A bill window registers itself in the file that defines it:
//
//   SHOPDESK_BILL_WINDOW_CLASS(TfrmPurIn)
//   SHOPDESK_BILL_WINDOW_FACTORY(TFrmpd, [](const BillWindowRequest& r) {
//       auto* w = new TFrmpd;
//       if (!r.kind.isEmpty()) w->SetBillKind(r.kind);
//       return w;
//   })

#include <QString>
#include <functional>

class QWidget;
class TfrmComDj;

// What the opener asks of the new window.
struct BillWindowRequest {
    QString kind;           // the list's kind ("KCPD", "ckdb", "ll"); empty: the window's own default
    bool fromList = false;  // opened from its bill list (the retail window then only shows the sale)
    QWidget* parent = nullptr;
};

using BillWindowFactory = std::function<TfrmComDj*(const BillWindowRequest&)>;

// Registers (or, with an empty factory, removes) a class; returns the factory
// it replaces.
BillWindowFactory RegisterBillWindowClass(const QString& className, BillWindowFactory factory);
bool HasBillWindowClass(const QString& className);
// A new window of the class, or null when the class is not part of the program.
TfrmComDj* CreateBillWindow(const QString& className, const BillWindowRequest& request = {});

// Shows the bill loaded in the header data set of its kind on its own:
// read-only ("V"), without moving to other bills, modal; the window is freed
// when it closes. False when the class is not part of the program.
bool ShowSingleBill(const QString& className);

#define SHOPDESK_BILL_WINDOW_FACTORY(name, fn)                                           \
    namespace {                                                                          \
    const bool billWindowClass_##name = (::RegisterBillWindowClass(QStringLiteral(#name), fn), true); \
    }

#define SHOPDESK_BILL_WINDOW_CLASS(name)                                                                 \
    SHOPDESK_BILL_WINDOW_FACTORY(name, [](const BillWindowRequest& r) -> TfrmComDj* { return new name(r.parent); })
