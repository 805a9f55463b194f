/*
 * Builds the payment or receipt page from a Layout, then keeps its header amounts and its lines in
 * step. Choosing the partner or the kind empties the lines; when the bill settles bills,
 * LoadUnpaid refills them from the partner's audited bills, returns and opening amount that still
 * owe something. Amounts move in two directions. Line entries go through sMxDataChange, then
 * sumLines, then settleAmounts, which write the header's settled amount, paid amount, discount,
 * rate and JE. A typed settlement amount goes through ApplyOldestFirst, which spreads it over the
 * lines and then calls sumLines. While this code writes fields itself, it sets m_applying so that
 * the data-change handlers return early. Save checks the amounts and the advance, and the last
 * audit level checks every line again against the stored bills.
 */
#include "TfrmSettleBill.h"

#include "BillHeaderFields.h"
#include "BillParties.h"
#include "BillStore.h"
#include "OpenBillByType.h"

#include "BillKinds.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "dataset/RowWalk.h"
#include "net/ServerConnection.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QGridLayout>
#include <QHash>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

using platform::ClientDataSet;
using platform::DialogService;
using platform::Field;

namespace {

// A null field never matches, and the name is compared without regard to case.
bool named(const Field* f, const QString& name) { return f && f->fieldName().compare(name, Qt::CaseInsensitive) == 0; }

double num(const ClientDataSet& ds, const QString& field) { return VarToFloatDef(ds.value(field)); }

// Every stored amount goes through this, so sums and differences compare at two decimals.
double cents(double v) { return RoundFloat(v, 2); }

// A yes/no field: stored as true/false, 1/0 or -1/0.
bool yes(const QVariant& v) { return !v.isNull() && v.toBool(); }

// A line settles within what it owes, in its sign.
bool within(double amount, double owed) {
    // The amount must lie between zero and the amount owed, on the owed side, with half a cent of
    // slack. For example, with 100 owed, 100.004 fits; with -50 owed, -20 fits but 5 does not.
    return owed >= 0 ? amount >= -0.005 && amount <= owed + 0.005 : amount <= 0.005 && amount >= owed - 0.005;
}

}  // namespace

TfrmSettleBill::TfrmSettleBill(const shopdesk::BillKind& kind, const Layout& layout, platform::DataSource* header,
                               platform::DataSource* lines, QWidget* parent)
    : TfrmComDj(kind, parent), m_layout(layout) {
    FProductLookup = false;
    DBNavigator1->setDataSource(header);
    DBGrid1->setDataSource(lines);

    // Each field is placed by its row and column in the header grid.
    BillHeaderFields h(Panel3, Panel3Layout, header);
    cbPartner = h.buttonEdit("cbPartner", layout.partnerLabel, layout.partnerName, 0, 0);
    cbPartner->setReadOnly(true);  // chosen in the register, so the lines follow it
    // A click runs PickPartner inside runGuarded.
    connect(cbPartner, &platform::DBButtonEdit::buttonClicked, this, [this] { runGuarded([this] { PickPartner(); }); });
    cbFklx = h.combo("cbFklx", QStringLiteral("类型"), QStringLiteral("aFKLX"), layout.types, 0, 1);
    lcSfkfs = h.lookup("lcSfkfs", QStringLiteral("结算方式"), QStringLiteral("SFKFSID"), Data->Sfkfs, 1, 0);
    // the money leaves a payment's account and comes into a receipt's
    lcZh = h.lookup("lcZh", layout.vendor ? QStringLiteral("付款账户") : QStringLiteral("收款账户"),
                    QStringLiteral("ZHID"), Data->Zh, 1, 1);
    edYfje = h.edit("edYfje", QStringLiteral("结算金额"), QStringLiteral("YFJE"), 2, 0);
    edFkje = h.edit("edFkje", layout.paidTitle, QStringLiteral("FKJE"), 2, 1);
    edZk = h.edit("edZk", QStringLiteral("折扣率%"), QStringLiteral("ZK"), 3, 0);
    edZkje = h.edit("edZkje", QStringLiteral("折扣额"), QStringLiteral("ZKJE"), 3, 1);
    // The discount fields are only ever derived by settleAmounts from YFJE and FKJE.
    edZk->setReadOnly(true);
    edZkje->setReadOnly(true);
    edPh = h.edit("edPh", QStringLiteral("票  号"), QStringLiteral("PH"), 4, 0);
    edBz = h.edit("edBz", QStringLiteral("备注"), QStringLiteral("BZ"), 4, 1);
    // the partner's advance pays the bills: no money moves from an account
    ckSyjy = h.check("ckSyjy", QStringLiteral("使用") + advanceTitle(), QStringLiteral("SYJY"), 5, 0);

    QVector<platform::GridColumn> columns;
    // Columns are read-only unless the caller says otherwise; only FKJE, the amount settled now,
    // is passed as editable.
    auto column = [&columns](const QString& field, const QString& title, bool readOnly = true) {
        platform::GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.readOnly = readOnly;
        columns.append(c);
    };
    column(QStringLiteral("SRCBillNo"), layout.lineNoTitle);
    column(QStringLiteral("SRCRQ"), QStringLiteral("发生日期"));
    column(QStringLiteral("JE"), QStringLiteral("总金额"));
    column(layout.linePaid, layout.linePaidTitle);
    column(layout.lineUnpaid, layout.lineUnpaidTitle);
    column(QStringLiteral("FKJE"), layout.lineThisTitle, false);
    DBGrid1->setColumns(columns);
    // The grid titles are also set on the line dataset's fields.
    for (const platform::GridColumn& c : columns) LabelField(*lines->dataSet(), c.fieldName, c.title);
}

