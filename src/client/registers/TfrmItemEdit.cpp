/*
 * Edits one goods item over Data->sHp, on a basic page and an "其他信息" page. The category is shown
 * by name in a read-only button edit. The button opens a picker, and text that reaches eventFilter
 * for that box is looked up by TypeName. Filters fill S1 from the name and copy the purchase price
 * into empty sale and retail prices. A save first passes CheckBeforeSave (category key, minimum ≤
 * maximum), then the base save, where dsBeforePost aborts on a duplicate code or barcode.
 * MyAfterApplyUpdates then brings aZKCL and QCJQJ up to HPKC.
 */
#include "TfrmItemEdit.h"

#include "PinyinInitials.h"
#include "ProjectCombos.h"
#include "TItemTypeFrm.h"
#include "forms/TSearchItemTypeFrm.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataControls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QTabWidget>
#include <QToolButton>

using platform::ClientDataSet;
using platform::DataSetState;
using platform::DialogService;
using platform::Field;

namespace {

// Colours the field's label red. A field with no label is left as it is.
void markRequired(QFormLayout* form, QWidget* field) {
    if (auto* label = qobject_cast<QWidget*>(form->labelForField(field))) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(p);
    }
}

}  // namespace

TfrmItemEdit::TfrmItemEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmItemEdit"));
    setWindowTitle(QStringLiteral("货品资料"));
    platform::DataSource* src = Data ? Data->sHp : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();

    auto edit = [src](QWidget* page, const char* name, const char* field) {
        auto* e = new platform::DBEdit(page);
        e->setObjectName(QLatin1String(name));
        e->setDataSource(src);
        e->setDataField(QLatin1String(field));
        return e;
    };
    auto check = [src](QWidget* page, const char* name, const char* field, const char* caption) {
        auto* c = new platform::DBCheckBox(page);
        c->setObjectName(QLatin1String(name));
        c->setText(QString::fromUtf8(caption));
        c->setDataSource(src);
        c->setDataField(QLatin1String(field));
        return c;
    };

    QWidget* basic = TabSheet_JBXX;
    edHPLBMC = new platform::DBButtonEdit(basic);
    edHPLBMC->setObjectName(QStringLiteral("edHPLBMC"));
    edHPLBMC->setDataSource(src);
    edHPLBMC->setDataField(QStringLiteral("aHPLBMC"));
    // Read-only, so the category changes only through SetCategory, from the picker or from a typed
    // lookup.
    edHPLBMC->setReadOnly(true);
    btnNewItemType = new QToolButton(basic);
    btnNewItemType->setObjectName(QStringLiteral("btnNewItemType"));
    btnNewItemType->setText(QStringLiteral("新增货品类别"));
    // Keeps Tab moving from field to field without stopping on the button.
    btnNewItemType->setFocusPolicy(Qt::NoFocus);
    auto* category = new QWidget(basic);
    auto* categoryRow = new QHBoxLayout(category);
    categoryRow->setContentsMargins(0, 0, 0, 0);
    categoryRow->addWidget(edHPLBMC, 1);
    categoryRow->addWidget(btnNewItemType);
    edPM = edit(basic, "edPM", "PM");
    edGG = edit(basic, "edGG", "GG");
    DW = new platform::DBComboBox(basic);
    DW->setObjectName(QStringLiteral("DW"));
    // Editable, so a unit not in the list can be typed. FormShow fills the list.
    DW->setEditable(true);
    DW->setDataSource(src);
    DW->setDataField(QStringLiteral("DW"));
    edBH = edit(basic, "edBH", "BH");
    edS1 = edit(basic, "edS1", "S1");
    edBARCODE = edit(basic, "edBARCODE", "BARCODE");
    edJJ = edit(basic, "edJJ", "JJ");
    edJJJ = edit(basic, "edJJJ", "JJJ");
    edJQJ = edit(basic, "edJQJ", "JQJ");
    cbZT = check(basic, "cbZT", "ZT", "正在使用");
    cbIsMaterial = check(basic, "cbIsMaterial", "IsMaterial", "物料");
    cbIsProduct = check(basic, "cbIsProduct", "IsProduct", "成品");
    auto* kinds = new QWidget(basic);
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w :
         {static_cast<QWidget*>(cbZT), static_cast<QWidget*>(cbIsMaterial), static_cast<QWidget*>(cbIsProduct)})
        kindRow->addWidget(w);
    kindRow->addStretch();

    JBXXLayout->addRow(QStringLiteral("货品类别"), category);
    JBXXLayout->addRow(QStringLiteral("品    名"), edPM);
    JBXXLayout->addRow(QStringLiteral("规    格"), edGG);
    JBXXLayout->addRow(QStringLiteral("单    位"), DW);
    JBXXLayout->addRow(QStringLiteral("编    号"), edBH);
    JBXXLayout->addRow(QStringLiteral("助 记 码"), edS1);
    JBXXLayout->addRow(QStringLiteral("条 形 码"), edBARCODE);
    JBXXLayout->addRow(QStringLiteral("采 购 价"), edJJ);
    JBXXLayout->addRow(QStringLiteral("销 售 价"), edJJJ);
    JBXXLayout->addRow(QStringLiteral("零 售 价"), edJQJ);
    JBXXLayout->addRow(QString(), kinds);
    markRequired(JBXXLayout, category);
    markRequired(JBXXLayout, edPM);
    markRequired(JBXXLayout, edBH);

    TabSheet_QTXX = new QWidget;
    TabSheet_QTXX->setObjectName(QStringLiteral("TabSheet_QTXX"));
    RzPageClient->addTab(TabSheet_QTXX, QStringLiteral("其他信息"));
    auto* other = new QFormLayout(TabSheet_QTXX);
    edSX = edit(TabSheet_QTXX, "edSX", "SX");
    edXX = edit(TabSheet_QTXX, "edXX", "XX");
    edF1 = edit(TabSheet_QTXX, "edF1", "F1");
    edF2 = edit(TabSheet_QTXX, "edF2", "F2");
    edF3 = edit(TabSheet_QTXX, "edF3", "F3");
    other->addRow(QStringLiteral("最低库存"), edSX);
    other->addRow(QStringLiteral("最高库存"), edXX);
    other->addRow(QStringLiteral("预售价格一"), edF1);
    other->addRow(QStringLiteral("预售价格二"), edF2);
    other->addRow(QStringLiteral("预售价格三"), edF3);

    // PM leaving focus and S1 taking focus both fill the mnemonic. JJ leaving focus copies the
    // purchase price.
    edPM->installEventFilter(this);
    edS1->installEventFilter(this);
    edJJ->installEventFilter(this);
    connect(edHPLBMC, &platform::DBButtonEdit::buttonClicked, this, [this] { edHPLBMCButtonClick(); });
    connect(btnNewItemType, &QToolButton::clicked, this, [this] { btnNewItemTypeClick(); });
    resize(460, 420);
}

