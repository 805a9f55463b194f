/*
 * Builds a trade bill window in which Layout.vendor switches every partner reference between
 * vendors (GYS, GYSID, aGYSMC) and customers (KH, KHID, aKHMC). The constructor creates the header
 * controls and the line grid. The TfrmComDj hooks fill new headers, reload lines, turn the invoice
 * type into FPLX and line tax rates, and copy lookup names. aSaveExecute resolves the typed
 * partner and salesman to stored rows and checks the settlement method and account before the base
 * save. UpdateSettlement enables those two lookups only when an amount is paid.
 */
#include "TfrmTradeBill.h"

#include "BillKinds.h"

#include "BillHeaderFields.h"
#include "BillLines.h"
#include "BillParties.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "registers/TfrmKhXx.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>

using platform::ClientDataSet;
using platform::DataSetState;
using platform::DialogService;
using platform::Field;

namespace {

bool named(const Field* f, const char* name) {
    return f && f->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Lets only digits, '-', '.' and Backspace into an amount box.
class AmountKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // Non-key events go to the base filter; a key press for which this returns true is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys with no single character, along with Return, Enter, Tab, Backtab and Escape, pass
        // through so that navigation and confirming still work.
        if (text.size() != 1 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Tab || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backtab)
            return false;
        QChar c = text.at(0);
        if (c == QChar(0x7F)) return false;  // Delete
        NumberKeyPress(c);
        // NumberKeyPress sees the character; the key is dropped only when c is null afterwards,
        // and otherwise the box receives it.
        return c.isNull();
    }
};

QString partnerMissing(bool vendor) {
    return vendor ? QStringLiteral("请先录入供应商资料。") : QStringLiteral("请先录入客户资料。");
}

}  // namespace

TfrmTradeBill::TfrmTradeBill(const shopdesk::BillKind& kind, const Layout& layout, platform::DataSource* header,
                             platform::DataSource* lines, QWidget* parent)
    : TfrmComDj(kind, parent), m_layout(layout) {
    DBNavigator1->setDataSource(header);
    DBGrid1->setDataSource(lines);
    // The partner box edits only the name field; the ID is written by the picker or by
    // ResolvePartner, which is why saving must resolve the typed name first.
    m_partnerIdField = layout.vendor ? QStringLiteral("GYSID") : QStringLiteral("KHID");
    m_partnerNameField = layout.vendor ? QStringLiteral("aGYSMC") : QStringLiteral("aKHMC");

    BillHeaderFields h(Panel3, Panel3Layout, header);
    cbPartner =
        h.buttonEdit(layout.vendor ? "cbGys" : "cbKh",
                     layout.vendor ? QStringLiteral("供 应 商") : QStringLiteral("客户"), m_partnerNameField, 0, 0);
    cbYwy = h.buttonEdit("cbYwy", QStringLiteral("业务员"), QStringLiteral("YWY"), 0, 1);
    lcCk = h.lookup("lcCk", layout.warehouseLabel, QStringLiteral("CKID"), Data->Ck, 0, 2);
    edPh = h.edit("edPh", QStringLiteral("发票号码"), QStringLiteral("PH"), 1, 0);
    // Without invoiceType neither the invoice-type combo nor the term box is created here, so the
    // invoice-type code below tests cbFplx before using it.
    if (layout.invoiceType) {
        cbFplx = h.combo("cbFplx", QStringLiteral("发票类型"), QStringLiteral("aFPLX"), InvoiceTypes(), 1, 1);
        edTerm = h.edit(layout.vendor ? "edFkqx" : "edSkqx", layout.termLabel, layout.termField, 1, 2);
    }
    lcSfkfs = h.lookup("lcSfkfs", QStringLiteral("结算方式"), QStringLiteral("SFKFSID"), Data->Sfkfs, 2, 0);
    lcZh = h.lookup("lcZh", layout.accountLabel, QStringLiteral("ZHID"), Data->Zh, 2, 1);
    edPaid = h.edit(layout.vendor ? "edXfje" : "edXsje", layout.paidLabel, layout.paidField, 2, 2);
    edBz = h.edit("edBz", QStringLiteral("摘要"), QStringLiteral("BZ"), 3, 0, 3);
    edPaid->installEventFilter(new AmountKeys(edPaid));
    // Every change to the paid amount decides again whether the method and account can be chosen.
    connect(edPaid, &QLineEdit::textChanged, this, [this] { UpdateSettlement(); });
    connect(cbPartner, &platform::DBButtonEdit::buttonClicked, this, [this] { PickPartner(); });
    connect(cbYwy, &platform::DBButtonEdit::buttonClicked, this, [this] { PickSalesman(); });

    QVector<platform::GridColumn> columns;
    auto column = [&columns](const char* field, const char* title, bool visible = true) {
        platform::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.visible = visible;
        columns.append(c);
    };
    column("HH", "序号");
    column("aBH", "货品编号");
    column("aPM", "品名");
    column("aGG", "规格");
    column("aDW", "单位");
    column("SL", "数量");
    column("DJ", "单价");
    column("NSL", "税率");
    // The amount column is built separately because its title comes from the layout and, being
    // computed, it is read-only.
    columns.append([&] {
        platform::GridColumn c;
        c.fieldName = QStringLiteral("cJE");
        c.title = layout.amountTitle;
        c.readOnly = true;
        return c;
    }());
    // SRCNO, and DDID for vendor bills with an invoice type, are kept as hidden columns.
    column("SRCNO", "订单号", false);
    if (layout.vendor && layout.invoiceType) column("DDID", "订单序号", false);
    DBGrid1->setColumns(columns);
    ClientDataSet* mx = lines->dataSet();
    for (const platform::GridColumn& c : columns) LabelField(*mx, c.fieldName, c.title);
}