int TfrmSettleBill::auditLevels() const {
    const TSystemFunctionRight* r = FunctionRight();
    // With no right, or a count of zero or less, a bill counts as audited at level 1.
    return r && r->AuditNum > 0 ? r->AuditNum : 1;
}

void TfrmSettleBill::FormShow() {
    // The method and account lists are reopened before the lookups reload from them.
    for (ClientDataSet* list : {Data->Sfkfs, Data->Zh}) {
        list->close();
        list->open();
    }
    for (auto* lookup : {lcSfkfs, lcZh}) lookup->reloadList();
    TfrmComDj::FormShow();
}

void TfrmSettleBill::IniRecord() {
    // With no header row, the id is -1 and the line query selects lines with ZBID -1.
    const qint64 id = FZbDataSet->isEmpty() ? -1 : FZbDataSet->fieldByName(QStringLiteral("ID"))->asLargeInt();
    FMxDataSet->close();
    FMxDataSet->setCommandText(QStringLiteral(" select M.* from %1 M  where M.ZBID = %2 order by M.HH")
                                   .arg(QLatin1String(Kind().lineTable))
                                   .arg(id));
    TfrmComDj::IniRecord();
}

void TfrmSettleBill::ZbOnNewRecord(ClientDataSet& ds) {
    TfrmComDj::ZbOnNewRecord(ds);
    // The server's date, parsed as ISO, is used both as the bill's date and for its number.
    const QString date = Data->cn->getServerDate();
    ds.setValue(QStringLiteral("RQ"), QDate::fromString(date, Qt::ISODate));
    ds.setValue(QStringLiteral("CZY"), LoginUserName);
    // FKLX is the position of the kind in layout.types plus one, so 1 is the kind that settles
    // bills.
    ds.setValue(QStringLiteral("FKLX"), 1);
    if (ds.findField(QStringLiteral("aFKLX"))) ds.setValue(QStringLiteral("aFKLX"), m_layout.types.value(0));
    // A rate of 100 % means no discount.
    ds.setValue(QStringLiteral("ZK"), 100);
    ds.setValue(QStringLiteral("SYJY"), false);
    ds.setValue(QStringLiteral("DJBH"), MakeBillNo(m_layout.billPrefix, date, m_layout.counterKey));
}

void TfrmSettleBill::PickPartner() {
    // In view mode the partner cannot change.
    if (FOpenMode == BillOpenMode::View) return;
    const PickedParty p = m_layout.vendor ? PickVendor(this) : PickCustomer(this);
    if (!p.chosen) return;
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    FZbDataSet->setValue(m_layout.partnerId, p.id);
    if (FZbDataSet->findField(m_layout.partnerName)) FZbDataSet->setValue(m_layout.partnerName, p.name);
    // A new partner means other bills, so the lines are rebuilt.
    LoadUnpaid();
}

