#include "TfrmComDczb.h"

#include "BillKinds.h"
#include "BillRefusal.h"
#include "BillStore.h"
#include "BillWindows.h"
#include "TfrmComDj.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <memory>

using platform::ClientDataSet;
using platform::DialogService;

namespace {
const QList<QKeySequence> kEnter{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
}  // namespace

TfrmComDczb::TfrmComDczb(QWidget* parent) : TfrmComDcrq(parent) {
    setObjectName(QStringLiteral("frmComDczb"));
    FOpenMaximized = true;
    aView = makeAction("aView", QStringLiteral("查看(&V)"), QKeySequence(), true);
    aView->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    PopupMenu1->insertAction(aModify, aView);
    connect(aView, &QAction::triggered, this, [this] { aViewExecute(); });
}

void TfrmComDczb::SetBillKind(const QString& kind) {
    FBillKind = kind;
    const auto caption = FKindCaptions.constFind(kind);
    if (caption != FKindCaptions.constEnd()) setWindowTitle(*caption);
}

void TfrmComDczb::addListColumns(std::initializer_list<Column> columns) {
    for (const Column& c : columns) {
        platform::GridColumn g;
        g.fieldName = QLatin1String(c.field);
        g.title = QString::fromUtf8(c.title);
        g.visible = c.visible;
        g.readOnly = true;
        DBGrid1->addColumn(g);
    }
}

void TfrmComDczb::FormCreate() {
    TfrmComDcrq::FormCreate();
    // this layer has no footer and no banner; the next one adds them
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i) {
        platform::GridColumn c = DBGrid1->column(i);
        if (c.footer == platform::FooterKind::None) continue;
        c.footer = platform::FooterKind::None;
        c.footerText.clear();
        DBGrid1->updateColumn(i, c);
    }
    Panel1->hide();
    if (!ClientArea.isEmpty())
        resize(ClientArea.width() - ClientArea.width() / 8, ClientArea.height() - ClientArea.height() / 8);
}

QString TfrmComDczb::ListSql() const {
    QString kind = strKindField.isEmpty() || FBillKind.isEmpty()
                       ? QString()
                       : strKindField + QStringLiteral(" = ") + QuotedStr(FBillKind);
    if (!strScopeWhere.isEmpty())
        kind = kind.isEmpty() ? strScopeWhere : kind + QStringLiteral(" and ") + strScopeWhere;
    // In date order, and within a day in bill-number order: a header's ID is
    // the digits of its number (prefix month, then the month's sequence), so
    // it orders one month's numbers, a fifth digit of the sequence included,
    // but a month's ten-thousandth bill would come after the next month's.
    return strListSql + WhereText(kind) + QStringLiteral(" order by Z.RQ, Z.ID");
}

void TfrmComDczb::OpenDataSet() {
    if (!FDataSet) return;
    FDataSet->close();
    FDataSet->setCommandText(ListSql());
    TfrmComDcrq::OpenDataSet();
}

void TfrmComDczb::SetButton() {
    TfrmComDcrq::SetButton();
    const bool window = HasBillWindowClass(FBillWindowClass);
    ClientDataSet* ds = activeDataSet();
    const bool rows = ds && ds->isActive() && !ds->isEmpty();
    aModify->setEnabled(window && rows);
    aNew->setEnabled(window);
    aView->setEnabled(window && FActiveGrid == DBGrid1 && !FViewBarred && rows);
    ApplyEnterKey();
}

// Enter opens the bill while Open is enabled, otherwise shows it; a date
// picker keeps it while it has the focus.
void TfrmComDczb::ApplyEnterKey() {
    const bool toOpen = !pickerHasEnter() && aModify->isEnabled();
    const bool toView = !pickerHasEnter() && !toOpen;
    aModify->setShortcuts(toOpen ? kEnter : QList<QKeySequence>());
    aView->setShortcuts(toView ? kEnter : QList<QKeySequence>());
}

void TfrmComDczb::LoadEditForm(const QString& mode) {
    BillWindowRequest request;
    request.kind = FBillKind;
    request.fromList = FBillFromList;
    request.parent = this;
    std::unique_ptr<TfrmComDj> window(CreateBillWindow(FBillWindowClass, request));
    if (!window) return;
    FBillForm = window.get();
    // the list's letters: "V" to look at the bill, "A" or "I" for a new one
    window->FOpenMode = mode == QLatin1String("V")                                 ? BillOpenMode::View
                        : mode == QLatin1String("A") || mode == QLatin1String("I") ? BillOpenMode::New
                                                                                   : BillOpenMode::Modify;
    window->exec();
    window.reset();
    SetButton();
    if (FDataSet && FDataSet->isActive()) dsAfterScroll(*FDataSet);
}

void TfrmComDczb::aViewExecute() {
    if (aView->isEnabled()) LoadEditForm(QStringLiteral("V"));
}

// The whole bill of the list's current row goes, as the bill window deletes
// it: lines, ledger rows and header in one batch, and only while it is a
// draft nobody copied lines from. Whichever control has the focus, a list
// never deletes a header (nor a line) on its own.
void TfrmComDczb::DeleteCurrentRow() {
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty() || strMxTable.isEmpty()) return;
    const shopdesk::BillKind* kind = shopdesk::billKindOfTable(strTableName.toStdString());
    if (!kind) return;
    BillStore store(BillTablesOf(*kind, FDataSet));
    if (FDataSet->fieldByName(QStringLiteral("uFlag"))->asInteger() > 0) {
        DialogService::inform(QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    const QString usedBy = store.billUsingLines();
    if (!usedBy.isEmpty()) {
        DialogService::inform(QStringLiteral("本单据已被单据 %1 引用，不能删除！").arg(usedBy),
                              QStringLiteral("资料删除"), platform::MsgIcon::Warning);
        return;
    }
    if (DialogService::ask(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                           platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    try {
        store.deleteBill();
    } catch (const BillRefusal& r) {
        DialogService::inform(r.message(), windowTitle(), platform::MsgIcon::Warning);
    }
}
