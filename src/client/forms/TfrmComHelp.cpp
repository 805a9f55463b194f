/*
 * Provides a lookup dialog: filter boxes above a read-only grid of the lookup data set, with Find,
 * choose, cancel and add/modify/delete buttons. FormShow takes the grid's data set as
 * FLookupDataSet, hooks its after-open and after-scroll events and opens it through the virtual
 * OpenDataSet (SetParam then OpenData). Find builds strFilter from GetFilter plus one LIKE term
 * per filter box, then reopens the data set. Choosing a row copies its fields into FTargetDataSet,
 * records its ID, MC and BH values and accepts the dialog. FormClose, or the destructor when the
 * window was shown but never closed, releases the hooks and closes the lookup set.
 */
#include "TfrmComHelp.h"

#include "SavePath.h"
#include "TfrmComEdit.h"

#include "data/DataSetHelpers.h"
#include "data/SqlServices.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSetEventScope.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

using platform::ClientDataSet;
using platform::DialogService;

TfrmComHelp::TfrmComHelp(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("frmComHelp"));
    FilterPanel = new QWidget(this);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    auto* filters = new QHBoxLayout(FilterPanel);
    filters->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(QStringLiteral("编号"), FilterPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(FilterPanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(QStringLiteral("名称"), FilterPanel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(FilterPanel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Edit2's hint is only "%": the field part is empty, so SetFilter skips Edit2 until a subclass
    // gives it a hint that names a field.
    setHint(Edit2, QStringLiteral("%"));
    filters->addWidget(Label1);
    filters->addWidget(Edit1);
    filters->addWidget(Label2);
    filters->addWidget(Edit2);
    CbItem = new QCheckBox(QStringLiteral("显示全部货品"), this);
    CbItem->setObjectName(QStringLiteral("CbItem"));
    CbItem->hide();

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);

    // Buttons are not auto-default, so Enter in a filter box is not taken by a default button and
    // can reach SetFilter_KeyDown and FormKeyDown.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnFind = button("btnFind", QStringLiteral("查找"));
    btnOk = button("btnOk", QStringLiteral("选中退出"));
    btnCancel = button("btnCancel", QStringLiteral("取消"));
    btnNew = button("btnNew", QStringLiteral("增加(&A)"));
    btnModify = button("btnModify", QStringLiteral("修改(&E)"));
    btnDel = button("btnDel", QStringLiteral("删除(&D)"));
    btnSetColumn = button("btnSetColumn", QStringLiteral("栏目布局"));
    btnSetColumn->hide();
    filters->addWidget(btnFind);
    filters->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CbItem);
    buttons->addStretch();
    for (QPushButton* b : {btnNew, btnModify, btnDel, btnSetColumn, btnOk, btnCancel}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FilterPanel);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // the editor is made by name (the registry): one that cannot be made is shown
    connect(btnNew, &QPushButton::clicked, this, platform::guarded([this](bool) { btnNewClick(); }));
    connect(btnModify, &QPushButton::clicked, this, platform::guarded([this](bool) { btnModifyClick(); }));
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnFind, &QPushButton::clicked, this, &TfrmComHelp::btnFindClick);
    connect(btnSetColumn, &QPushButton::clicked, this, &TfrmComHelp::btnSetColumnClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

TfrmComHelp::~TfrmComHelp() {
    // FormClose is run only once, and only for a window that FormShow has hooked: a window that
    // was never shown has nothing to release.
    if (wasShown() && !isClosed()) FormClose();
}

void TfrmComHelp::setHint(QWidget* box, const QString& hint) { box->setProperty("hint", hint); }

QLineEdit* TfrmComHelp::addFilterBox(const char* name, const QString& label, const QString& hint) {
    // New boxes go just before btnFind, so Find stays at the end of the filter row: with Label1,
    // Edit1, Label2, Edit2 and Find, the index is 4, the label lands at 4, the edit at 5, and Find
    // moves to 6.
    auto* layout = static_cast<QHBoxLayout*>(FilterPanel->layout());
    const int at = layout->indexOf(btnFind);
    auto* l = new QLabel(label, FilterPanel);
    auto* e = new QLineEdit(FilterPanel);
    e->setObjectName(QLatin1String(name));
    setHint(e, hint);
    layout->insertWidget(at, l);
    layout->insertWidget(at + 1, e);
    return e;
}

QList<QWidget*> TfrmComHelp::filterBoxes() const {
    QList<QWidget*> boxes;
    // findChildren searches the whole tree of children, so boxes that subclasses place outside
    // FilterPanel count as well.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)) continue;
        if (qobject_cast<QComboBox*>(w->parentWidget())) continue;  // a combo box's own edit
        // Skips edits that belong to a separate top-level window parented to this one, such as a
        // child dialog.
        if (w->window() != this) continue;
        boxes << w;
    }
    return boxes;
}

void TfrmComHelp::FormShow() {
    // Left edge, bottom 4 pixels above the bottom of the main window.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect r = main->frameGeometry();
        // For example, with the main frame's bottom at 799 and this frame 450 high, the window
        // moves to y = 345.
        move(r.left(), r.bottom() - 4 - frameGeometry().height());
    }
    FLookupDataSet = DBGrid1->dataSet();
    if (FLookupDataSet) {
        hookDataSet(*FLookupDataSet);
        FLookupDataSet->events().afterOpen = [this](ClientDataSet& ds) { dsAfterOpen(ds); };
        FLookupDataSet->events().afterScroll = [this](ClientDataSet& ds) { dsAfterScroll(ds); };
        platform::guardedCall([&] {
            if (!FLookupDataSet->isActive()) OpenDataSet();
        });
        // Columns are built from the fields only when the grid has none, so columns a subclass has
        // set up are kept.
        if (DBGrid1->gridColumnCount() == 0 && FLookupDataSet->isActive()) DBGrid1->setColumnsFromFields();
    }
    updateOk();
    if (Edit1->isVisible() && Edit1->isEnabled()) Edit1->setFocus();
}