void TfrmSettleBill::ShowSettledBill() {
    if (!FMxDataSet->isActive() || FMxDataSet->isEmpty()) return;
    const QString code = FMxDataSet->value(QStringLiteral("S1")).toString();
    // The opening-amount line points at the partner itself, so there is no bill to open.
    if (code == QLatin1String(shopdesk::kOpeningCode)) return;
    const shopdesk::BillKind* kind = shopdesk::billKindOfCode(code.toStdString());
    // A line whose code names no known kind opens as the layout's default bill kind.
    const shopdesk::BillKind& settled = kind ? *kind : shopdesk::billKind(m_layout.billCode.toStdString());
    const QString type = settled.typeNames.empty() ? QString() : QString::fromUtf8(settled.typeNames[0]);
    OpenBillByType(type, FMxDataSet->value(QStringLiteral("DDID")));
}

void TfrmSettleBill::LoadUnpaid() {
    ClientDataSet& d = *FMxDataSet;
    // Holding m_applying keeps the deletes and appends below out of sMxDataChange and
    // sZbDataChange.
    QScopedValueRollback<bool> applying(m_applying, true);
    // the lines on screen go: the partner or the kind changed
    if (d.state() == platform::DataSetState::Insert) d.cancel();
    // The loop stays on the first row and deletes until the dataset is empty.
    for (d.first(); !d.isEmpty();) d.deleteRecord();
    const qint64 partner = VarToIntDef(FZbDataSet->value(m_layout.partnerId));
    const bool settles = VarToIntDef(FZbDataSet->value(QStringLiteral("FKLX"))) == 1;
    // For an advance, or with no partner, the lines stay empty.
    if (partner > 0 && settles) {
        // Only bills and payments whose uFlag has reached the last audit level count.
        const QString level = QString::number(auditLevels());
        const QString lineTable = QLatin1String(Kind().lineTable);
        const QString headerTable = QLatin1String(Kind().headerTable);
        struct Owed {
            QString code, number;
            QDate date;
            qint64 id;
            double total, paid;
        };
        QVector<Owed> owed;
        // what audited payments applied to each bill so far, by kind and bill
        QHash<QString, double> paid;
        {
            TempDataSet s;
            // This sums what audited settlement lines applied, keyed as "S1|DDID", so bills and
            // returns that share an id stay apart.
            s->setCommandText(
                QStringLiteral("select M.S1, M.DDID, sum(M.FKJE) as P from %1 M, %2 Z where M.ZBID = Z.ID and "
                               "Z.uFlag >= %3 and Z.%4 = %5 group by M.S1, M.DDID")
                    .arg(lineTable, headerTable, level, m_layout.partnerId)
                    .arg(partner));
            s->open();
            for (; !s->eof(); s->next())
                paid.insert(s->value(QStringLiteral("S1")).toString() + QLatin1Char('|') +
                                QString::number(VarToIntDef(s->value(QStringLiteral("DDID")))),
                            VarToFloatDef(s->value(QStringLiteral("P"))));
            // Returns are read with the sign -1, so their totals and payments become negative.
            for (const auto& [table, code, sign] : {std::tuple{m_layout.billTable, m_layout.billCode, 1.0},
                                                    std::tuple{m_layout.returnTable, m_layout.returnCode, -1.0}}) {
                s->close();
                s->setCommandText(
                    QStringLiteral("select ID, DJBH, RQ, JE, %1 as PAIDATBILL from %2 where %3 = %4 and uFlag >= %5")
                        .arg(m_layout.paidAtBill, table, m_layout.partnerId)
                        .arg(partner)
                        .arg(level));
                s->open();
                for (; !s->eof(); s->next()) {
                    Owed o;
                    o.code = code;
                    o.id = VarToIntDef(s->value(QStringLiteral("ID")));
                    o.number = s->value(QStringLiteral("DJBH")).toString();
                    o.date = s->value(QStringLiteral("RQ")).toDate();
                    o.total = cents(sign * VarToFloatDef(s->value(QStringLiteral("JE"))));
                    // For example, a return with JE 30, nothing paid at the bill and -10 applied
                    // gives a total of -30, paid -10 and -20 unpaid.
                    o.paid = cents(sign * VarToFloatDef(s->value(QStringLiteral("PAIDATBILL"))) +
                                   paid.value(code + QLatin1Char('|') + QString::number(o.id)));
                    // Bills settled to within half a cent are left out.
                    if (std::fabs(o.total - o.paid) >= 0.005) owed.append(o);
                }
            }
        }
        // Bills are sorted by date, then by number, for the oldest-first apply.
        std::sort(owed.begin(), owed.end(), [](const Owed& a, const Owed& b) {
            return a.date != b.date ? a.date < b.date : a.number < b.number;
        });
        {
            // the amount the partner started with owes first, as a bill of its own
            Owed o;
            o.code = QLatin1String(shopdesk::kOpeningCode);
            o.id = partner;
            o.number = m_layout.openingTitle;
            // The opening amount is QCJE from the partner's register, with no sign and no date.
            o.total = cents(VarToFloatDef(GetSqlValue(
                QStringLiteral("select QCJE from %1 where ID = %2").arg(m_layout.partnerTable).arg(partner))));
            o.paid = cents(paid.value(o.code + QLatin1Char('|') + QString::number(partner)));
            // Prepended after the sort, the opening line always comes first.
            if (std::fabs(o.total - o.paid) >= 0.005) owed.prepend(o);
        }
        for (const Owed& o : owed) {
            d.append();
            d.setValue(QStringLiteral("DDID"), o.id);
            d.setValue(QStringLiteral("S1"), o.code);
            d.setValue(QStringLiteral("SRCBillNo"), o.number);
            d.setValue(QStringLiteral("SRCRQ"), o.date);
            d.setValue(QStringLiteral("JE"), o.total);
            d.setValue(m_layout.linePaid, o.paid);
            // Each line starts with nothing settled now; the clerk or ApplyOldestFirst fills it
            // in.
            d.setValue(QStringLiteral("FKJE"), 0);
            d.post();
        }
        d.first();
    }
    // This refreshes the advance balance in the checkbox text and zeroes the header sums from the
    // empty FKJE column.
    showAdvanceHeld();
    sumLines();
}

