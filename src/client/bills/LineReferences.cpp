#include "LineReferences.h"
#include "TRef_CG_cgddFrm.h"
#include "TRef_PublicFrm.h"
#include "TRef_XS_xsddFrm.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include <QSet>
#include <memory>

using platform::ClientDataSet;

namespace {

const LineReference kReferences[] = {
    {QStringLiteral("TRef_CG_cgddFrm"), QStringLiteral("CGDDZB"), QStringLiteral("CGDD"), QStringLiteral("CGSH")},
    {QStringLiteral("TRef_PublicFrm"), QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("CGTH")},
    {QStringLiteral("TRef_XS_xsddFrm"), QStringLiteral("XSDDZB"), QStringLiteral("XSDD"), QStringLiteral("XSKD")},
    {QStringLiteral("TRef_PublicFrm"), QStringLiteral("XSKDZB"), QStringLiteral("XSKD"), QStringLiteral("XSTH")},
    {QStringLiteral("TRef_PublicFrm"), QStringLiteral("LLZB"), QStringLiteral("LL"), QStringLiteral("TL")},
};

}  // namespace

LineReference LineReferenceOf(const QString& zbTable) {
    QString dest = zbTable.toUpper();
    if (dest.endsWith(QLatin1String("ZB"))) dest.chop(2);
    for (const LineReference& r : kReferences)
        if (r.destMxTable == dest) return r;
    return {};
}

bool ReferLines(QWidget* parent, const QString& zbTable, ClientDataSet* target) {
    const LineReference r = LineReferenceOf(zbTable);
    std::unique_ptr<TReferBaseFrm> window;
    if (r.window == QLatin1String("TRef_CG_cgddFrm")) window = std::make_unique<TRef_CG_cgddFrm>(parent);
    else if (r.window == QLatin1String("TRef_XS_xsddFrm")) window = std::make_unique<TRef_XS_xsddFrm>(parent);
    else if (!r.window.isEmpty()) window = std::make_unique<TRef_PublicFrm>(parent);
    if (!window) return false;
    window->SetSrcZbTable(r.srcZbTable);
    window->FSrcMxTable = r.srcMxTable;
    window->FDestMxTable = r.destMxTable;
    window->FTargetDataSet = target;
    return window->exec() == QDialog::Accepted;
}

QVector<ReferenceGuard> ReferenceGuards(const QString& mxTable, ClientDataSet& lines) {
    QVector<ReferenceGuard> guards;
    const QString dest = mxTable.toUpper();
    QString source;
    for (const LineReference& r : kReferences)
        if (r.destMxTable == dest) source = r.srcMxTable;
    platform::Field* no = lines.findField(QStringLiteral("SRCNO"));
    platform::Field* seq = lines.findField(QStringLiteral("SRCSEQ"));
    if (source.isEmpty() || !no || !seq || !lines.isActive()) return guards;
    QSet<QString> seen;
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
                QStringLiteral("update %1 set SL = SL where DJBH = %2 and HH = %3 and SL + 0.0000001 < "
                               "(select sum(iif(R.SL > 0, R.SL, 0)) from %4 R where R.SRCNO = %2 and R.SRCSEQ = %3)")
                    .arg(source, QuotedStr(srcNo))
                    .arg(srcSeq)
                    .arg(dest);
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
    return QStringLiteral("引用数量超过了源单据 %1 第%2行的数量，不能保存！").arg(srcNo).arg(srcSeq);
}
