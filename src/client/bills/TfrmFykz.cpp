/*
 * Builds the expense bill on the shared money-bill page. The layout gives the payer-side labels,
 * the expense category title, and the bill-number prefix and counter key. The constructor binds
 * the FYKZ bill kind to the expense header and line data sources.
 */
#include "TfrmFykz.h"

#include "data/TData.h"

#include "BillKinds.h"

namespace {

TfrmMoneyBill::Layout expense() {
    TfrmMoneyBill::Layout l;
    // With income false, TfrmMoneyBill::TotalField leaves the header's JE untouched while lines
    // change, and the category picker is opened on the expense kind.
    l.income = false;
    l.methodLabel = QStringLiteral("付款方式");
    l.accountLabel = QStringLiteral("付款账户");
    l.categoryTitle = QStringLiteral("费用类别");
    l.billPrefix = QStringLiteral("KZ");
    l.counterKey = QStringLiteral("FYKZ");
    return l;
}

}  // namespace

TfrmFykz::TfrmFykz(QWidget* parent)
    : TfrmMoneyBill(shopdesk::billKind("FYKZ"), expense(), Data->sFykzzb, Data->sFykz, parent) {
    setObjectName(QStringLiteral("frmFykz"));
    setWindowTitle(QStringLiteral("费用开支"));
}