void TfrmTradeBill::FormShow() {
    // warehouses, methods and accounts added meanwhile appear
    for (ClientDataSet* list : {Data->Ck, Data->Sfkfs, Data->Zh}) {
        list->close();
        list->open();
    }
    // The lists are reopened before reloadList so that the lookups show rows added since the last
    // show.
    for (auto* lookup : {lcCk, lcSfkfs, lcZh}) lookup->reloadList();
    TfrmComDj::FormShow();
    // Runs after the base show and reads the paid amount as it then stands.
    UpdateSettlement();
}

void TfrmTradeBill::IniRecord() {
    const qint64 id = FZbDataSet->isEmpty() ? 0 : FZbDataSet->fieldByName(QStringLiteral("ID"))->asLargeInt();
    FMxDataSet->close();
    FMxDataSet->setCommandText(LinesQuery(QLatin1String(Kind().lineTable), id));
    TfrmComDj::IniRecord();
    // The paid amount of the newly shown record decides the settlement lookups again.
    UpdateSettlement();
}

void TfrmTradeBill::ZbOnNewRecord(ClientDataSet& ds) {
    TfrmComDj::ZbOnNewRecord(ds);
    const QString date = Data->cn->getServerDate();
    ds.setValue(QStringLiteral("RQ"), QDate::fromString(date, Qt::ISODate));
    ds.setValue(QStringLiteral("CKID"), DefaultCkID);
    // 0 in SFKFSID and ZHID means no method and no account, the same value aSaveExecute writes
    // when nothing is paid.
    ds.setValue(QStringLiteral("SFKFSID"), 0);
    ds.setValue(QStringLiteral("ZHID"), 0);
    ds.setValue(QStringLiteral("YWY"), QString());
    ds.setValue(QStringLiteral("CZY"), LoginUserName);
    if (m_layout.invoiceType) {
        if (Field* f = ds.findField(QStringLiteral("aFPLX"))) f->setValue(InvoiceTypes().first());
        // FPLX 1 matches the first InvoiceTypes entry, following the same index-plus-one mapping
        // that sZbDataChange uses.
        ds.setValue(QStringLiteral("FPLX"), 1);
    }
    ds.setValue(QStringLiteral("DJBH"), MakeBillNo(QLatin1String(Kind().prefix), date, QLatin1String(Kind().code)));
}

void TfrmTradeBill::sZbDataChange(Field* field) {
    TfrmComDj::sZbDataChange(field);
    if (!field || !platform::isEditing(FZbDataSet)) return;
    if (cbFplx && named(field, "aFPLX")) {
        // The chosen text is looked up in InvoiceTypes, so the second entry gives FPLX 2; text not
        // in the list leaves FPLX and the lines alone.
        const int type = InvoiceTypes().indexOf(field->asString().trimmed());
        if (type < 0) return;
        // FPLX is written only when it differs. Then, unless the header is new or has no lines,
        // every line's NSL is set to the new type's rate.
        if (FZbDataSet->fieldByName(QStringLiteral("FPLX"))->asInteger() != type + 1)
            FZbDataSet->setValue(QStringLiteral("FPLX"), type + 1);
        // every line takes the rate of the new invoice type
        if (!FNewHeader && FMxDataSet->isActive() && !FMxDataSet->isEmpty())
            SetOnEveryLine(*FMxDataSet, QStringLiteral("NSL"), InvoiceTaxRate(field->asString()));
    } else if (named(field, "CKID")) {
        // The other lookups copy their shown text into their name fields: CKID into aCKMC, ZHID
        // into aZHMC and SFKFSID into aSFKFSMC.
        if (Field* name = FZbDataSet->findField(QStringLiteral("aCKMC"))) name->setValue(lcCk->currentText());
    } else if (named(field, "ZHID")) {
        if (Field* name = FZbDataSet->findField(QStringLiteral("aZHMC"))) name->setValue(lcZh->currentText());
    } else if (named(field, "SFKFSID")) {
        if (Field* name = FZbDataSet->findField(QStringLiteral("aSFKFSMC"))) name->setValue(lcSfkfs->currentText());
    }
}

