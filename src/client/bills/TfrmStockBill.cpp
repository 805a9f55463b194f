/*
 * Builds a stock bill window from a Layout. The constructor creates the header controls and the
 * line grid. The TfrmComDj hooks then fill new headers, reload the current header's lines, copy
 * chosen warehouses' names into their a…MC fields and complete a line from a typed goods code.
 * With runningTotal set, they also keep the header JE in step with line edits. Subclasses vary the
 * window only through the Layout they pass and through NewHeader, FillLine and SetBillKind.
 */
#include "TfrmStockBill.h"

#include "BillKinds.h"

#include "BillHeaderFields.h"
#include "BillLines.h"
#include "BillParties.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "session/SessionState.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QGridLayout>

using platform::ClientDataSet;
using platform::DataSetState;
using platform::Field;

namespace {

// A null field or an empty name never matches; otherwise the names are compared ignoring case.
bool named(const Field* f, const QString& name) {
    return f && !name.isEmpty() && f->fieldName().compare(name, Qt::CaseInsensitive) == 0;
}

// The name field a warehouse key shows: CKID -> aCKMC, DCCID -> aDCCMC.
QString nameFieldOf(const QString& keyField) {
    QString base = keyField;
    // Drops the trailing ID, so DRCID gives DRC and therefore aDRCMC.
    base.chop(2);
    return QStringLiteral("a") + base + QStringLiteral("MC");
}

}  // namespace

TfrmStockBill::TfrmStockBill(const shopdesk::BillKind& kind, const Layout& layout, platform::DataSource* header,
                             platform::DataSource* lines, QWidget* parent)
    : TfrmComDj(kind, parent), m_layout(layout) {
    DBNavigator1->setDataSource(header);
    DBGrid1->setDataSource(lines);

    BillHeaderFields h(Panel3, Panel3Layout, header);
    // col++ places the optional second warehouse and the person right after the first warehouse in
    // row 0, so no gap is left when either is absent.
    int col = 0;
    lcCk = h.lookup("lcCk", layout.warehouseLabel, layout.warehouseField, Data->Ck, 0, col++);
    m_lookups << lcCk;
    if (!layout.secondWarehouseField.isEmpty()) {
        lcCk2 = h.lookup("lcCk2", layout.secondWarehouseLabel, layout.secondWarehouseField, Data->Ck, 0, col++);
        m_lookups << lcCk2;
    }
    if (!layout.personLabel.isEmpty()) {
        cbJsr = h.buttonEdit("cbJsr", layout.personLabel, QStringLiteral("JSR"), 0, col++);
        connect(cbJsr, &platform::DBButtonEdit::buttonClicked, this, [this] { PickPerson(); });
    }
    edBz = h.edit("edBz", QStringLiteral("备注"), QStringLiteral("BZ"), 1, 0, 3);

    QVector<platform::GridColumn> columns;
    auto column = [&columns](const QString& field, const QString& title) {
        platform::GridColumn c;
        c.fieldName = field;
        c.title = title;
        columns.append(c);
    };
    column(QStringLiteral("HH"), QStringLiteral("序号"));
    column(QStringLiteral("aBH"), QStringLiteral("货品编号"));
    column(QStringLiteral("aPM"), QStringLiteral("品名"));
    column(QStringLiteral("aGG"), QStringLiteral("规格"));
    column(QStringLiteral("aDW"), QStringLiteral("单位"));
    if (layout.bookQuantity) column(QStringLiteral("F1"), QStringLiteral("帐面数量"));
    column(QStringLiteral("SL"), QStringLiteral("数量"));
    column(QStringLiteral("DJ"), layout.priceTitle);
    column(QStringLiteral("cJE"), QStringLiteral("金额"));
    columns.last().readOnly = true;
    // With bookQuantity the columns run HH, aBH, aPM, aGG, aDW, F1, so index 5 is F1, the book
    // quantity, which is shown but cannot be edited.
    if (layout.bookQuantity) columns[5].readOnly = true;
    DBGrid1->setColumns(columns);
    for (const platform::GridColumn& c : columns) LabelField(*lines->dataSet(), c.fieldName, c.title);
}

void TfrmStockBill::SetBillKind(const QString& kind) { FBillKind = kind; }

void TfrmStockBill::FormShow() {
    Data->Ck->close();  // warehouses added meanwhile appear
    Data->Ck->open();
    for (auto* lookup : m_lookups) lookup->reloadList();
    TfrmComDj::FormShow();
}

void TfrmStockBill::IniRecord() {
    // With no header row the lines are queried for ID 0; the detail set is closed before its
    // command text is changed.
    const qint64 id = FZbDataSet->isEmpty() ? 0 : FZbDataSet->fieldByName(QStringLiteral("ID"))->asLargeInt();
    FMxDataSet->close();
    FMxDataSet->setCommandText(LinesQuery(QLatin1String(Kind().lineTable), id));
    TfrmComDj::IniRecord();
}

