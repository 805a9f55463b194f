/*
 * Holds the money-bill page that the expense and other-income bills share; their Layout is the
 * only thing that tells the two apart. The constructor places the header editors and the line
 * grid. ZbOnNewRecord fills a new header. sZbDataChange keeps the header's name fields, default
 * account and handler in step with what the clerk enters. sMxDataChange and PickCategory resolve a
 * line's category code into SRZCLBID and aMC. For income bills, TotalField moves the header amount
 * by each line change. m_picking is read as a guard but never set by the code here.
 */
#include "TfrmMoneyBill.h"

#include "BillHeaderFields.h"
#include "BillParties.h"

#include "BillKinds.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "registers/TfrmSrzclbHelp.h"
#include "session/SessionState.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QGridLayout>
#include <QLineEdit>
#include <memory>

using platform::ClientDataSet;
using platform::Field;

namespace {

// Matches a field's name without regard to case; a null field never matches.
bool named(const Field* f, const char* name) {
    return f && f->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

TfrmMoneyBill::TfrmMoneyBill(const shopdesk::BillKind& kind, const Layout& layout, platform::DataSource* header,
                             platform::DataSource* lines, QWidget* parent)
    : TfrmComDj(kind, parent), m_layout(layout) {
    // Without this, the base page would take a code typed into a line as a goods code.
    FProductLookup = false;  // a line's code is a category's, not a goods item's
    DBNavigator1->setDataSource(header);
    DBGrid1->setDataSource(lines);

    // The two numbers after the field name are the row and column on the header panel.
    BillHeaderFields h(Panel3, Panel3Layout, header);
    cbJsr = h.buttonEdit("cbJsr", QStringLiteral("经办人"), QStringLiteral("JSR"), 0, 0);
    // The button beside the handler field opens the staff picker through runGuarded.
    connect(cbJsr, &platform::DBButtonEdit::buttonClicked, this, [this] { runGuarded([this] { PickPerson(); }); });
    edPh = h.edit("edPh", QStringLiteral("票  号"), QStringLiteral("PH"), 0, 1);
    lcSfkfs = h.lookup("lcSfkfs", layout.methodLabel, QStringLiteral("SFKFSID"), Data->Sfkfs, 1, 0);
    lcZh = h.lookup("lcZh", layout.accountLabel, QStringLiteral("ZHID"), Data->Zh, 1, 1);
    edBz = h.edit("edBz", QStringLiteral("备注"), QStringLiteral("BZ"), 2, 0, 3);

    QVector<platform::GridColumn> columns;
    auto column = [&columns](const QString& field, const QString& title, bool readOnly = false) {
        platform::GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.readOnly = readOnly;
        columns.append(c);
    };
    column(QStringLiteral("aBH"), QStringLiteral("编号"));
    // Read-only because sMxDataChange fills the category name from the code in aBH.
    column(QStringLiteral("aMC"), layout.categoryTitle, true);
    column(QStringLiteral("ZY"), QStringLiteral("摘要"));
    column(QStringLiteral("JE"), QStringLiteral("金额"));
    DBGrid1->setColumns(columns);
    // Gives each line field the same caption as its grid column.
    for (const platform::GridColumn& c : columns) LabelField(*lines->dataSet(), c.fieldName, c.title);
}

void TfrmMoneyBill::FormShow() {
    // methods and accounts added meanwhile appear
    for (ClientDataSet* list : {Data->Sfkfs, Data->Zh}) {
        list->close();
        list->open();
    }
    // The lookup combos are reloaded after their lists reopen, so they show the fresh rows.
    for (auto* lookup : {lcSfkfs, lcZh}) lookup->reloadList();
    TfrmComDj::FormShow();
}

void TfrmMoneyBill::IniRecord() {
    // With no header row the id is -1, so the query asks for lines whose ZBID is -1.
    const qint64 id = FZbDataSet->isEmpty() ? -1 : FZbDataSet->fieldByName(QStringLiteral("ID"))->asLargeInt();
    // The line dataset is closed before its command text changes; TfrmComDj::IniRecord runs
    // afterwards with the new query in place.
    FMxDataSet->close();
    FMxDataSet->setCommandText(QStringLiteral("select M.*, L.BH as aBH, L.MC as aMC from %1 M, SRZCLB L, M left join "
                                              "L on M.SRZCLBID=L.ID where ZBID = %2 order by M.HH")
                                   .arg(QLatin1String(Kind().lineTable))
                                   .arg(id));
    TfrmComDj::IniRecord();
}

void TfrmMoneyBill::ZbOnNewRecord(ClientDataSet& ds) {
    // Base defaults come first; the fields below then overwrite the date, operator, amount and
    // bill number.
    TfrmComDj::ZbOnNewRecord(ds);
    // The date comes from the server, not the local clock. The same string serves as the RQ value
    // and as input to the bill number.
    const QString date = Data->cn->getServerDate();
    ds.setValue(QStringLiteral("RQ"), QDate::fromString(date, Qt::ISODate));
    ds.setValue(QStringLiteral("CZY"), LoginUserName);
    ds.setValue(QStringLiteral("JE"), 0);
    // For the expense bill this is MakeBillNo("KZ", server date, "FYKZ"); for the income bill it
    // is "SR" with "QTSR".
    ds.setValue(QStringLiteral("DJBH"), MakeBillNo(m_layout.billPrefix, date, m_layout.counterKey));
}

void TfrmMoneyBill::sZbDataChange(Field* field) {
    TfrmComDj::sZbDataChange(field);
    // Nothing happens outside editing, or while FNewHeader is set.
    if (!field || !platform::isEditing(FZbDataSet) || FNewHeader) return;
    if (named(field, "SFKFSID")) {
        if (Field* name = FZbDataSet->findField(QStringLiteral("aSFKFSMC"))) name->setValue(lcSfkfs->currentText());
        // the method's default account; the clerk may choose another afterwards
        const qint64 method = VarToIntDef(field->value());
        if (method > 0) {
            const QVariant account =
                GetSqlValue(QStringLiteral("select ZHID from SFKFS where ID = ") + QString::number(method));
            // An account id of 0 or less leaves the ZHID chosen so far unchanged.
            if (VarToIntDef(account) > 0) FZbDataSet->setValue(QStringLiteral("ZHID"), account);
        }
    } else if (named(field, "ZHID")) {
        if (Field* name = FZbDataSet->findField(QStringLiteral("aZHMC"))) name->setValue(lcZh->currentText());
    } else if (named(field, "JSR")) {
        // an employee's code typed in becomes the employee's name; other text stays
        const QString typed = field->asString().trimmed();
        // A cleared handler is left empty and no lookup is made.
        if (typed.isEmpty()) return;
        const QString name = GetSqlValue(QStringLiteral("select XM from YG where BH = ") + QuotedStr(typed)).toString();
        // The field is written only when a name is found and differs from the current text. If the
        // lookup returns the text already in the field, nothing is written again.
        if (!name.isEmpty() && name != field->asString()) field->setValue(name);
    }
}

void TfrmMoneyBill::sMxDataChange(Field* field) {
    TfrmComDj::sMxDataChange(field);
    // Only an edited aBH cell is handled, and not while m_picking is set.
    if (!named(field, "aBH") || !platform::isEditing(FMxDataSet) || m_picking) return;
    const QString code = field->asString().trimmed();
    if (code.isEmpty()) return;
    // any category by its code (the picker offers the bill's kind only)
    bool known = false;
    QVariant id, name;
    {
        // The temporary dataset is scoped so that it is gone before the picker can open below.
        TempDataSet found;
        found->setCommandText(QStringLiteral("select ID, MC from SRZCLB where BH = ") + QuotedStr(code));
        found->open();
        known = !found->isEmpty();
        if (known) {
            id = found->value(QStringLiteral("ID"));
            name = found->value(QStringLiteral("MC"));
        }
    }
    if (!known) {
        // An unknown code opens the picker, starting from the text typed, instead of leaving the
        // line without a category.
        PickCategory();
        return;
    }
    FMxDataSet->setValue(QStringLiteral("SRZCLBID"), id);
    FMxDataSet->setValue(QStringLiteral("aMC"), name);
}

void TfrmMoneyBill::DBGrid1EditButtonClick(int column) {
    // A column index outside the grid is ignored.
    if (column < 0 || column >= DBGrid1->gridColumnCount()) return;
    if (DBGrid1->column(column).fieldName.compare(QLatin1String("aBH"), Qt::CaseInsensitive) != 0) return;
    // Nothing opens in view mode or on a read-only grid.
    if (FOpenMode == BillOpenMode::View || DBGrid1->isReadOnly()) return;
    PickCategory();
}

void TfrmMoneyBill::PickCategory() {
    if (m_picking) return;
    Field* code = FMxDataSet->findField(QStringLiteral("aBH"));
    if (!code) return;
    // The picker is owned here and destroyed when this method returns.
    auto picker = std::make_unique<TfrmSrzclbHelp>(this);
    picker->SetKind(m_layout.income ? TfrmSrzclbHelp::Kind::Income : TfrmSrzclbHelp::Kind::Expense);
    picker->Edit1->setText(code->asString().trimmed());
    picker->exec();
    const QString chosen = picker->FSelectBH;
    // An empty selection, for example a closed picker, leaves the line as it was.
    if (chosen.isEmpty()) return;
    // The line is put into edit mode before the code is written.
    if (!platform::isEditing(FMxDataSet)) FMxDataSet->edit();
    if (code->asString() == chosen) {
        // the same text again: the change that completes the line does not come by itself
        sMxDataChange(code);
        return;
    }
    // Writing the new code lets sMxDataChange look it up and set SRZCLBID and aMC.
    code->setValue(chosen);
}

// The income bill's total moves with every change of a line's amount.
void TfrmMoneyBill::TotalField(char kind, Field* field) {
    // Expense bills return at once, so their header JE is not touched here.
    if (!m_layout.income) return;
    // Both amounts are rounded to 2 decimals before the difference is taken, so float residue
    // cannot make a nonzero delta.
    const double old = RoundFloat(VarToFloatDef(GetOldMxValue(QStringLiteral("JE"))), 2);
    const double now = RoundFloat(VarToFloatDef(FMxDataSet->value(QStringLiteral("JE"))), 2);
    double delta = 0;
    if (kind == 'E') {
        if (!named(field, "JE")) return;
        delta = now - old;
        // The new amount becomes the line's stored old value. Example: an amount edited from 100
        // to 120 adds 20 to a header JE of 500, giving 520, and a later edit to 130 adds only 10.
        if (field->index() < FOldMxValues.size()) FOldMxValues[field->index()] = field->value();
    } else if (kind == 'C') {
        delta = now - old;
    } else if (kind == 'D') {
        // The line's old amount is taken off: a line of 80 lowers the header by 80.
        delta = -old;
    } else {
        return;
    }
    // A zero change, or a header that is closed or empty, leaves the header unedited.
    if (delta == 0 || !FZbDataSet->isActive() || FZbDataSet->isEmpty()) return;
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    Field* je = FZbDataSet->fieldByName(QStringLiteral("JE"));
    // The sum is rounded to 2 decimals again, so that small errors do not build up over many
    // edits.
    je->setValue(RoundFloat(je->asFloat() + delta, 2));
}

void TfrmMoneyBill::PickPerson() {
    // Nothing opens in view mode or while the handler editor is disabled.
    if (FOpenMode == BillOpenMode::View || !cbJsr->isEnabled()) return;
    const PickedParty p = PickStaff(this);
    if (!p.chosen) return;
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    // The picked employee's name is stored, not a code, matching what sZbDataChange makes of a
    // typed code.
    FZbDataSet->setValue(QStringLiteral("JSR"), p.name);
}
