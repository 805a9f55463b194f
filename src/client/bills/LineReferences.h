#pragma once
// Which bills copy lines from which (a purchase receipt from purchase orders,
// a return from the receipt or sale it reverses, a material return from a
// requisition: the kind's row, BillKinds.h), the reference window each bill
// opens, and the guards that keep the copied quantities within the source
// lines when a bill is saved.

#include "BillKinds.h"

#include <QString>
#include <QVector>

class QWidget;

namespace platform {
class ClientDataSet;
}

struct LineReference {
    shopdesk::ReferWindow window = shopdesk::ReferWindow::None;
    QString srcZbTable;   // "CGDDZB"
    QString srcMxTable;   // "CGDD"
    QString destMxTable;  // "CGSH"
};

// The reference of a bill kind; no window when the kind copies from nothing.
LineReference LineReferenceOf(const shopdesk::BillKind& kind);
// The same by the kind's header table ("CGSHZB").
LineReference LineReferenceOf(const QString& zbTable);

// Opens the kind's reference window for the bill being entered and copies the
// lines ticked there into `target`. False when the kind copies from nothing or
// the user cancelled.
bool ReferLines(QWidget* parent, const shopdesk::BillKind& kind, platform::ClientDataSet* target);

// One check of a save: the source line still covers every quantity copied
// from it, the lines being saved included.
struct ReferenceGuard {
    QString sql;     // a statement that changes no row while the line is covered
    QString srcNo;   // the source bill
    int srcSeq = 0;  // its line
};

// The guards for every line of `lines` (lines of `kind` carrying
// SRCNO/SRCSEQ); none for a kind that copies from nothing.
QVector<ReferenceGuard> ReferenceGuards(const shopdesk::BillKind& kind, platform::ClientDataSet& lines);

// "引用数量超过了源单据 CD2025030001 第2行的数量，不能保存！"
QString OverReferenceMessage(const QString& srcNo, int srcSeq);