QString TfrmSettleBill::advanceTitle() const { return m_layout.types.value(1); }

double TfrmSettleBill::advanceHeld() const {
    const qint64 partner = VarToIntDef(FZbDataSet->value(m_layout.partnerId));
    // With no partner chosen the balance is 0, and no query runs.
    if (partner <= 0) return 0;
    return cents(VarToFloatDef(
        GetSqlValue(QStringLiteral("select YXJE from %1 where ID = %2").arg(m_layout.partnerTable).arg(partner))));
}

void TfrmSettleBill::showAdvanceHeld() {
    ckSyjy->setText(QStringLiteral("使用%1（余额 %2）").arg(advanceTitle(), QString::number(advanceHeld(), 'f', 2)));
}

double TfrmSettleBill::lineUnpaid() const {
    // This works on the current line: for example, JE 500 with 320 paid gives 180; for a return,
    // -30 and -10 give -20.
    return cents(num(*FMxDataSet, QStringLiteral("JE")) - num(*FMxDataSet, m_layout.linePaid));
}

// The settlement amount is what the lines apply; the amount paid follows it,
// less the discount the clerk gave while it still fits.
void TfrmSettleBill::sumLines() {
    // An advance has no lines, so its header amounts are left alone here.
    if (VarToIntDef(FZbDataSet->value(QStringLiteral("FKLX"))) != 1) return;
    double total = 0;
    {
        platform::RowWalk walk(*FMxDataSet);
        for (FMxDataSet->first(); !FMxDataSet->eof(); FMxDataSet->next())
            total += num(*FMxDataSet, QStringLiteral("FKJE"));
    }
    total = cents(total);
    // The header writes below must not re-enter sZbDataChange, or YFJE would be applied to the
    // lines again.
    QScopedValueRollback<bool> applying(m_applying, true);
    if (!platform::isEditing(FZbDataSet)) FZbDataSet->edit();
    double discount = cents(num(*FZbDataSet, QStringLiteral("ZKJE")));
    // A discount kept from before is dropped once it falls outside 0 to the new total.
    if (std::fabs(discount) >= 0.005 && !within(discount, total)) {
        DialogService::inform(QStringLiteral("折扣额 %1 超过了结算金额 %2，折扣已取消。")
                                  .arg(QString::number(discount, 'f', 2), QString::number(total, 'f', 2)),
                              windowTitle(), platform::MsgIcon::Warning);
        discount = 0;
    }
    FZbDataSet->setValue(QStringLiteral("YFJE"), total);
    // For example, lines adding up to 300 with a 20 discount give YFJE 300 and FKJE 280.
    FZbDataSet->setValue(QStringLiteral("FKJE"), cents(total - discount));
    settleAmounts();
}