void TfrmItemEdit::FormShow() {
    FAutoNewID = true;
    // Requires BH, PM and DW. The category is enforced separately in CheckBeforeSave.
    strMustFields = QStringLiteral("BH;PM;DW");
    platform::guardedCall([&] {
        if (Data) {
            // Each list is opened only when closed.
            if (!Data->Hplb->isActive()) Data->Hplb->open();
            if (!Data->Hphsff->isActive()) Data->Hphsff->open();
            FillProjectCombo(DW, *Data->Tmp);
        }
    });
    TfrmComEdit::FormShow();
    // The names a refusal of an empty required field shows.
    if (FEditDataSet)
        for (const auto& [field, label] :
             {std::pair{"BH", "编号"}, {"PM", "品名"}, {"aHPLBMC", "货品类别"}, {"DW", "单位"}})
            if (Field* f = FEditDataSet->findField(QLatin1String(field))) f->setDisplayLabel(QString::fromUtf8(label));
    edHPLBMC->setFocus();
}

void TfrmItemEdit::dsOnNewRecord(ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    ds.setValue(QStringLiteral("HPHSFFID"), 1);
    // New items start in use, as both material and product.
    ds.setValue(QStringLiteral("ZT"), true);
    ds.setValue(QStringLiteral("IsMaterial"), true);
    ds.setValue(QStringLiteral("IsProduct"), true);
}