void TfrmComHelp::updateOk() {
    // Choosing needs an open, non-empty set; btnOkClick checks this state, so Enter or a double
    // click on an empty list does nothing.
    btnOk->setEnabled(FLookupDataSet && FLookupDataSet->isActive() && !FLookupDataSet->isEmpty());
}

void TfrmComHelp::OpenDataSet() {
    SetParam();
    OpenData();
}

void TfrmComHelp::OpenData() {}
void TfrmComHelp::SetParam() {}
QString TfrmComHelp::GetFilter() { return {}; }
void TfrmComHelp::dsAfterOpen(ClientDataSet&) { updateOk(); }
void TfrmComHelp::dsAfterScroll(ClientDataSet&) {}
void TfrmComHelp::btnSetColumnClick() {}

void TfrmComHelp::SetFilter() {
    strFilter = GetFilter();
    for (QWidget* box : filterBoxes()) {
        const QString hint = box->property("hint").toString();
        QString text;
        if (auto* e = qobject_cast<QLineEdit*>(box))
            text = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(box))
            text = c->currentText();
        // For example, hint "%MC" with text "ab" adds " and MC like " plus QuotedStr("%" +
        // LikeLiteral("ab") + "%"), a contains-match. Hint "BH" with "01" gives
        // QuotedStr(LikeLiteral("01") + "%"), a starts-with match.
        const bool contains = hint.startsWith(QLatin1Char('%'));
        const QString field = contains ? hint.mid(1) : hint;
        // A box with no hint, with a hint that names no field, or with empty text adds nothing, so
        // blank boxes do not narrow the search.
        if (hint.isEmpty() || field.trimmed().isEmpty() || text.isEmpty()) continue;
        // What the user typed is searched as typed: "5#电池" finds 5#电池.
        strFilter += QStringLiteral(" and ") + field + QStringLiteral(" like ") +
                     QuotedStr((contains ? QStringLiteral("%") : QString()) + LikeLiteral(text) + QStringLiteral("%"));
    }
}

void TfrmComHelp::btnFindClick() {
    SetFilter();
    // The filter is built before the reopen so that OpenDataSet, through SetParam or OpenData, can
    // use the new strFilter. updateOk then runs whether the open succeeded or not.
    platform::guardedCall([&] { OpenDataSet(); });
    updateOk();
}

bool TfrmComHelp::SetFilter_KeyDown(QWidget* box, QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Only a bare Enter searches; Ctrl+Enter and Shift+Enter are left to FormKeyDown, which moves
    // the focus.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        btnFindClick();
        return true;
    }
    (void)box;
    return false;
}

bool TfrmComHelp::FormKeyDown(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods == Qt::ControlModifier || mods == Qt::ShiftModifier)) {
        // Ctrl moves to the next control and Shift to the previous one.
        focusNextPrevChild(mods == Qt::ControlModifier);
        return true;
    }
    // Enter on a row of the list chooses it, as a double click does.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == DBGrid1 || DBGrid1->isAncestorOf(focus))) {
            DBGrid1DblClick();
            return true;
        }
    }
    if (mods == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                                   key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End)) {
        // Moves the data set's cursor, not the grid's selection, so the after-scroll hooks run.
        // The key is consumed even when the set is closed.
        if (ClientDataSet* ds = FLookupDataSet; ds && ds->isActive()) {
            // The page is the number of whole rows that fit in the viewport: 300 pixels with
            // 25-pixel rows gives 12. The qMax calls keep it at least 1 and avoid division by
            // zero.
            const int page =
                qMax(1, DBGrid1->viewport()->height() / qMax(1, DBGrid1->verticalHeader()->defaultSectionSize()));
            if (key == Qt::Key_Up)
                ds->prior();
            else if (key == Qt::Key_Down)
                ds->next();
            else if (key == Qt::Key_PageUp)
                ds->moveBy(-page);
            else if (key == Qt::Key_PageDown)
                ds->moveBy(page);
            else if (key == Qt::Key_Home)
                ds->first();
            else
                ds->last();
        }
        return true;
    }
    if (mods == Qt::ControlModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        QScrollBar* bar = DBGrid1->horizontalScrollBar();
        // Scrolls ten single steps in one press.
        bar->setValue(bar->value() + (key == Qt::Key_Left ? -bar->singleStep() : bar->singleStep()) * 10);
        return true;
    }
    return false;
}

