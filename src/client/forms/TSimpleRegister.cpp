/*
 * Fills in the generic register base for one small table. When FListSql is non-empty it becomes
 * the data set's command text before the base opens the data set. The editor factory creates the
 * edit form before the base loads it. Deleting first asks RefuseDeleteInUse when an in-use kind is
 * set. In select mode the current row's ID and FNameField value are handed back.
 */
#include "TSimpleRegister.h"

#include "InUseCheck.h"
#include "TfrmComEdit.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

TSimpleRegister::TSimpleRegister(QWidget* parent) : TfrmComJbzl(parent) {}

void TSimpleRegister::OpenDataSet() {
    if (FDataSet && !FListSql.isEmpty()) FDataSet->setCommandText(FListSql);
    TfrmComJbzl::OpenDataSet();
}

void TSimpleRegister::LoadEditForm(const QString& mode) {
    if (FEditorFactory) FEditForm = FEditorFactory(this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TSimpleRegister::aDelExecute() {
    if (!FInUseKind.isEmpty() && FDataSet && FDataSet->isActive() && !FDataSet->isEmpty()) {
        try {
            // A true result refuses the delete. An exception is reported and also abandons the
            // delete, so the base delete never runs after a failed check.
            if (RefuseDeleteInUse(FInUseKind, FDataSet->value(QStringLiteral("ID")).toLongLong())) return;
        } catch (...) {
            platform::reportError(std::current_exception());
            return;
        }
    }
    FGuardKind = FInUseKind;
    TfrmComJbzl::aDelExecute();
}

void TSimpleRegister::GetSearchModalValue() {
    // With no current row, FSelectID and FSelectName keep whatever they held before.
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) return;
    FSelectID = FDataSet->value(QStringLiteral("ID")).toString();
    FSelectName = FDataSet->value(FNameField).toString();
}