void TfrmItemEdit::sDataChange(Field* field) {
    TfrmComEdit::sDataChange(field);
    // Reacts only to a real field while the data set is being edited, so scrolling between records
    // changes nothing.
    if (!field || !FEditDataSet || !platform::isEditing(*FEditDataSet)) return;
    const QString name = field->fieldName().toUpper();
    try {
        if (name == QLatin1String("HPHSFFID")) {
            ClientDataSet* kinds = Data ? Data->Hphsff : nullptr;
            if (kinds && kinds->isActive() && !kinds->isEmpty())
                FEditDataSet->setValue(QStringLiteral("HPSXID"), kinds->value(QStringLiteral("LB")));
        } else if (name == QLatin1String("HPLBID")) {
            // A cleared category leaves the shown name as it is.
            if (field->isNull()) return;
            bool found = false;
            QString mc;
            {
                TempDataSet tmp;
                // The temporary set is closed at the end of the block, before the row is written.
                tmp->setCommandText(QStringLiteral("select MC from HPLB where ID = ") +
                                    QString::number(field->asInteger()));
                tmp->open();
                found = !tmp->isEmpty();
                if (found) mc = tmp->value(QStringLiteral("MC")).toString();
            }
            // An ID not found in HPLB leaves aHPLBMC unchanged.
            if (found) FEditDataSet->setValue(QStringLiteral("aHPLBMC"), mc);
        } else if (name == QLatin1String("QCJE")) {
            // Marks the opening amount as changed, so MyAfterApplyUpdates recomputes QCJQJ even
            // when the stock is unchanged.
            FQcjeChanged = true;
        }
    } catch (...) {
        // Errors are reported and not passed on, so a failed lookup does not break the edit.
        platform::reportError(std::current_exception());
    }
}

bool TfrmItemEdit::eventFilter(QObject* watched, QEvent* event) {
    // The category box shows the chosen category's name and takes no text of
    // its own: what is typed there looks the category up.
    if (watched == edHPLBMC && edHPLBMC->isEnabled() && FEditDataSet) {
        QString typed;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Keys with Ctrl or Alt, and non-printing keys, pass through unchanged.
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !key->text().isEmpty() &&
                key->text().at(0).isPrint())
                typed = key->text();
        } else if (event->type() == QEvent::InputMethod) {
            typed = static_cast<QInputMethodEvent*>(event)->commitString();
        }
        // Whitespace alone passes through. Any other text is swallowed (true), so the box never
        // shows typed text, and the text goes to TypeCategory.
        if (!typed.trimmed().isEmpty()) {
            runGuarded([this, typed] { TypeCategory(typed); });
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && watched == edPM) {
        // Commits before FillMnemonic reads PM, so a name just typed is used.
        edPM->commit();
        FillMnemonic();
    } else if (event->type() == QEvent::FocusIn && watched == edS1) {
        FillMnemonic();
    } else if (event->type() == QEvent::FocusOut && watched == edJJ) {
        edJJ->commit();
        // Commits first, so the price just typed is the one copied.
        CopyPurchasePrice();
    }
    return TfrmComEdit::eventFilter(watched, event);
}

void TfrmItemEdit::FillMnemonic() {
    if (!FEditDataSet || !FEditDataSet->isActive()) return;
    const QString name = FEditDataSet->value(QStringLiteral("PM")).toString();
    // Fills S1 only while it is empty, so a hand-typed code is kept. Entering S1 with PM set and
    // S1 empty fills it in.
    if (name.isEmpty() || !FEditDataSet->value(QStringLiteral("S1")).toString().isEmpty()) return;
    if (!platform::isEditing(*FEditDataSet)) FEditDataSet->edit();
    FEditDataSet->setValue(QStringLiteral("S1"), PinyinInitials(name));
}

void TfrmItemEdit::CopyPurchasePrice() {
    if (!FEditDataSet || !FEditDataSet->isActive()) return;
    Field* jj = FEditDataSet->fieldByName(QStringLiteral("JJ"));
    // A null or empty purchase price copies nothing.
    if (jj->isNull() || jj->asString().isEmpty()) return;
    for (const char* price : {"JJJ", "JQJ"}) {
        Field* f = FEditDataSet->fieldByName(QLatin1String(price));
        // Only zero prices are filled. With JJ = 12.5, JJJ = 0 and JQJ = 15, JJJ becomes 12.5 and
        // JQJ stays 15.
        if (f->asFloat() != 0) continue;
        if (!platform::isEditing(*FEditDataSet)) FEditDataSet->edit();
        f->setValue(jj->asFloat());
    }
}

