/*
 * Derives a bill kind's line reference from its referSource and referWindow, opens the matching
 * reference dialog for a target line set, and builds one guard statement per distinct source line.
 * ReferLines and ReferenceGuards both rely on the empty reference (window None, empty tables) for
 * kinds that copy from nothing.
 */
#include "LineReferences.h"
#include "BillSaveCall.h"
#include "TRef_CG_cgddFrm.h"
#include "TRef_PublicFrm.h"
#include "TRef_XS_xsddFrm.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include <QSet>
#include <memory>

using platform::ClientDataSet;

LineReference LineReferenceOf(const shopdesk::BillKind& kind) {
    // An empty referSource skips the lookup; a code with no kind, or a kind with window None,
    // yields the empty reference.
    const shopdesk::BillKind* source = *kind.referSource ? shopdesk::billKindOfCode(kind.referSource) : nullptr;
    if (!source || kind.referWindow == shopdesk::ReferWindow::None) return {};
    return {kind.referWindow, QLatin1String(source->headerTable), QLatin1String(source->lineTable),
            QLatin1String(kind.lineTable)};
}

LineReference LineReferenceOf(const QString& zbTable) {
    const std::string table = zbTable.trimmed().toStdString();
    const shopdesk::BillKind* kind = shopdesk::billKindOfTable(table);
    // Only a kind's header table counts; passing its line table gives the empty reference.
    return kind && shopdesk::isHeaderTable(*kind, table) ? LineReferenceOf(*kind) : LineReference();
}

bool ReferLines(QWidget* parent, const shopdesk::BillKind& kind, ClientDataSet* target) {
    const LineReference r = LineReferenceOf(kind);
    std::unique_ptr<TReferBaseFrm> window;
    switch (r.window) {
    case shopdesk::ReferWindow::PurchaseOrders: window = std::make_unique<TRef_CG_cgddFrm>(parent); break;
    case shopdesk::ReferWindow::SalesOrders: window = std::make_unique<TRef_XS_xsddFrm>(parent); break;
    case shopdesk::ReferWindow::SourceBills: window = std::make_unique<TRef_PublicFrm>(parent); break;
    // Returns before the window pointer is used; the other cases set it, and the unique_ptr frees
    // the dialog when the function returns.
    case shopdesk::ReferWindow::None: return false;
    }
    window->SetSrcZbTable(r.srcZbTable);
    window->FSrcMxTable = r.srcMxTable;
    window->FDestMxTable = r.destMxTable;
    window->FTargetDataSet = target;
    return window->exec() == QDialog::Accepted;
}

QVector<ReferenceGuard> ReferenceGuards(const shopdesk::BillKind& kind, ClientDataSet& lines) {
    QVector<ReferenceGuard> guards;
    const LineReference r = LineReferenceOf(kind);
    const QString dest = r.destMxTable;
    const QString source = r.srcMxTable;
    platform::Field* no = lines.findField(QStringLiteral("SRCNO"));
    platform::Field* seq = lines.findField(QStringLiteral("SRCSEQ"));
    // Without a source table, both source fields and an open set there is nothing to guard.
    if (source.isEmpty() || !no || !seq || !lines.isActive()) return guards;
    QSet<QString> seen;
    // The current record is put back afterwards, both on success and on a throw; only a positive
    // record number is restored.
    const int keep = lines.recNo();
    lines.disableControls();
    try {
        // every line of the bill: a line saved before is checked again with the rest
        for (lines.first(); !lines.eof(); lines.next()) {
            const QString srcNo = no->asString().trimmed();
            const int srcSeq = seq->asInteger();
            if (srcNo.isEmpty()) continue;
            const QString key = srcNo + QLatin1Char('/') + QString::number(srcSeq);
            if (seen.contains(key)) continue;
            seen.insert(key);
            // Runs after the lines are stored, inside the same transaction: two
            // bills copying the same line at once cannot both pass it. It
            // touches the source line only when the copies exceed it; a
            // negative copy (a line taken back) never makes room for others.
            const QString sql =
                QStringLiteral(
                    "update %1 set SL = SL where DJBH = %2 and HH = %3 and SL + 0.0000001 < "
                    "(select sum(iif(R.SL > 0, R.SL, 0)) from %4 R where R.SRCNO = %2 and R.SRCSEQ = %3)")
                    .arg(source, QuotedStr(srcNo))
                    .arg(srcSeq)
                    .arg(dest);
            // The source row matches when the positive copies in every destination line naming it
            // exceed SL by more than 0.0000001: SL 10 with copies 6 and 5 sums 11 and matches;
            // copies 6 and -2 sum 6 and match nothing.
            guards.append({sql, srcNo, srcSeq});
        }
    } catch (...) {
        if (keep > 0) lines.setRecNo(keep);
        lines.enableControls();
        throw;
    }
    if (keep > 0) lines.setRecNo(keep);
    lines.enableControls();
    return guards;
}

QString OverReferenceMessage(const QString& srcNo, int srcSeq) {
    // The source bill number fills the message's first placeholder and the line number the second.
    return QString::fromUtf8(shopdesk::bills::kOverReferenceMessage).arg(srcNo).arg(srcSeq);
}
