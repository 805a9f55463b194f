/*
 * Builds the other-stock-change bill on the shared stock-bill page, with a running total. It adds
 * a change-type lookup and read-only direction and return fields. Choosing a type reads its
 * register row and fills the name, CRLX and the two text fields. Price edits on lines are gathered
 * per goods in m_returnPrices. SaveStatements turns them into updates of the saved bill's THGC
 * rows. IniRecord clears them for each record.
 */
#include "TfrmQtkcbd.h"

#include "BillKinds.h"

#include "BillHeaderFields.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"

using platform::ClientDataSet;
using platform::Field;

namespace {

TfrmStockBill::Layout otherStockChange() {
    TfrmStockBill::Layout l;
    l.warehouseLabel = QStringLiteral("变动仓库");
    l.priceField = QStringLiteral("JJ");
    l.runningTotal = true;
    return l;
}

}  // namespace

TfrmQtkcbd::TfrmQtkcbd(QWidget* parent)
    : TfrmStockBill(shopdesk::billKind("QTKCBD"), otherStockChange(), Data->sQtkcbdzb, Data->sQtkcbd, parent) {
    setObjectName(QStringLiteral("frmQtkcbd"));
    setWindowTitle(QStringLiteral("其它库存变动"));
    BillHeaderFields h(Panel3, Panel3Layout, Data->sQtkcbdzb);
    lcLx = h.lookup("lcLx", QStringLiteral("库存变动类型"), QStringLiteral("QTKCBDLXID"), Data->Qtkcbdlx, 0, 1);
    edXgxx = h.edit("edXgxx", QStringLiteral("相关信息"), QStringLiteral("XGXX"), 0, 2);
    edCrlx = h.edit("edCrlx", QStringLiteral("出入库类型"), QStringLiteral("aCRLX"), 2, 0);
    edTh = h.edit("edTh", QStringLiteral("是否需要退还"), QStringLiteral("aTH"), 2, 1);
    // Both fields show text derived from the chosen type, so the clerk cannot type into them.
    edCrlx->setReadOnly(true);
    edTh->setReadOnly(true);
    // The type lookup joins the page's other lookups held in m_lookups.
    m_lookups << lcLx;
}

void TfrmQtkcbd::FormShow() {
    // The change-type register is reopened before the base FormShow, so types added meanwhile can
    // be chosen.
    Data->Qtkcbdlx->close();
    Data->Qtkcbdlx->open();
    TfrmStockBill::FormShow();
}

void TfrmQtkcbd::IniRecord() {
    // Cleared before the next record loads, so prices edited on one bill are never written for
    // another.
    m_returnPrices.clear();
    TfrmStockBill::IniRecord();
}

void TfrmQtkcbd::sZbDataChange(Field* field) {
    TfrmStockBill::sZbDataChange(field);
    // Reacts only while the header is being edited or inserted.
    if (!field || FZbDataSet->state() == platform::DataSetState::Browse) return;
    if (field->fieldName().compare(QLatin1String("QTKCBDLXID"), Qt::CaseInsensitive) != 0) return;
    QString name;
    bool stockIn = false;
    bool toReturn = false;
    {
        TempDataSet type;
        type->setCommandText(QStringLiteral("select MC, RKL, THBZ from QTKCBDLX where ID = ") +
                             QString::number(field->asLargeInt()));
        type->open();
        // An unknown type id leaves the name empty, the direction outward and the return flag off.
        if (!type->isEmpty()) {
            name = type->value(QStringLiteral("MC")).toString();
            stockIn = type->fieldByName(QStringLiteral("RKL"))->asBoolean();
            toReturn = type->fieldByName(QStringLiteral("THBZ"))->asBoolean();
        }
    }
    if (Field* f = FZbDataSet->findField(QStringLiteral("aQTKCBDLXMC"))) f->setValue(name);
    // CRLX is 2 for a stock-in type and 1 for a stock-out type.
    FZbDataSet->setValue(QStringLiteral("CRLX"), stockIn ? 2 : 1);
    if (Field* f = FZbDataSet->findField(QStringLiteral("aCRLX")))
        f->setValue(stockIn ? QStringLiteral("入库类(增加库存)") : QStringLiteral("出库类(减少库存)"));
    if (Field* f = FZbDataSet->findField(QStringLiteral("aTH")))
        f->setValue(toReturn ? QStringLiteral("需要") : QStringLiteral("不需要"));
}

// A new price of a line is carried to the bill's return records with the save.
void TfrmQtkcbd::sMxDataChange(Field* field) {
    TfrmStockBill::sMxDataChange(field);
    // Only the price column DJ is tracked.
    if (!field || field->fieldName().compare(QLatin1String("DJ"), Qt::CaseInsensitive) != 0) return;
    if (FMxDataSet->state() == platform::DataSetState::Browse) return;
    const qint64 goods = FMxDataSet->fieldByName(QStringLiteral("HPID"))->asLargeInt();
    // Lines without goods (HPID 0 or less) are skipped. When two lines hold the same goods, the
    // later price replaces the earlier one.
    if (goods > 0) m_returnPrices.insert(goods, field->asFloat());
}

QStringList TfrmQtkcbd::SaveStatements() {
    QStringList out;
    // The stored ID is read, not the edited one, so a header that has not been saved yet gives 0.
    const qint64 id = FZbDataSet->fieldByName(QStringLiteral("ID"))->oldValue().toLongLong();
    if (id <= 0) return out;  // a new bill has no return records yet
    // One update per goods. Example: goods 7 at 12.5 on bill 30 gives update THGC set DJ = 12.5
    // where ZBID = 30 and HPID = 7.
    for (auto it = m_returnPrices.cbegin(); it != m_returnPrices.cend(); ++it)
        out << QStringLiteral("update THGC set DJ = %1 where ZBID = %2 and HPID = %3")
                   .arg(QString::number(it.value(), 'g', 15))
                   .arg(id)
                   .arg(it.key());
    return out;
}
