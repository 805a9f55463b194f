/*
 * Configures the material return with a return warehouse and person, the cost price JQJ and a
 * running total; its kind and prefix come from the TL bill kind. The header hook replaces an
 * employee code typed into JSR with that employee's name.
 */
#include "TfrmStockTl.h"

#include "BillKinds.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"

namespace {

TfrmStockBill::Layout materialReturn() {
    TfrmStockBill::Layout l;
    l.warehouseLabel = QStringLiteral("退料仓");
    l.personLabel = QStringLiteral("退料人");
    l.priceField = QStringLiteral("JQJ");
    l.runningTotal = true;
    return l;
}

}  // namespace

TfrmStockTl::TfrmStockTl(QWidget* parent)
    : TfrmStockBill(shopdesk::billKind("TL"), materialReturn(), Data->sTlzb, Data->sTl, parent) {
    setObjectName(QStringLiteral("frmStockTl"));
    setWindowTitle(QStringLiteral("退料单"));
}

void TfrmStockTl::sZbDataChange(platform::Field* field) {
    TfrmStockBill::sZbDataChange(field);
    // Only a JSR change in an edited header with non-blank text is handled.
    if (!field || field->fieldName().compare(QLatin1String("JSR"), Qt::CaseInsensitive) != 0) return;
    if (FZbDataSet->state() == platform::DataSetState::Browse) return;
    const QString typed = field->asString().trimmed();
    if (typed.isEmpty()) return;
    // The text is looked up as employee code BH; when no row matches, a directly typed name is
    // left as it is.
    if (!SqlHasRecord(QStringLiteral("select XM from YG where BH = ") + QuotedStr(typed))) return;
    const QString name = GetSqlValue(QStringLiteral("select XM from YG where BH = ") + QuotedStr(typed)).toString();
    // The found name is written only when it differs from the current text.
    if (!name.isEmpty() && name != field->asString()) field->setValue(name);
}