bool TfrmComHelp::eventFilter(QObject* watched, QEvent* event) {
    // Keys in a filter box: Enter searches (the window base previews the rest).
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* ke = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // filterBoxes is collected again on every key press, so boxes added after construction are
        // covered.
        if (w && filterBoxes().contains(w) && SetFilter_KeyDown(w, ke)) return true;
    }
    return TFrmBase::eventFilter(watched, event);
}

void TfrmComHelp::btnOkClick() {
    if (!btnOk->isEnabled() || !FLookupDataSet) return;
    ClientDataSet* src = FLookupDataSet;
    try {
        if (FTargetDataSet) {
            ClientDataSet* t = FTargetDataSet;
            // The target is put in edit mode only when it is not already editing or inserting; no
            // post is made here.
            if (t->state() != platform::DataSetState::Edit && t->state() != platform::DataSetState::Insert) t->edit();
            if (!strTargetFields.isEmpty()) {
                const QStringList targets = strTargetFields.split(QLatin1Char(';'));
                const QStringList sources = strSourceFields.split(QLatin1Char(';'));
                for (int i = 0; i < targets.size(); ++i) {
                    const QString tn = targets[i].trimmed();
                    if (tn.isEmpty()) continue;
                    // Target and source lists pair up by position: targets "A;B;C" with sources
                    // "X;;" give A from X, and B and C from their own names. A field missing on
                    // either side is skipped.
                    const QString sn =
                        i < sources.size() && !sources[i].trimmed().isEmpty() ? sources[i].trimmed() : tn;
                    platform::Field* tf = t->findField(tn);
                    platform::Field* sf = src->findField(sn);
                    // Only changed values are written, so an unchanged field does not set a value
                    // in the target.
                    if (tf && sf && tf->asString() != sf->asString()) tf->setValue(sf->asString());
                }
            } else {
                // With no mapping, every lookup field goes to a target field of the same name,
                // except targets that are calculated or read-only. Values pass as strings.
                for (int i = 0; i < src->fieldCount(); ++i) {
                    platform::Field* sf = src->field(i);
                    platform::Field* tf = t->findField(sf->fieldName());
                    if (tf && !tf->isCalculated() && !tf->isReadOnly()) tf->setValue(sf->asString());
                }
            }
        }
    } catch (const platform::DataSetError& e) {
        // On a data set error the message is shown and the dialog stays open, and the selection
        // fields are left as they were.
        DialogService::instance().error(e.message());
        return;
    }
    // The selection is recorded from the lookup row after the copy, whether or not a target is
    // set.
    if (platform::Field* f = src->findField(QStringLiteral("ID"))) FSelectID = f->asString();
    if (platform::Field* f = src->findField(QStringLiteral("MC"))) FSelectName = f->asString();
    if (platform::Field* f = src->findField(QStringLiteral("BH"))) FSelectBH = f->asString();
    accept();
}

void TfrmComHelp::DBGrid1DblClick() { btnOkClick(); }
void TfrmComHelp::btnNewClick() { LoadEditForm(QStringLiteral("A")); }
void TfrmComHelp::btnModifyClick() {
    if (FLookupDataSet && FLookupDataSet->isActive() && !FLookupDataSet->isEmpty()) LoadEditForm(QStringLiteral("M"));
}

void TfrmComHelp::LoadEditForm(const QString& mode) {
    if (!FEditForm) return;
    // The editor is owned here and destroyed on return. FEditForm is a QPointer, so it then reads
    // null and later calls return early until a new editor is assigned.
    const std::unique_ptr<TfrmComEdit> form(FEditForm.data());  // gone however the editing ends
    form->FEditMode = mode;
    // The editor works on the list's own data set: what it saves is what the list shows.
    form->UseDataSource(DBGrid1->dataSource());
    form->exec();
    updateOk();
    // The focus goes back to the first filter box after editing.
    Edit1->setFocus();
}

void TfrmComHelp::btnDelClick() {
    if (!FLookupDataSet || !FLookupDataSet->isActive() || FLookupDataSet->isEmpty()) return;
    // The question defaults to No; any answer other than Yes leaves the row.
    if (DialogService::ask(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                           platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    DeleteAndSend(*FLookupDataSet, windowTitle());
    updateOk();
}

void TfrmComHelp::FormClose() {
    releaseDataSets();
    // Hooks are released before the close, so the close does not call back into this window.
    if (FLookupDataSet) FLookupDataSet->close();
}