void TfrmStockBill::ZbOnNewRecord(ClientDataSet& ds) {
    TfrmComDj::ZbOnNewRecord(ds);
    const QString date = Data->cn->getServerDate();
    // The date comes from the server rather than the workstation clock, parsed as an ISO date.
    ds.setValue(QStringLiteral("RQ"), QDate::fromString(date, Qt::ISODate));
    // Only the bills whose warehouse field is CKID get DefaultCkID; the transfer's DCCID starts
    // empty.
    if (m_layout.warehouseField.compare(QLatin1String("CKID"), Qt::CaseInsensitive) == 0)
        ds.setValue(QStringLiteral("CKID"), DefaultCkID);
    // With kindInCzy, CZY holds the bill's kind, for example ll, instead of the login user.
    ds.setValue(QStringLiteral("CZY"), m_layout.kindInCzy ? FBillKind : LoginUserName);
    if (m_layout.kindInBillType) ds.setValue(QStringLiteral("BillType"), FBillKind);
    NewHeader(ds);
    // A requisition with FBillKind ll gets the prefix LL; the other bills take the kind's fixed
    // prefix.
    const QString prefix = m_layout.prefixFromKind ? FBillKind.toUpper() : QLatin1String(Kind().prefix);
    ds.setValue(QStringLiteral("DJBH"), MakeBillNo(prefix, date, QLatin1String(Kind().code)));
}

void TfrmStockBill::sZbDataChange(Field* field) {
    TfrmComDj::sZbDataChange(field);
    if (!field || !platform::isEditing(FZbDataSet)) return;
    // Each lookup whose key field changed writes its shown text into the matching name field, for
    // example a new DCCID into aDCCMC; this happens only while the header is being edited.
    for (auto* lookup : m_lookups) {
        if (!named(field, lookup->dataField())) continue;
        if (Field* name = FZbDataSet->findField(nameFieldOf(lookup->dataField())))
            name->setValue(lookup->currentText());
    }
}

void TfrmStockBill::sMxDataChange(Field* field) {
    TfrmComDj::sMxDataChange(field);
    const QVariantMap goods = GoodsOfTypedCode(field);
    if (!goods.isEmpty()) FillLine(goods);
}

void TfrmStockBill::FillLine(const QVariantMap& goods) {
    ClientDataSet& d = *FMxDataSet;
    d.setValue(QStringLiteral("HPID"), goods.value(QStringLiteral("ID")));
    d.setValue(QStringLiteral("aPM"), goods.value(QStringLiteral("PM")));
    d.setValue(QStringLiteral("aGG"), goods.value(QStringLiteral("GG")));
    if (m_layout.unitFromGoods) d.setValue(QStringLiteral("aDW"), goods.value(QStringLiteral("DW")));
    // The price is read under the upper-case field name, for example JQJ for the cost price, to
    // match the goods row's upper-case keys.
    d.setValue(QStringLiteral("DJ"), goods.value(m_layout.priceField.toUpper()));
}

// The header total is the sum of the lines' quantity times price, each
// rounded to cents, moved by the difference a line change makes.
void TfrmStockBill::TotalField(char kind, Field* field) {
    if (!m_layout.runningTotal) return;
    auto product = [](const QVariant& sl, const QVariant& dj) {
        return RoundFloat(VarToFloatDef(sl) * VarToFloatDef(dj), 2);
    };
    // These are the line's products before and after the change, each rounded to cents. For
    // example, SL 2 at DJ 1.5 gives 3.00; changing SL to 4 gives 6.00, a delta of 3.00 that takes
    // a JE of 100 to 103.
    const double old = product(GetOldMxValue(QStringLiteral("SL")), GetOldMxValue(QStringLiteral("DJ")));
    const double now = product(FMxDataSet->value(QStringLiteral("SL")), FMxDataSet->value(QStringLiteral("DJ")));
    double delta = 0;
    if (kind == 'E') {
        // For kind E only SL or DJ can change the total; any other field returns at once.
        if (!named(field, QStringLiteral("SL")) && !named(field, QStringLiteral("DJ"))) return;
        delta = now - old;
        // Storing the new value as the line's old value makes the next edit count only its own
        // change; without it the same difference would be added again.
        if (field->index() < FOldMxValues.size()) FOldMxValues[field->index()] = field->value();
    } else if (kind == 'C') {
        delta = now - old;
    } else if (kind == 'D') {
        // Kind D removes the line's whole old product from the total; any other kind leaves the
        // total alone.
        delta = -old;
    } else {
        return;
    }
    // A zero delta, or a header that is closed or empty, changes nothing, so browsing never puts
    // the header into edit.
    if (delta == 0 || !FZbDataSet->isActive() || FZbDataSet->isEmpty()) return;
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    Field* je = FZbDataSet->fieldByName(QStringLiteral("JE"));
    je->setValue(RoundFloat(je->asFloat() + delta, 2));
}

void TfrmStockBill::PickPerson() {
    // Does nothing in view mode, when there is no person box or while that box is disabled; a
    // cancelled pick leaves JSR as it was.
    if (FOpenMode == BillOpenMode::View || !cbJsr || !cbJsr->isEnabled()) return;
    const PickedParty p = PickStaff(this);
    if (!p.chosen) return;
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    FZbDataSet->setValue(QStringLiteral("JSR"), p.name);
}

// With kindInCzy the CZY column holds a kind, so no operator name is reported.
QString TfrmStockBill::BillOperator() const { return m_layout.kindInCzy ? QString() : TfrmComDj::BillOperator(); }