bool TfrmItemEdit::CheckBeforeSave() {
    if (!FEditDataSet || !FEditDataSet->isActive()) return false;
    // A value still in the focused box counts.
    if (auto* e = qobject_cast<platform::DBEdit*>(QApplication::focusWidget())) e->commit();
    // The category counts by its key: a name shown without one stores nothing.
    if (VarToIntDef(FEditDataSet->value(QStringLiteral("HPLBID"))) <= 0) {
        DialogService::ask(QStringLiteral("'货品类别'未录入, 请继续录入!"), QStringLiteral("录入错误"),
                           platform::MsgIcon::Warning, platform::Ok);
        RzPageClient->setCurrentIndex(0);
        edHPLBMC->setFocus();
        return false;
    }
    // an empty (or 0) maximum is no maximum
    const Field* maximum = FEditDataSet->fieldByName(QStringLiteral("XX"));
    // With XX = 100 and SX = 120 the save is refused. XX = 0 or null skips the check.
    if (!maximum->isNull() && maximum->asFloat() > 0 &&
        FEditDataSet->fieldByName(QStringLiteral("SX"))->asFloat() > maximum->asFloat()) {
        DialogService::ask(QStringLiteral("最低库存应该小于最高库存，请重新输入！"), windowTitle(),
                           platform::MsgIcon::Warning, platform::Ok);
        RzPageClient->setCurrentWidget(TabSheet_QTXX);
        edSX->setFocus();
        return false;
    }
    return true;  // codes are checked on every save (dsBeforePost)
}

void TfrmItemEdit::dsBeforePost(ClientDataSet& ds) {
    TfrmComEdit::dsBeforePost(ds);
    // The row's own ID is excluded below, so re-saving an unchanged item does not match itself.
    const qint64 id = ds.value(QStringLiteral("ID")).toLongLong();
    struct Unique {
        const char* field;
        QString message;
        QWidget* box;
    } const checks[] = {{"BH", QStringLiteral("货品编号不能重复，请重新输入货品编号！"), edBH},
                        {"BARCODE", QStringLiteral("条形码“%1”已经是货品“%2”的条形码，请重新输入！"), edBARCODE}};
    for (const Unique& u : checks) {
        const QString value = ds.value(QLatin1String(u.field)).toString().trimmed();
        // An empty code or barcode is not checked.
        if (value.isEmpty()) continue;
        const QString other = GetSqlValue(QStringLiteral("select top 1 BH from HP where %1 = %2 and ID <> %3")
                                              .arg(QLatin1String(u.field), QuotedStr(value))
                                              .arg(id))
                                  .toString();
        if (other.isEmpty()) continue;
        // The code message has no "%1" and is shown as written. The barcode message gets the value
        // and the other item's BH, for example "条形码“690123”已经是货品“A001”的条形码".
        DialogService::ask(u.message.contains(QLatin1String("%1")) ? u.message.arg(value, other) : u.message,
                           windowTitle(), platform::MsgIcon::Warning, platform::Ok);
        RzPageClient->setCurrentIndex(0);
        u.box->setFocus();
        // Only the first duplicate found is reported. AbortOperation stops the post after the
        // offending box is focused.
        throw platform::AbortOperation();
    }
}

void TfrmItemEdit::btnOk_NewClick() {
    // Refused checks return before the base save runs.
    if (!CheckBeforeSave()) return;
    TfrmComEdit::btnOk_NewClick();
}

void TfrmItemEdit::btnInsert_NewClick() {
    if (!CheckBeforeSave()) return;
    TfrmComEdit::btnInsert_NewClick();
    // After the base starts the next record, the form returns to the first page with the category
    // box focused.
    RzPageClient->setCurrentIndex(0);
    edHPLBMC->setFocus();
}