// Discount and the header's amount from the settled and the paid amounts.
void TfrmSettleBill::settleAmounts() {
    const double settled = num(*FZbDataSet, QStringLiteral("YFJE"));
    const double paid = num(*FZbDataSet, QStringLiteral("FKJE"));
    FZbDataSet->setValue(QStringLiteral("ZKJE"), cents(settled - paid));
    // For example, 280 paid of 300 settled gives ZKJE 20 and ZK 93.3333; a zero settlement gives
    // 100 so as not to divide by zero.
    FZbDataSet->setValue(QStringLiteral("ZK"), settled != 0 ? RoundFloat(paid / settled * 100, 4) : 100);
    // The header's JE is the amount that actually moves.
    FZbDataSet->setValue(QStringLiteral("JE"), cents(paid));
}

void TfrmSettleBill::ApplyOldestFirst(double amount) {
    ClientDataSet& d = *FMxDataSet;
    QScopedValueRollback<bool> applying(m_applying, true);
    // A line still being edited is posted or cancelled before all the lines are rewritten.
    d.checkBrowseMode();
    // The typed amount is what is settled. The lines owing in its sign (the
    // bills, for a payment) take it oldest first; the lines owing the other
    // way (the returns) give their credit first, but only as far as the bills
    // can absorb it: the lines never add up past the amount.
    const double sign = amount < 0 ? -1 : 1;
    // The sign chooses which lines count as owing: for a negative amount, the returns take it and
    // the bills give credit.
    const double wanted = std::fabs(amount);
    double owing = 0, credit = 0;
    {
        platform::RowWalk walk(d);
        for (d.first(); !d.eof(); d.next()) {
            // Lines that owe nothing fall on the credit side, where they add zero.
            const double owed = sign * lineUnpaid();
            (owed > 0 ? owing : credit) += std::fabs(owed);
        }
    }
    // The credit used is only as much as the owing lines can absorb beyond the amount wanted. For
    // example, 100 wanted, 130 owing and 40 of credit give 30.
    double creditLeft = cents(std::clamp(owing - wanted, 0.0, credit));
    // The owing lines then take the amount wanted plus the credit used: 130 in that example, so
    // that 130 - 30 = 100.
    double left = cents(std::min(wanted, owing) + creditLeft);
    for (d.first(); !d.eof(); d.next()) {
        const double owed = sign * lineUnpaid();
        double take = 0;
        // Credit lines give up to what they owe, until the credit set aside is used up.
        if (owed < 0) {
            take = -std::min(creditLeft, -owed);
            creditLeft = cents(creditLeft + take);
        } else {
            // Owing lines take in row order, which is oldest first after the opening line.
            take = std::min(left, owed);
            left = cents(left - take);
        }
        d.edit();
        // The share is stored in the line's own sign, so a return's credit is negative.
        d.setValue(QStringLiteral("FKJE"), cents(sign * take));
        d.post();
    }
    d.first();
    // Any amount beyond what is owed goes to no line; sumLines below then lowers YFJE to the sum
    // of the lines.
    if (wanted > owing + 0.005)
        DialogService::inform(
            QStringLiteral("结算金额超过未结金额 %1，多出的部分没有分配。").arg(QString::number(owing, 'f', 2)),
            windowTitle(), platform::MsgIcon::Warning);
    sumLines();
}

