#pragma once
// Which bills copy lines from which (a purchase receipt from purchase orders,
// a return from the receipt or sale it reverses, a material return from a
// requisition), the reference window each bill opens, and the guards that keep
// the copied quantities within the source lines when a bill is saved.

#include <QString>
#include <QVector>

class QWidget;

namespace platform {
class ClientDataSet;
}

struct LineReference {
    QString window;       // "TRef_CG_cgddFrm", "TRef_XS_xsddFrm" or "TRef_PublicFrm"
    QString srcZbTable;   // "CGDDZB"
    QString srcMxTable;   // "CGDD"
    QString destMxTable;  // "CGSH"
};

// The reference of a bill kind by its header table ("CGSHZB"); empty window
// when the kind copies from nothing.
LineReference LineReferenceOf(const QString& zbTable);

// Opens the kind's reference window for the bill being entered and copies the
// lines ticked there into `target`. False when the kind copies from nothing or
// the user cancelled.
bool ReferLines(QWidget* parent, const QString& zbTable, platform::ClientDataSet* target);

// One check of a save: the source line still covers every quantity copied
// from it, the lines being saved included.
struct ReferenceGuard {
    QString sql;    // a statement that changes no row while the line is covered
    QString srcNo;  // the source bill
    int srcSeq = 0; // its line
};

// The guards for every line of `lines` (a line table whose
// lines carry SRCNO/SRCSEQ); none for a table that copies from nothing.
QVector<ReferenceGuard> ReferenceGuards(const QString& mxTable, platform::ClientDataSet& lines);

// "引用数量超过了源单据 CD2025030001 第2行的数量，不能保存！"
QString OverReferenceMessage(const QString& srcNo, int srcSeq);
