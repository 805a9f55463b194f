/*
 * Gives partner registers a view filter whose items carry the list SQL's conditions. It also adds
 * a reference check before deletion, editor creation through a factory, and the ID and name handed
 * back in select mode. Subclass constructors set FListSql, FViewConditions, FRefKind and
 * FEditorFactory after this base constructor runs, so the conditions are attached in FormCreate
 * rather than here.
 */
#include "TPartnerRegister.h"

#include "ViewFilter.h"
#include "forms/TfrmComEdit.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include <QVBoxLayout>

TPartnerRegister::TPartnerRegister(QWidget* parent) : TfrmComLbzl(parent) {
    RadioGroup1 = new ViewFilter(this);
    RadioGroup1->setItems(
        {{QStringLiteral("&1.使用中"), {}}, {QStringLiteral("&2.非使用中"), {}}, {QStringLiteral("&3.全部"), {}}});
    RadioGroup1->hide();
    // The filter is placed third in the window's layout when that layout is a vertical box;
    // otherwise it is not added to any layout.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(2, RadioGroup1);
}

void TPartnerRegister::FormCreate() {
    QList<ViewFilter::Item> items{
        {QStringLiteral("&1.使用中"), {}}, {QStringLiteral("&2.非使用中"), {}}, {QStringLiteral("&3.全部"), {}}};
    // Items are paired with conditions by index: surplus items keep an empty condition and surplus
    // conditions are dropped.
    for (int i = 0; i < items.size() && i < FViewConditions.size(); ++i) items[i].condition = FViewConditions[i];
    RadioGroup1->setItems(items);
    TfrmComLbzl::FormCreate();
}

void TPartnerRegister::OpenDataSet() {
    if (!FDataSet) return;
    // The selected item's condition replaces %1, so an empty condition leaves the list unfiltered.
    FDataSet->setCommandText(FListSql.arg(RadioGroup1->condition()));
    TfrmComLbzl::OpenDataSet();
}

void TPartnerRegister::LoadEditForm(const QString& mode) {
    // Without a factory, FEditForm is left as it was when the base class loads it.
    if (FEditorFactory) FEditForm = FEditorFactory(this);
    TfrmComLbzl::LoadEditForm(mode);
}

void TPartnerRegister::aDelExecute() {
    // A row that CheckDataReferenced reports as referenced stops the deletion here; otherwise the
    // reference kind is handed on to the base deletion.
    if (!FRefKind.isEmpty() && FDataSet && FDataSet->isActive() && !FDataSet->isEmpty() &&
        CheckDataReferenced(FRefKind, FDataSet->value(QStringLiteral("ID"))))
        return;
    FGuardKind = FRefKind;
    TfrmComLbzl::aDelExecute();
}

void TPartnerRegister::GetSearchModalValue() {
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) return;
    FSelectID = FDataSet->value(QStringLiteral("ID")).toString();
    FSelectName = FDataSet->value(FNameField).toString();
}