void TfrmSettleBill::sZbDataChange(Field* field) {
    TfrmComDj::sZbDataChange(field);
    // Changes made by this code itself (m_applying), or while a new header is being set up, are
    // not handled again.
    if (!field || !platform::isEditing(FZbDataSet) || FNewHeader || m_applying) return;
    if (named(field, QStringLiteral("aFKLX"))) {
        // An unknown name gives 0 and is ignored, and so is the kind already set.
        const int type = m_layout.types.indexOf(field->asString().trimmed()) + 1;
        if (type <= 0 || VarToIntDef(FZbDataSet->value(QStringLiteral("FKLX"))) == type) return;
        FZbDataSet->setValue(QStringLiteral("FKLX"), type);
        // Leaving the kind that settles bills also clears the advance option; the guard stops the
        // SYJY branch from running on it.
        if (type != 1) {
            QScopedValueRollback<bool> applying(m_applying, true);
            FZbDataSet->setValue(QStringLiteral("SYJY"), false);  // an advance is money paid
        }
        // Changing the kind reloads the lines, which empties them for an advance.
        LoadUnpaid();
    } else if (named(field, QStringLiteral("SYJY"))) {
        if (yes(field->value()) && VarToIntDef(FZbDataSet->value(QStringLiteral("FKLX"))) != 1) {
            QScopedValueRollback<bool> applying(m_applying, true);
            DialogService::inform(QStringLiteral("%1本身是付出的钱，不能使用%1！").arg(advanceTitle()), windowTitle(),
                                  platform::MsgIcon::Warning);
            // The flag is set back while m_applying holds, so this branch does not run again.
            field->setValue(false);
        }
    } else if (named(field, QStringLiteral("YFJE"))) {
        if (VarToIntDef(FZbDataSet->value(QStringLiteral("FKLX"))) == 1) {
            // Settling bills, a typed settlement amount is spread over the lines.
            ApplyOldestFirst(VarToFloatDef(field->value()));
        } else {
            QScopedValueRollback<bool> applying(m_applying, true);
            // The guard keeps this FKJE write from running the FKJE branch below.
            FZbDataSet->setValue(QStringLiteral("FKJE"), field->value());  // an advance has no discount
            settleAmounts();
        }
    } else if (named(field, QStringLiteral("FKJE"))) {
        QScopedValueRollback<bool> applying(m_applying, true);
        const double settled = num(*FZbDataSet, QStringLiteral("YFJE"));
        if (VarToIntDef(FZbDataSet->value(QStringLiteral("FKLX"))) != 1) {
            // Both amounts of an advance stay equal, so its discount stays 0.
            FZbDataSet->setValue(QStringLiteral("YFJE"), field->value());  // an advance has no discount
        } else if (!within(VarToFloatDef(field->value()), settled)) {
            // the discount is 0 to 100 % of what is settled
            DialogService::inform(QStringLiteral("%1须在 0 到结算金额 %2 之间（折扣率 0 到 100%）！")
                                      .arg(m_layout.paidTitle, QString::number(settled, 'f', 2)),
                                  windowTitle(), platform::MsgIcon::Warning);
            // The paid amount goes back to settled minus the discount already stored. For example,
            // with 300 settled and ZKJE 20, typing 350 restores 280.
            field->setValue(cents(settled - num(*FZbDataSet, QStringLiteral("ZKJE"))));
        }
        // The discount and rate follow whatever paid amount is kept.
        settleAmounts();
    } else if (named(field, QStringLiteral("SFKFSID"))) {
        const qint64 method = VarToIntDef(field->value());
        showName(QStringLiteral("aSFKFSMC"), QStringLiteral("SFKFS"), method);
        if (method <= 0) return;
        // A method may name a default account; when it does, that account replaces the one shown.
        const QVariant account =
            GetSqlValue(QStringLiteral("select ZHID from SFKFS where ID = ") + QString::number(method));
        if (VarToIntDef(account) > 0) FZbDataSet->setValue(QStringLiteral("ZHID"), account);
    } else if (named(field, QStringLiteral("ZHID"))) {
        showName(QStringLiteral("aZHMC"), QStringLiteral("ZH"), VarToIntDef(field->value()));
    }
}

// The name the list shows beside a code chosen here (the list's row is this
// header row: without it the list shows the method and account blank).
void TfrmSettleBill::showName(const QString& nameField, const QString& table, qint64 id) {
    // Header layouts without the name field are skipped.
    if (!FZbDataSet->findField(nameField)) return;
    QScopedValueRollback<bool> applying(m_applying, true);
    // An id of 0 or less clears the name.
    FZbDataSet->setValue(
        nameField,
        id > 0 ? GetSqlValue(QStringLiteral("select MC from %1 where ID = %2").arg(table).arg(id)) : QVariant());
}

