/*
 * Edits the till's current line in place through edits bound to the lines data source, so typing
 * goes straight into the dataset's current record. OK commits the three editable boxes, checks the
 * discount's range and posts the record. Cancel drops whatever was typed. The dataset's edit state
 * is shared by the edits, accept and reject: the edits put the record into editing, and accept or
 * reject decide whether that edit is kept.
 */
#include "TFrmModify.h"
#include "TillEntry.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataControls.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

using platform::DataSetState;

TFrmModify::TFrmModify(platform::DataSource* lines, QWidget* parent) : TFrmRoot(parent), m_lines(lines) {
    setObjectName(QStringLiteral("FrmModify"));
    setWindowTitle(QStringLiteral("修改"));
    // Each edit is bound to m_lines and to one field. Read-only edits also lose focus, so Tab
    // moves only between quantity, price and discount.
    auto bound = [this](const char* name, const char* field, bool readOnly) {
        auto* e = new platform::DBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(m_lines);
        e->setDataField(QLatin1String(field));
        if (readOnly) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    EditBH = bound("EditBH", "aBH", true);
    EditPM = bound("EditPM", "aPM", true);
    EditSL = bound("EditSL", "SL", false);
    EditDJ = bound("EditDJ", "DJ", false);
    EditNSL = bound("EditNSL", "NSL", false);
    EditJE = bound("EditJE", "cJE", true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("货品编号："), EditBH);
    form->addRow(QStringLiteral("货品名称："), EditPM);
    form->addRow(QStringLiteral("数    量："), EditSL);
    form->addRow(QStringLiteral("单    价："), EditDJ);
    form->addRow(QStringLiteral("折    扣："), EditNSL);
    form->addRow(QStringLiteral("金    额："), EditJE);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOk, &QPushButton::clicked, this, &TFrmModify::accept);
    EditSL->setFocus();
}

void TFrmModify::accept() {
    // All three boxes are committed before the discount check so that NSL holds the typed value.
    // When a box refuses its text, the dialog stays open on that box.
    for (platform::DBEdit* e : {EditSL, EditDJ, EditNSL})
        if (!e->commit()) {  // the field said why
            e->setFocus();
            return;
        }
    platform::ClientDataSet* ds = m_lines->dataSet();
    // If there is no dataset or no NSL field, the range check is skipped and the post goes ahead.
    if (platform::Field* nsl = ds ? ds->findField(QStringLiteral("NSL")) : nullptr) {
        if (!till::IsDiscount(nsl->asFloat())) {
            platform::DialogService::inform(till::DiscountRange(), windowTitle(), platform::MsgIcon::Warning);
            EditNSL->selectAll();
            EditNSL->setFocus();
            return;
        }
    }
    // a refused line says why (a silent cancel: its check did)
    if (!platform::guardedCall([&] {
            // The post happens only while the record is being edited: when nothing was typed there
            // is no edit to store. If guardedCall returns false, the post threw and the dialog
            // stays open.
            if (platform::isEditing(ds)) ds->post();
        }))
        return;
    TFrmRoot::accept();
}

void TFrmModify::reject() {
    platform::ClientDataSet* ds = m_lines->dataSet();
    if (platform::isEditing(ds)) ds->cancel();  // the line as it was before the dialog
    TFrmRoot::reject();
}