// Brings the row's stock figures up to the stored stock. The retail price
// is the shop's own and is left as it is.
void TfrmItemEdit::MyAfterApplyUpdates() {
    TfrmComEdit::MyAfterApplyUpdates();
    ClientDataSet* ds = FEditDataSet;
    if (!ds || !ds->isActive() || ds->isEmpty()) return;
    try {
        // Both sums stay 0 when the query gives null, for example an item with no HPKC rows.
        double opening = 0;
        double stock = 0;
        {
            TempDataSet tmp;
            tmp->setCommandText(QStringLiteral("select sum(QCS), sum(JCS) from HPKC where HPID=") +
                                QString::number(ds->value(QStringLiteral("ID")).toLongLong()));
            tmp->open();
            opening = VarToFloatDef(tmp->field(0)->value());
            stock = VarToFloatDef(tmp->field(1)->value());
        }
        Field* total = ds->findField(QStringLiteral("aZKCL"));
        const double shown = total ? VarToFloatDef(total->value()) : 0;
        // No write happens when the shown stock already matches and QCJE has not changed since the
        // last sync.
        if (stock == shown && !FQcjeChanged) return;
        ds->edit();
        // ITMP goes up by one on each sync.
        ds->setValue(QStringLiteral("ITMP"), VarToIntDef(ds->value(QStringLiteral("ITMP"))) + 1);
        // With an opening quantity of 0 the average is not computed. Otherwise QCJE 1000 over 300
        // gives 3.33.
        if (opening != 0)
            ds->setValue(QStringLiteral("QCJQJ"),
                         RoundFloat(VarToFloatDef(ds->value(QStringLiteral("QCJE"))) / opening, 2));
        if (total) total->setValue(stock);
        ds->post();
        // applyUpdates(0) returning more than zero is treated as a failed write and shown as an
        // error.
        if (ds->applyUpdates(0) > 0) DialogService::instance().error(QStringLiteral("库存数据更新失败！"));
        // The flag is reset only after the sync has run, so a thrown error leaves it set for the
        // next save.
        FQcjeChanged = false;
    } catch (...) {
        platform::reportError(std::current_exception());  // a silent cancel shows nothing
    }
}

void TfrmItemEdit::edHPLBMCButtonClick() { PickCategory(QString()); }

void TfrmItemEdit::PickCategory(const QString& searchText) {
    if (!FEditDataSet) return;
    TSearchItemTypeFrm picker(this);
    picker.FSearchText = searchText;
    // A cancelled picker, or one with no node key, leaves the category unchanged.
    if (picker.exec() != QDialog::Accepted || picker.FNodeKey.isEmpty()) return;
    SetCategory(picker.FNodeKey.toLongLong(), picker.FNodeText);
}

void TfrmItemEdit::SetCategory(qint64 id, const QString& name) {
    // Enters edit mode if needed, then writes the key and the shown name together, so they always
    // match.
    if (!platform::isEditing(*FEditDataSet)) FEditDataSet->edit();
    FEditDataSet->setValue(QStringLiteral("HPLBID"), id);
    FEditDataSet->setValue(QStringLiteral("aHPLBMC"), name);
}

void TfrmItemEdit::TypeCategory(const QString& text) {
    const QString name = text.trimmed();
    if (!FEditDataSet || name.isEmpty()) return;
    bool one = false;
    qint64 id = 0;
    {
        TempDataSet tmp;
        tmp->setCommandText(QStringLiteral("select ItemType, TypeName from Pub_ItemType where TypeName = ") +
                            QuotedStr(name));
        tmp->open();
        // fetchAll makes recordCount cover every matching row. Exactly one match is set directly.
        // Zero or several open the picker, seeded with the typed text.
        tmp->fetchAll();
        one = tmp->recordCount() == 1;
        if (one) id = tmp->value(QStringLiteral("ItemType")).toLongLong();
    }
    if (one)
        SetCategory(id, name);
    else
        PickCategory(name);
}

void TfrmItemEdit::btnNewItemTypeClick() {
    {
        TItemTypeFrm types(this);
        // The dialog is a stack object. WA_DeleteOnClose is turned off so closing it does not
        // delete the object.
        types.setAttribute(Qt::WA_DeleteOnClose, false);
        types.exec();
    }
    // Categories added or renamed there show at once: the category set, the
    // shown name of the row's category and the owner's category tree.
    if (Data && Data->Hplb->isActive()) {
        Data->Hplb->close();
        Data->Hplb->open();
    }
    if (FEditDataSet && FEditDataSet->isActive() && !FEditDataSet->isEmpty()) {
        const QVariant category = FEditDataSet->value(QStringLiteral("HPLBID"));
        if (!category.isNull()) {
            const QString name = GetSqlValue(QStringLiteral("select TypeName from Pub_ItemType where ItemType = ") +
                                             QString::number(category.toLongLong()))
                                     .toString();
            // A renamed category updates the shown name. An empty result, such as a deleted
            // category, leaves it as it is.
            if (!name.isEmpty() && name != FEditDataSet->value(QStringLiteral("aHPLBMC")).toString()) {
                if (!platform::isEditing(*FEditDataSet)) FEditDataSet->edit();
                FEditDataSet->setValue(QStringLiteral("aHPLBMC"), name);
            }
        }
    }
    // TfrmHp connects this signal to SetTreeParam, so its category tree is rebuilt.
    emit referenceDataChanged();
}
