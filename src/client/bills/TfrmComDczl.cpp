/*
 * Tracks which of the window's own grids is active and makes the buttons and the delete act on
 * that grid's data set. Focus events reaching eventFilter set FActiveGrid; each change repaints
 * every grid's selected-row colours, so only the active grid keeps the style's highlight, and
 * reruns SetButton. FormShow starts with DBGrid1 active and replays dsAfterScroll so that anything
 * following the current row is refreshed. A delete runs from aDelExecute to DeleteCurrentRow,
 * which asks a Yes/No question defaulting to No before DeleteAndSend.
 */
#include "TfrmComDczl.h"

#include "forms/SavePath.h"

#include "dataset/ClientDataSet.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QStyle>

using platform::ClientDataSet;
using platform::DialogService;

namespace {
// The selected row of a grid that is not the active one ($D7D8AE).
const QColor kInactiveRow(0xAE, 0xD8, 0xD7);
}  // namespace

TfrmComDczl::TfrmComDczl(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmComDczl"));
    aDetail = makeAction("aDetail", QStringLiteral("明细资料(&I)"), QKeySequence(Qt::CTRL | Qt::Key_I), true);
    aDetail->setCheckable(true);
    connect(aDetail, &QAction::triggered, this, [this] { aDetailExecute(); });
}

ClientDataSet* TfrmComDczl::activeDataSet() const {
    // With no active grid (the focus went elsewhere), the buttons fall back to DBGrid1's data set
    // rather than to none.
    platform::DataGrid* grid = FActiveGrid ? FActiveGrid.data() : DBGrid1;
    return grid->dataSet();
}

void TfrmComDczl::FormShow() {
    FActiveGrid = DBGrid1;
    TfrmComJbzl::FormShow();
    paintActiveRows();
    if (FDataSet && FDataSet->isActive()) dsAfterScroll(*FDataSet);
}

void TfrmComDczl::setActiveGrid(platform::DataGrid* grid) {
    if (FActiveGrid == grid) return;
    FActiveGrid = grid;
    paintActiveRows();
    SetButton();
}

// The active grid takes the style's standard highlight; every other grid gets the pale
// kInactiveRow with plain window-text colour. Both the Active and Inactive palette groups are set,
// so the look holds when the whole window loses the focus.
void TfrmComDczl::paintActiveRows() {
    for (auto* grid : findChildren<platform::DataGrid*>()) {
        QPalette p = grid->palette();
        const QPalette standard = grid->style()->standardPalette();
        const bool active = grid == FActiveGrid;
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Highlight, active ? standard.color(group, QPalette::Highlight) : kInactiveRow);
            p.setColor(group, QPalette::HighlightedText,
                       active ? standard.color(group, QPalette::HighlightedText)
                              : standard.color(group, QPalette::WindowText));
        }
        grid->setPalette(p);
    }
}

bool TfrmComDczl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* grid = qobject_cast<platform::DataGrid*>(watched);
        // Only the window's own grids count: a grid of a bill window this list opened is not a
        // descendant and never becomes active here.
        if (grid && isAncestorOf(grid)) {
            if (event->type() == QEvent::FocusIn) {
                setActiveGrid(grid);
            } else {
                // a popup or another window taking the focus leaves the grid active
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) setActiveGrid(nullptr);
            }
        }
    }
    return TfrmComJbzl::eventFilter(watched, event);
}

void TfrmComDczl::SetButton() {
    ClientDataSet* ds = activeDataSet();
    // Modify and delete need a current row, so a missing, closed or empty data set turns both off.
    const bool rows = ds && ds->isActive() && !ds->isEmpty();
    aModify->setEnabled(rows);
    aDel->setEnabled(rows);
}

void TfrmComDczl::aDetailExecute() {
    // Unchecking the detail toggle returns the focus to the main grid; in both cases the scroll
    // handler is replayed so the detail follows the toggle at once.
    if (!aDetail->isChecked()) DBGrid1->setFocus();
    if (FDataSet && FDataSet->isActive()) dsAfterScroll(*FDataSet);
}

void TfrmComDczl::aDelExecute() {
    ClientDataSet* ds = activeDataSet();
    // Nothing happens on a closed or empty set; SetButton afterwards reflects the rows left after
    // the delete.
    if (!ds || !ds->isActive() || ds->isEmpty()) return;
    DeleteCurrentRow();
    SetButton();
}

void TfrmComDczl::DeleteCurrentRow() {
    ClientDataSet* ds = activeDataSet();
    // No is the default button, so a stray Enter never deletes.
    if (DialogService::ask(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                           platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    DeleteAndSend(*ds, windowTitle());
}

bool TfrmComDczl::FormKeyDown(QKeyEvent* event) {
    // The delete key stays with the list when its button is hidden.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
        !aDel->isVisible()) {
        aDelExecute();
        return true;
    }
    return TfrmComJbzl::FormKeyDown(event);
}