void TfrmTradeBill::sMxDataChange(Field* field) {
    TfrmComDj::sMxDataChange(field);
    const QVariantMap goods = GoodsOfTypedCode(field);
    if (!goods.isEmpty()) FillLine(goods);
}

void TfrmTradeBill::MxOnNewRecord(ClientDataSet& ds) {
    TfrmComDj::MxOnNewRecord(ds);
    // A new line starts with the tax rate of the header's current invoice type, provided the page
    // has that combo and a header row.
    if (cbFplx && FZbDataSet->isActive() && !FZbDataSet->isEmpty())
        if (Field* type = FZbDataSet->findField(QStringLiteral("aFPLX")))
            ds.setValue(QStringLiteral("NSL"), InvoiceTaxRate(type->asString()));
}

bool TfrmTradeBill::ResolvePartner() {
    // Committing a focused box first puts the text being typed into the record before it is
    // checked.
    if (cbPartner->hasFocus()) cbPartner->commit();
    const QString table = m_layout.vendor ? QStringLiteral("GYS") : QStringLiteral("KH");
    const qint64 id = FZbDataSet->value(m_partnerIdField).toLongLong();
    const QString typed = FZbDataSet->value(m_partnerNameField).toString().trimmed();
    // what the picker set, unchanged since
    if (id > 0 && !typed.isEmpty() &&
        GetSqlValue(QStringLiteral("select MC from %1 where ID = %2").arg(table).arg(id)).toString().trimmed() == typed)
        return true;
    // When the ID does not confirm the name, the typed text is matched against the code BH or the
    // name MC.
    qint64 found = 0;
    QString name;
    if (!typed.isEmpty()) {
        TempDataSet ds;
        // top 2 is enough to tell one match from several; only a single row is taken.
        ds->setCommandText(
            QStringLiteral("select top 2 ID, MC from %1 where BH = %2 or MC = %2").arg(table, QuotedStr(typed)));
        ds->open();
        if (ds->recordCount() == 1) {
            found = ds->value(QStringLiteral("ID")).toLongLong();
            name = ds->value(QStringLiteral("MC")).toString();
        }
    }
    if (found == 0 && !typed.isEmpty()) {  // unknown or ambiguous: the user chooses
        // A row chosen in the picker replaces the typed text; cancelling leaves found at 0.
        const PickedParty p = m_layout.vendor ? PickVendor(this) : PickCustomer(this);
        if (p.chosen) {
            found = p.id;
            name = p.name;
        }
    }
    // An empty box, no match or a cancelled pick all end here with a warning and false, which
    // stops the save.
    if (found == 0) {
        DialogService::inform(partnerMissing(m_layout.vendor), windowTitle(), platform::MsgIcon::Warning);
        cbPartner->setFocus();
        return false;
    }
    // Both ID and name are written: a typed code A01 belonging to one row becomes that row's ID
    // and MC, so the next check takes the fast path.
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    FZbDataSet->setValue(m_partnerIdField, found);
    FZbDataSet->setValue(m_partnerNameField, name);
    return true;
}

// The salesman is kept by name, as the picker writes it: a typed code,
// mnemonic or name of one employee becomes that employee's name; anything
// else is chosen in the picker, so that one salesman is never stored under
// two spellings.
bool TfrmTradeBill::ResolveSalesman() {
    if (cbYwy->hasFocus()) cbYwy->commit();
    const QString typed = FZbDataSet->value(QStringLiteral("YWY")).toString().trimmed();
    // A blank salesman is allowed and left as it is.
    if (typed.isEmpty()) return true;
    QString name;
    int matches = 0;
    {
        TempDataSet ds;
        // Matches the name XM, the code BH or S1; top 2 separates a single match from several.
        ds->setCommandText(
            QStringLiteral("select top 2 XM from YG where XM = %1 or BH = %1 or S1 = %1").arg(QuotedStr(typed)));
        ds->open();
        matches = ds->recordCount();
        if (matches == 1) name = ds->value(QStringLiteral("XM")).toString().trimmed();
    }
    // Text that already equals the single match's name needs no write; a code matching one
    // employee falls through and is replaced by the name.
    if (matches == 1 && name == typed) return true;
    if (matches != 1) {
        const PickedParty p = PickStaff(this);
        // Cancelling the picker blocks the save, so an unknown salesman is never stored.
        if (!p.chosen) {
            DialogService::inform(QStringLiteral("业务员“%1”不在员工资料中，请从列表中选择。").arg(typed),
                                  windowTitle(), platform::MsgIcon::Warning);
            cbYwy->setFocus();
            return false;
        }
        name = p.name;
    }
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    FZbDataSet->setValue(QStringLiteral("YWY"), name);
    return true;
}

