/*
 * Runs a modal editor for one row of a data set, which it finds through RzDBEdit_ID's data source.
 * FormShow opens that data set, starts an insert or append in the new modes and routes the data
 * set's events to the virtual ds* handlers. A save runs duplicateRefused, then post, whose
 * dsBeforePost normalises numbers, checks required fields and draws an ID, and then
 * applyWithFreshId sends the change log. Closing, Esc, Prior and Next first ask about unsaved
 * work, and Cancel or a declined save drops both the row being typed and any rows posted but not
 * sent. FOldValues, filled when a row is started and before each edit, is the baseline for
 * OldValue and HasTypedChanges.
 */
#include "TfrmComEdit.h"

#include "Protocol.h"
#include "ProtocolApply.h"

#include "commands/Registry.h"
#include "data/DataSetHelpers.h"
#include "data/SqlServices.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSetEventScope.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/HelpBook.h"
#include "widgets/DataControlField.h"
#include "widgets/DataControls.h"
#include "widgets/EnterAsTab.h"
#include "widgets/LayoutTabOrder.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DataSetState;
using platform::Field;

namespace {

using platform::WaitCursor;

// An insert refused because its ID is taken (the unique index on ID).
bool isIdCollision(const shopdesk::protocol::ApplyAnswer& answer) {
    // Only a DuplicateKey refusal whose column list names ID, in any case, counts. A duplicate on
    // another column gives false when nothing else matches, so applyWithFreshId does not retry it.
    for (const shopdesk::protocol::RefusedChange& e : answer.errors) {
        if (e.code != shopdesk::protocol::ErrorCode::DuplicateKey) continue;
        if (e.columns.contains(QLatin1String("ID"), Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

// Looks up the factory registered under className in the registry's editForms section and builds
// the editor with owner as its parent.
TfrmComEdit* createEditForm(const QString& className, QWidget* owner) {
    return commands::registry().editForms.at(className)(owner);
}

// Builds a tab widget whose first page carries JBXXLayout and the ID edit, beside a column of
// buttons. A concrete editor adds its controls to JBXXLayout and binds RzDBEdit_ID to the source
// whose data set FormShow edits.
TfrmComEdit::TfrmComEdit(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("frmComEdit"));
    RzPanelClient = new QWidget(this);
    RzPanelClient->setObjectName(QStringLiteral("RzPanelClient"));
    RzPageClient = new QTabWidget(RzPanelClient);
    RzPageClient->setObjectName(QStringLiteral("RzPageClient"));
    TabSheet_JBXX = new QWidget;
    TabSheet_JBXX->setObjectName(QStringLiteral("TabSheet_JBXX"));
    RzPageClient->addTab(TabSheet_JBXX, QStringLiteral("基本信息"));
    JBXXLayout = new QFormLayout(TabSheet_JBXX);
    RzDBEdit_ID = new platform::DBEdit(TabSheet_JBXX);
    RzDBEdit_ID->setObjectName(QStringLiteral("RzDBEdit_ID"));
    (new QVBoxLayout(RzPanelClient))->addWidget(RzPageClient);

    RzPanelLeft = new QWidget(this);
    RzPanelLeft->setObjectName(QStringLiteral("RzPanelLeft"));
    auto* buttons = new QVBoxLayout(RzPanelLeft);
    // Buttons are made without autoDefault, so a focused button does not take over Enter; only 确定
    // is made the default below.
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, RzPanelLeft);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnPrior_New = button("btnPrior_New", QStringLiteral("前一(&B)"));
    btnNext_New = button("btnNext_New", QStringLiteral("后一(&N)"));
    btnInsert_New = button("btnInsert_New", QStringLiteral("新增(&A)"));
    btnOk_New = button("btnOk_New", QStringLiteral("确定(&O)"));
    btnCancel_New = button("btnCancel_New", QStringLiteral("取消(&C)"));
    buttons->addStretch();
    btnOk_New->setDefault(true);
    btnInsert_New->hide();

    auto* main = new QHBoxLayout(this);
    main->addWidget(RzPanelClient, 1);
    main->addWidget(RzPanelLeft);

    connect(btnPrior_New, &QPushButton::clicked, this, [this] { btnPrior_NewClick(); });
    connect(btnNext_New, &QPushButton::clicked, this, [this] { btnNext_NewClick(); });
    connect(btnInsert_New, &QPushButton::clicked, this, [this] { btnInsert_NewClick(); });
    connect(btnOk_New, &QPushButton::clicked, this, [this] { btnOk_NewClick(); });
    connect(btnCancel_New, &QPushButton::clicked, this, [this] { btnCancel_NewClick(); });
    // Parented to the window, so it is destroyed with it; Enter then walks the order orderTabs
    // sets.
    new platform::EnterAsTab(this);
    AddHelpKey(this, QStringLiteral("registers"));
}

// The data set's handlers come back through the window base's scope, also
// when the window goes without closing.
TfrmComEdit::~TfrmComEdit() = default;

// Only controls whose current source is RzDBEdit_ID's own are rebound, RzDBEdit_ID included, so
// FormShow later edits source's data set. Controls bound to other sources keep them. A null
// source, or the source already in use, changes nothing.
void TfrmComEdit::UseDataSource(platform::DataSource* source) {
    platform::DataSource* own = RzDBEdit_ID->dataSource();
    if (!source || source == own) return;
    for (QWidget* w : findChildren<QWidget*>()) {
        platform::DataSource* bound = nullptr;
        QString field;
        if (!platform::DataControlField(w, bound, field) || bound != own) continue;
// Each line tries one data-aware class; a widget of any other class keeps its binding even when
// DataControlField reports a field for it.
#define SHOPDESK_REBIND(T) \
    if (auto* c = qobject_cast<platform::T*>(w)) c->setDataSource(source);
        SHOPDESK_REBIND(DBEdit)
        SHOPDESK_REBIND(DBComboBox)
        SHOPDESK_REBIND(DBCheckBox)
        SHOPDESK_REBIND(DBLookupComboBox)
        SHOPDESK_REBIND(DBDateEdit)
        SHOPDESK_REBIND(DBSpinEdit)
        SHOPDESK_REBIND(DBMemo)
#undef SHOPDESK_REBIND
    }
}

bool TfrmComEdit::isInserting() const { return FEditDataSet && FEditDataSet->state() == DataSetState::Insert; }

// Drops the provider name's first character; for example, a provider named pGoods gives the table
// Goods. Gives an empty string when there is no data set.
QString TfrmComEdit::idTable() const { return FEditDataSet ? FEditDataSet->providerName().mid(1) : QString(); }

void TfrmComEdit::FormShow() {
    WaitCursor wait;
    // With no bound source or data set the method returns before the data set is opened, the title
    // is set or any hooks are attached.
    platform::DataSource* src = RzDBEdit_ID->dataSource();
    FEditDataSet = src ? src->dataSet() : nullptr;
    if (!FEditDataSet) return;
    if (!FEditDataSet->isActive()) FEditDataSet->open();
    // One slot per field, indexed by Field::index; rememberOldValues fills them.
    FOldValues = QVector<QVariant>(FEditDataSet->fieldCount());
    if (!strMustFields.isEmpty()) {
        // Upper-cased and closed with a semicolon, so "bh;mc" becomes "BH;MC;";
        // checkRequiredFields compares upper-cased field names with this list.
        strMustFields = strMustFields.toUpper();
        if (!strMustFields.endsWith(QLatin1Char(';'))) strMustFields += QLatin1Char(';');
    }
    const QString suffix = isNewMode(FEditMode) ? QStringLiteral("基础资料增加") : QStringLiteral("基础资料修改");
    if (windowTitle().isEmpty() || windowTitle() == objectName())
        setWindowTitle(suffix);
    else
        setWindowTitle(windowTitle() + suffix);
    if (isNewMode(FEditMode)) {
        btnInsert_New->show();
        if (FEditMode == QLatin1String("I"))
            FEditDataSet->insert();
        else
            FEditDataSet->append();
    }
    // The hooks go on only after the first row has been started, so dsOnNewRecord is called by
    // hand below for that row. Its defaults then become the baseline, so an untouched new row does
    // not count as a change.
    attachHooks();
    if (isNewMode(FEditMode)) {
        dsOnNewRecord(*FEditDataSet);
        rememberOldValues();
    }
    orderTabs();
    if (RzDBEdit_ID->isVisible()) RzDBEdit_ID->setFocus();
    RzPageClient->setCurrentIndex(0);
}

// The buttons are made before a concrete editor adds its fields: Tab and
// Enter walk the fields as laid out first, then reach 确定, so that Enter on
// the last field and Enter again saves.
void TfrmComEdit::orderTabs() {
    QList<QWidget*> order = platform::controlsAsLaidOut(RzPanelClient);
    // 确定 follows the last field directly, then the other buttons, including 新增 while it is hidden.
    for (QWidget* b : {btnOk_New, btnInsert_New, btnCancel_New, btnPrior_New, btnNext_New}) order.append(b);
    platform::setTabOrder(order);
}

void TfrmComEdit::attachHooks() {
    // The scope keeps the handlers the data set had (a copy goes into FSavedEvents) before they
    // are replaced below.
    platform::DataSetEventScope& scope = hookDataSet(*FEditDataSet);
    FSavedEvents = scope.saved();
    auto& ev = FEditDataSet->events();
    ev.onNewRecord = [this](ClientDataSet& ds) { dsOnNewRecord(ds); };
    ev.afterInsert = [this](ClientDataSet& ds) { dsAfterInsert(ds); };
    ev.beforeEdit = [this](ClientDataSet& ds) { dsBeforeEdit(ds); };
    ev.beforePost = [this](ClientDataSet& ds) { dsBeforePost(ds); };
    ev.afterPost = [this](ClientDataSet& ds) { dsAfterPost(ds); };
    ev.beforeScroll = [this](ClientDataSet& ds) { dsBeforeScroll(ds); };
    ev.afterScroll = [this](ClientDataSet& ds) { dsAfterScroll(ds); };
    // Both connections are tracked by the scope so they end with it; an edited field is passed to
    // sDataChange, and a scroll passes null.
    if (platform::DataSource* src = RzDBEdit_ID->dataSource()) {
        scope.track(connect(src, &platform::DataSource::recordChanged, this, [this](Field* f) { sDataChange(f); }));
        scope.track(connect(src, &platform::DataSource::scrolled, this, [this] { sDataChange(nullptr); }));
    }
}

void TfrmComEdit::rememberOldValues() {
    // Resized to the current field count so that every field's index has a slot.
    FOldValues.resize(FEditDataSet->fieldCount());
    for (int i = 0; i < FEditDataSet->fieldCount(); ++i) FOldValues[i] = FEditDataSet->field(i)->value();
}

void TfrmComEdit::dsOnNewRecord(ClientDataSet&) {}
void TfrmComEdit::dsAfterInsert(ClientDataSet&) { rememberOldValues(); }
void TfrmComEdit::dsBeforeEdit(ClientDataSet& ds) {
    rememberOldValues();
    // The rule's value as stored; a row already changed keeps the first one.
    if (ds.updateStatus() == platform::UpdateStatus::Unmodified) {
        // Run while the row still holds its stored values, so m_ruleBeforeEdit is what
        // duplicateRefused compares with to tell whether the rule's value changed.
        SetDuplicateValue();
        m_ruleBeforeEdit = strDuplicateValue;
    }
}
void TfrmComEdit::dsAfterPost(ClientDataSet&) {}
void TfrmComEdit::dsBeforeScroll(ClientDataSet&) {}
void TfrmComEdit::dsAfterScroll(ClientDataSet&) {}
void TfrmComEdit::dsAfterApplyUpdates() {}
void TfrmComEdit::sDataChange(Field*) {}
void TfrmComEdit::MyAfterApplyUpdates() {}
void TfrmComEdit::SetDuplicateValue() {}

QVariant TfrmComEdit::OldValue(const QString& fieldName) const {
    if (!FEditDataSet) return {};
    Field* f = FEditDataSet->findField(fieldName);
    // Empty when there is no data set, no such field or no slot; otherwise the value captured at
    // the last insert or edit start.
    return f && f->index() < FOldValues.size() ? FOldValues[f->index()] : QVariant();
}

// Stops at the first control bound to FEditDataSet whose field is in the list and empty: empty
// text, a zero number or a null date. Other types never count as missing, and a listed field with
// no control is never checked. Example: "BH;SL;" with SL at 0 warns about SL's label and returns
// false.
bool TfrmComEdit::checkRequiredFields() {
    if (strMustFields.isEmpty()) return true;
    // The must-field list may carry spaces around its names ("BH; MC").
    QStringList names;
    for (const QString& n : strMustFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) names << n.trimmed();
    for (QWidget* w : findChildren<QWidget*>()) {
        platform::DataSource* src = nullptr;
        QString fieldName;
        if (!platform::DataControlField(w, src, fieldName) || !src || src->dataSet() != FEditDataSet) continue;
        if (!names.contains(fieldName.toUpper())) continue;
        Field* f = FEditDataSet->findField(fieldName);
        if (!f) continue;
        bool missing = false;
        if (f->isText())
            missing = f->asString().isEmpty();
        else if (f->isNumeric())
            missing = f->asFloat() == 0;
        else if (platform::isDate(f->dataType()))
            missing = f->isNull();
        if (!missing) continue;
        platform::DialogService::ask(QStringLiteral("'%1'未录入, 请继续录入!").arg(f->displayLabel()),
                                     QStringLiteral("录入错误"), platform::MsgIcon::Warning, platform::Ok);
        // The first page is shown, then whichever page contains the control, found by walking its
        // parents, so the focus lands on a visible field.
        RzPageClient->setCurrentWidget(RzPageClient->widget(0));
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (int idx = RzPageClient->indexOf(p); idx >= 0) RzPageClient->setCurrentIndex(idx);
        w->setFocus();
        return false;
    }
    return true;
}

void TfrmComEdit::drawNewId() {
    platform::ServerConnection* cn = FEditDataSet->connection();
    // The exception leaves through post, so SaveRecord or AskSaveChanges sees the post fail and
    // reports it.
    if (!cn) throw platform::DataSetError(QStringLiteral("%1: 没有连接服务器").arg(FEditDataSet->objectName()));
    FEditDataSet->setValue(QStringLiteral("ID"), cn->nextId(idTable()));
}

void TfrmComEdit::dsBeforePost(ClientDataSet&) {
    // Zero-filling is skipped for blank numbers here, which stay blank.
    NormaliseNumberFields(*FEditDataSet, BlankNumbers::Keep);  // an empty limit stays no limit
    // Throwing stops the post, so nothing is logged or sent while a required field is empty.
    if (!checkRequiredFields()) throw platform::AbortOperation();
    // A fresh ID is drawn only for an insert, only with FAutoNewID set and only when the data set
    // has an ID field.
    if (FAutoNewID && isInserting() && FEditDataSet->findField(QStringLiteral("ID"))) drawNewId();
}

int TfrmComEdit::applyWithFreshId() {
    ClientDataSet& ds = *FEditDataSet;
    platform::ServerConnection* cn = ds.connection();
    // Without a connection the data set's own applyUpdates is used, with no retry and no dialog
    // here.
    if (!cn) return ds.applyUpdates(0);
    const bool retry = FAutoNewID && ds.findField(QStringLiteral("ID"));
    shopdesk::protocol::ApplyAnswer answer;
    for (int attempt = 0;; ++attempt) {
        answer = cn->apply(ds.applyRequest(0));
        // At most five sends: the loop stops at the first answer that is not an ID collision, once
        // the current row is no longer Inserted, or after attempt 4.
        if (!retry || attempt >= 4 || !isIdCollision(answer) || ds.updateStatus() != platform::UpdateStatus::Inserted)
            break;
        // Another client stored this ID between our draw and our send: draw again.
        ds.edit();
        drawNewId();
        ds.post();
    }
    // Read before the answer is committed, because whether a reconcile handler exists decides if
    // the refusals are shown below.
    const bool reconciles = bool(ds.events().onReconcileError);
    const int errors = ds.commitApplyAnswer(answer);
    if (errors > 0 && !reconciles) {
        // Without a reconcile handler of the data module the refusal would go unseen.
        QStringList messages;
        for (const shopdesk::protocol::RefusedChange& e : answer.errors) messages << e.message;
        platform::DialogService::instance().error(messages.join(QLatin1Char('\n')));
    }
    return errors;
}

bool TfrmComEdit::duplicateRefused() {
    // What the user has just typed counts (Alt+O leaves the focus in the edit).
    commitTypedText();
    // A row posted but not yet sent counts as new too, so it is always checked.
    const bool isNew = isInserting() || FEditDataSet->updateStatus() == platform::UpdateStatus::Inserted;
    SetDuplicateValue();
    if (!isNew) {
        const bool changing = FEditDataSet->state() == DataSetState::Edit ||
                              FEditDataSet->updateStatus() == platform::UpdateStatus::Modified;
        // An existing row is checked only while it is being edited or already modified, and only
        // when its rule text differs from the stored one.
        if (!changing || strDuplicateValue == m_ruleBeforeEdit) return false;  // not renamed
    }
    // The rule is "label|query"; the query runs and any row it returns means the value is taken.
    // An empty rule, or one without a bar, skips the check.
    const int bar = strDuplicateValue.indexOf(QLatin1Char('|'));
    if (strDuplicateValue.isEmpty() || bar < 0) return false;
    bool taken = false;
    try {
        TempDataSet tmp;
        tmp->setCommandText(strDuplicateValue.mid(bar + 1));
        tmp->open();
        taken = !tmp->isEmpty();
    } catch (...) {
        platform::reportError(std::current_exception());
        // A query that fails is reported and counts as refused, so nothing is saved.
        return true;
    }
    if (taken)
        platform::DialogService::ask(strDuplicateValue.left(bar) + QStringLiteral("不能重复，请重新输入！"),
                                     windowTitle(), platform::MsgIcon::Warning, platform::Ok);
    return taken;
}

bool TfrmComEdit::SaveRecord() {
    if (!FEditDataSet) return false;
    if (duplicateRefused()) return false;
    WaitCursor wait;
    try {
        // Posting runs dsBeforePost, and an empty change log afterwards, as with an unchanged
        // existing row, still counts as a successful save.
        if (FEditDataSet->state() == DataSetState::Insert || FEditDataSet->state() == DataSetState::Edit)
            FEditDataSet->post();
        if (FEditDataSet->changeCount() > 0) {
            if (applyWithFreshId() > 0) return false;
        }
    } catch (...) {
        platform::reportError(std::current_exception());  // a silent cancel shows nothing
        return false;
    }
    // FLastID is set only after a save that succeeded, to the ID the row holds now, including a
    // redrawn one.
    if (Field* id = FEditDataSet->findField(QStringLiteral("ID"))) FLastID = id->asString();
    dsAfterApplyUpdates();
    MyAfterApplyUpdates();
    return true;
}

void TfrmComEdit::btnInsert_NewClick() {
    // The next row is started only after the current one is stored; mode A appends and every other
    // mode inserts.
    if (!SaveRecord()) return;
    if (FEditMode == QLatin1String("A"))
        FEditDataSet->append();
    else
        FEditDataSet->insert();
    RzDBEdit_ID->setFocus();
}

void TfrmComEdit::btnOk_NewClick() {
    if (!SaveRecord()) return;
    accept();
}

void TfrmComEdit::commitTypedText() {
    // The controls write what they hold but have not written yet (post does
    // this itself; the checks before it need it now).
    if (!FEditDataSet || (FEditDataSet->state() != DataSetState::Insert && FEditDataSet->state() != DataSetState::Edit))
        return;
    if (platform::DataSource* src = RzDBEdit_ID->dataSource()) emit src->updateRecordRequested();
}

void TfrmComEdit::discardChanges() {
    // Nothing happens without an active data set; cancel drops the row being typed and
    // cancelUpdates drops rows posted but not sent.
    if (!FEditDataSet || !FEditDataSet->isActive()) return;
    if (FEditDataSet->state() == DataSetState::Insert || FEditDataSet->state() == DataSetState::Edit)
        FEditDataSet->cancel();
    FEditDataSet->cancelUpdates();
}

void TfrmComEdit::btnCancel_NewClick() {
    discardChanges();
    QDialog::reject();
}

bool TfrmComEdit::HasTypedChanges() {
    if (!FEditDataSet || !FEditDataSet->isActive()) return false;
    const DataSetState state = FEditDataSet->state();
    // Outside Insert and Edit, only the change log counts.
    if (state != DataSetState::Insert && state != DataSetState::Edit) return FEditDataSet->changeCount() > 0;
    // Unsent changes of rows posted before (a row being inserted is no change yet).
    const int unsent = FEditDataSet->changeCount() - (state == DataSetState::Insert ? 1 : 0);
    if (unsent > 0) return true;
    commitTypedText();
    for (int i = 0; i < FEditDataSet->fieldCount(); ++i) {
        Field* f = FEditDataSet->field(i);
        if (f->isCalculated() || i >= FOldValues.size()) continue;
        const QVariant now = f->value(), before = FOldValues[i];
        // Calculated fields are skipped; null against a value differs, and two nulls are equal.
        if (now.isNull() != before.isNull() || (!now.isNull() && now != before)) return true;
    }
    return false;
}

bool TfrmComEdit::FormCloseQuery() {
    if (!FEditDataSet) return true;
    if (!HasTypedChanges()) {
        discardChanges();  // an untouched new row goes
        return true;
    }
    const int answer =
        platform::DialogService::ask(QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
                                     platform::MsgIcon::Question, platform::Yes | platform::No | platform::Cancel);
    // Yes closes only after a successful save and sets m_savedOnClose so done reports acceptance;
    // No discards, and Cancel keeps the window open.
    if (answer == platform::Yes) {
        if (!SaveRecord()) return false;
        m_savedOnClose = true;
        return true;
    }
    if (answer == platform::No) {
        discardChanges();
        return true;
    }
    return false;
}

bool TfrmComEdit::AskSaveChanges() {
    try {
        // Posting first turns the row being typed into a logged change; an AbortOperation stops
        // here quietly, since checkRequiredFields has already warned.
        if (FEditDataSet->state() == DataSetState::Insert || FEditDataSet->state() == DataSetState::Edit)
            FEditDataSet->post();
    } catch (const platform::AbortOperation&) {
        return false;
    } catch (const platform::DataSetError& e) {
        platform::DialogService::instance().error(e.message());
        return false;
    }
    if (FEditDataSet->changeCount() == 0) return true;
    const int answer =
        platform::DialogService::ask(QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
                                     platform::MsgIcon::Question, platform::Yes | platform::No | platform::Cancel);
    if (answer == platform::Yes) {
        // The duplicate check runs after the post here, and unlike SaveRecord this path sets no
        // FLastID and skips dsAfterApplyUpdates.
        if (duplicateRefused()) return false;
        try {
            if (applyWithFreshId() > 0) return false;
        } catch (...) {
            platform::reportError(std::current_exception());
            return false;
        }
        MyAfterApplyUpdates();
        return true;
    }
    if (answer == platform::No) {
        FEditDataSet->cancelUpdates();
        return true;
    }
    return false;
}

void TfrmComEdit::btnPrior_NewClick() {
    if (!FEditDataSet || !AskSaveChanges()) return;
    FEditDataSet->prior();
    btnNext_New->setEnabled(true);
    // A step back always enables 后一, and 前一 goes off once the data set reports bof;
    // btnNext_NewClick mirrors this with eof.
    btnPrior_New->setEnabled(!FEditDataSet->bof());
}

void TfrmComEdit::btnNext_NewClick() {
    if (!FEditDataSet || !AskSaveChanges()) return;
    FEditDataSet->next();
    btnPrior_New->setEnabled(true);
    btnNext_New->setEnabled(!FEditDataSet->eof());
}

bool TfrmComEdit::FormKeyDown(QKeyEvent* event) {
    // The keypad flag is masked out, so Ctrl+PageUp on the keypad matches the plain key.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // F4 or Alt+Down opens the picker of the focused button edit or lookup combo; on any other
    // control the key falls through.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
        QWidget* focus = QApplication::focusWidget();
        if (auto* be = qobject_cast<platform::DBButtonEdit*>(focus)) {
            emit be->buttonClicked();
            return true;
        }
        if (auto* lc = qobject_cast<platform::DBLookupComboBox*>(focus)) {
            lc->showPopup();
            return true;
        }
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_PageUp) {
        btnPrior_NewClick();
        return true;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_PageDown) {
        btnNext_NewClick();
        return true;
    }
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        closeWindow();  // asks about typed changes
        return true;
    }
    // Any other key returns false and is left to the base handling.
    return false;
}

// Nothing is cancelled here: the buttons and the close question have done that.
void TfrmComEdit::FormClose() { releaseDataSets(); }

void TfrmComEdit::done(int result) {
    // Saved on the way out ("是" to the close question): the row was stored.
    if (m_savedOnClose && result == QDialog::Rejected) result = QDialog::Accepted;
    TFrmBase::done(result);
}