void TfrmSettleBill::sMxDataChange(Field* field) {
    TfrmComDj::sMxDataChange(field);
    // Only a clerk's edit of the amount settled now is checked; the rows this code writes itself
    // pass.
    if (!named(field, QStringLiteral("FKJE")) || !platform::isEditing(FMxDataSet) || m_applying) return;
    const double owed = lineUnpaid();
    // The amount is checked against the line's own unpaid amount and sign.
    if (!within(VarToFloatDef(field->value()), owed)) {
        QScopedValueRollback<bool> applying(m_applying, true);
        DialogService::inform(QStringLiteral("%1不能超过未结金额 %2！").arg(m_layout.lineThisTitle).arg(owed),
                              windowTitle(), platform::MsgIcon::Warning);
        // A rejected amount goes back to the line's value before the edit.
        field->setValue(GetOldMxValue(QStringLiteral("FKJE")));
        return;
    }
    // Posting at once lets sumLines walk every row with the new amount.
    FMxDataSet->post();
    sumLines();
}

void TfrmSettleBill::aSaveExecute() {
    // Both datasets are posted first, so the checks below read stored values.
    if (platform::isEditing(FZbDataSet)) FZbDataSet->post();
    FMxDataSet->checkBrowseMode();
    // every payment and receipt is of a partner, an advance above all
    if (VarToIntDef(FZbDataSet->value(m_layout.partnerId)) <= 0) {
        DialogService::inform(QStringLiteral("%1不能为空！").arg(m_layout.partnerLabel), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    // Paid must lie between 0 and the settled amount on its side, which is a rate from 0 to 100 %.
    if (!within(num(*FZbDataSet, QStringLiteral("FKJE")), num(*FZbDataSet, QStringLiteral("YFJE")))) {
        DialogService::inform(
            QStringLiteral("%1须在 0 到结算金额 %2 之间（折扣率 0 到 100%）！")
                .arg(m_layout.paidTitle, QString::number(num(*FZbDataSet, QStringLiteral("YFJE")), 'f', 2)),
            windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    const bool usesAdvance = yes(FZbDataSet->value(QStringLiteral("SYJY")));
    if (usesAdvance) {
        const double held = advanceHeld();
        // The stored advance, plus half a cent of slack, caps what the advance pays.
        if (num(*FZbDataSet, QStringLiteral("FKJE")) > held + 0.005) {
            DialogService::inform(
                QStringLiteral("本次使用的%1 %2 超过了%1余额 %3，不能保存！")
                    .arg(advanceTitle(), QString::number(num(*FZbDataSet, QStringLiteral("FKJE")), 'f', 2),
                         QString::number(held, 'f', 2)),
                windowTitle(), platform::MsgIcon::Warning);
            return;
        }
    }
    // Only money that moves through an account needs a method and an account.
    if (!usesAdvance && std::fabs(num(*FZbDataSet, QStringLiteral("FKJE"))) >= 0.005 &&
        (VarToIntDef(FZbDataSet->value(QStringLiteral("SFKFSID"))) <= 0 ||
         VarToIntDef(FZbDataSet->value(QStringLiteral("ZHID"))) <= 0)) {
        DialogService::inform(QStringLiteral("请选择结算方式和帐户！"), windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    // lines that settle nothing are not kept
    for (FMxDataSet->first(); !FMxDataSet->eof();) {
        if (std::fabs(num(*FMxDataSet, QStringLiteral("FKJE"))) < 0.005)
            FMxDataSet->deleteRecord();
        else
            FMxDataSet->next();
    }
    // A bill that has lines is saved the usual way.
    if (!FMxDataSet->isEmpty()) {
        TfrmComDj::aSaveExecute();
        return;
    }
    // With no lines, only an advance with an amount may be saved.
    if (VarToIntDef(FZbDataSet->value(QStringLiteral("FKLX"))) == 1 ||
        std::fabs(num(*FZbDataSet, QStringLiteral("FKJE"))) < 0.005) {
        DialogService::inform(QStringLiteral("没有输入本次结算的金额，不能保存！"), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    // an advance has no lines
    BillStore store(BillTablesOf(Kind(), FZbDataSet, FMxDataSet));
    // The header alone is given its id and sent to the server. The page then turns to modify mode
    // and reloads its lines.
    store.assignHeaderId();
    store.send();
    SetCanSave(false);
    if (FOpenMode == BillOpenMode::New) FOpenMode = BillOpenMode::Modify;
    IniRecord();
}

QString TfrmSettleBill::UnsettleableLine() {
    // Each line is checked against the stored data, at the last audit level.
    const int levels = auditLevels();
    platform::RowWalk walk(*FMxDataSet);
    // n counts every row, so the message names the line as the grid shows it.
    int n = 0;
    for (FMxDataSet->first(); !FMxDataSet->eof(); FMxDataSet->next()) {
        ++n;
        const double amount = num(*FMxDataSet, QStringLiteral("FKJE"));
        if (std::fabs(amount) < 0.005) continue;
        const QString code = FMxDataSet->value(QStringLiteral("S1")).toString();
        const qint64 bill = VarToIntDef(FMxDataSet->value(QStringLiteral("DDID")));
        const QString number = FMxDataSet->value(QStringLiteral("SRCBillNo")).toString();
        const bool isReturn = code == m_layout.returnCode;
        const double sign = isReturn ? -1 : 1;
        TempDataSet stored;
        // The opening amount has no audit flag, so the audit level is returned as its flag and the
        // line passes the flag check.
        if (code == QLatin1String(shopdesk::kOpeningCode))  // the partner's opening amount always counts
            stored->setCommandText(QStringLiteral("select QCJE as OWED, %1 as uFlag from %2 where ID = %3")
                                       .arg(levels)
                                       .arg(m_layout.partnerTable)
                                       .arg(bill));
        else
            stored->setCommandText(QStringLiteral("select JE - %1 as OWED, uFlag from %2 where ID = %3")
                                       .arg(m_layout.paidAtBill, isReturn ? m_layout.returnTable : m_layout.billTable)
                                       .arg(bill));
        stored->open();
        // With no row found, the bill is gone.
        if (stored->eof()) return QStringLiteral("第%1行的单据 %2 已被删除，不能审核！").arg(n).arg(number);
        // A bill below the last level is no longer audited.
        if (VarToIntDef(stored->value(QStringLiteral("uFlag"))) < levels)
            return QStringLiteral("第%1行的单据 %2 已不是审核的单据，不能审核！").arg(n).arg(number);
        // A return's stored amount is given the sign -1, to match the negative FKJE on its lines.
        const double total = sign * VarToFloatDef(stored->value(QStringLiteral("OWED")));
        // Only payments at the last level are summed, so this bill, one level short, is not
        // counted.
        const double before = VarToFloatDef(GetSqlValue(
            QStringLiteral(
                "select sum(M.FKJE) from %1 M, %2 Z where M.ZBID = Z.ID and Z.uFlag >= %3 and M.DDID = %4 and "
                "M.S1 = %5")
                .arg(QLatin1String(Kind().lineTable), QLatin1String(Kind().headerTable))
                .arg(levels)
                .arg(bill)
                .arg(QuotedStr(code))));
        // For example, 100 owed, 70 applied by other payments and 40 on this line gives 110, which
        // is refused, and the message reports 30 unpaid.
        if (!within(before + amount, total))
            return QStringLiteral("第%1行的单据 %2 已由其他单据结算，%3超过未结金额 %4，不能审核！")
                .arg(n)
                .arg(number, m_layout.lineThisTitle, QString::number(cents(total - before), 'f', 2));
    }
    return {};
}

void TfrmSettleBill::aAuditExecute() {
    // the last level makes the payment count: say which line cannot be settled now
    const int counter = VarToIntDef(FZbDataSet->value(QStringLiteral("uFlag")));
    // For example, with 2 levels, a bill at uFlag 1 is on its last audit, so its lines are checked
    // first.
    if (counter + 1 >= auditLevels()) {
        if (const QString why = UnsettleableLine(); !why.isEmpty()) {
            DialogService::inform(why, windowTitle(), platform::MsgIcon::Warning);
            return;
        }
    }
    TfrmComDj::aAuditExecute();
}