void TfrmTradeBill::aSaveExecute() {
    // The partner is resolved first, then the salesman, then the paid amount is checked; each step
    // can warn and return, ending the save before the base runs.
    if (!ResolvePartner()) return;
    if (!ResolveSalesman()) return;
    // Commits the focused amount box so that its current text is the value checked.
    if (edPaid->hasFocus()) edPaid->commit();
    if (IsZeroText(edPaid->text())) {
        // nothing settled at once: no method and no account either
        for (const char* name : {"SFKFSID", "ZHID"}) {
            Field* f = FZbDataSet->fieldByName(QLatin1String(name));
            // A field already 0 and not null is skipped; a null or any other value is written as
            // 0, first putting the header into edit if needed.
            if (f->asFloat() == 0 && !f->isNull()) continue;
            if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
            f->setValue(0);
        }
    } else {
        // When an amount is paid, both the method and the account must be set; a zero ID shows the
        // warning and focuses that lookup.
        if (FZbDataSet->fieldByName(QStringLiteral("SFKFSID"))->asFloat() == 0) {
            DialogService::inform(QStringLiteral("结算方式不能为空！"), windowTitle(), platform::MsgIcon::Warning);
            lcSfkfs->setFocus();
            return;
        }
        if (FZbDataSet->fieldByName(QStringLiteral("ZHID"))->asFloat() == 0) {
            DialogService::inform(m_layout.accountMissing, windowTitle(), platform::MsgIcon::Warning);
            lcZh->setFocus();
            return;
        }
    }
    TfrmComDj::aSaveExecute();
}

void TfrmTradeBill::SetModify(QWidget* container, bool editable) {
    TfrmComDj::SetModify(container, editable);
    // The base changes which controls are enabled, so the settlement lookups are decided again
    // afterwards.
    UpdateSettlement();
}

void TfrmTradeBill::UpdateSettlement() {
    // Both lookups are disabled when IsZeroText accepts the amount, in view mode, or while edPaid
    // is disabled; otherwise both are enabled.
    const bool paid = !IsZeroText(edPaid->text());
    const bool open = edPaid->isEnabled() && FOpenMode != BillOpenMode::View;
    lcSfkfs->setEnabled(open && paid);
    lcZh->setEnabled(open && paid);
}

void TfrmTradeBill::PickPartner() {
    // Ignored in view mode or while the box is disabled; a cancelled pick changes nothing.
    if (FOpenMode == BillOpenMode::View || !cbPartner->isEnabled()) return;
    const PickedParty p = m_layout.vendor ? PickVendor(this) : PickCustomer(this);
    if (!p.chosen) return;
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    // The ID and name are written together, which the ID check in ResolvePartner relies on.
    FZbDataSet->setValue(m_partnerIdField, p.id);
    FZbDataSet->setValue(m_partnerNameField, p.name);
}

void TfrmTradeBill::PickSalesman() {
    // Uses the same guards as the partner picker; YWY stores the chosen employee's name, not an
    // ID.
    if (FOpenMode == BillOpenMode::View || !cbYwy->isEnabled()) return;
    const PickedParty p = PickStaff(this);
    if (!p.chosen) return;
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    FZbDataSet->setValue(QStringLiteral("YWY"), p.name);
}

bool TfrmTradeBill::PartnerEntered() {
    // Checks only that the partner name is not blank; unlike ResolvePartner, it does not match the
    // name against the table.
    if (!FZbDataSet->fieldByName(m_partnerNameField)->asString().trimmed().isEmpty()) return true;
    DialogService::inform(partnerMissing(m_layout.vendor), QStringLiteral("提醒你"), platform::MsgIcon::Information);
    cbPartner->setFocus();
    return false;
}

// Unlike the stock bills' FillLine, this always takes the unit and writes no price.
void TfrmTradeBill::FillGoodsColumns(const QVariantMap& goods) {
    ClientDataSet& d = *FMxDataSet;
    d.setValue(QStringLiteral("HPID"), goods.value(QStringLiteral("ID")));
    d.setValue(QStringLiteral("aPM"), goods.value(QStringLiteral("PM")));
    d.setValue(QStringLiteral("aGG"), goods.value(QStringLiteral("GG")));
    d.setValue(QStringLiteral("aDW"), goods.value(QStringLiteral("DW")));
}

void TfrmTradeBill::ShowCustomer() { TfrmKhXx::showCustomerOf(this, *FZbDataSet); }
