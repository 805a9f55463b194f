/*
 * Runs the condition-filter form for a TKingFilterDialog owner. It lists the owner's filterable
 * fields that have a grid column and offers the operators that fit the chosen field. Each
 * condition is kept as a "link;field;operator;value;" string in its list item's UserRole data,
 * while the item shows a readable text. Lines remembered for the data set are loaded on open.
 * Adding or replacing a line first passes the value through conditionAcceptable. OK stores the
 * lines under the data set's key and hands a non-empty list to the owner, which refilters.
 */
#include "TKingFilter.h"

#include "TKingFilterDialog.h"

#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::Field;

TKingFilter::TKingFilter(TKingFilterDialog* owner, QWidget* parent) : QDialog(parent), m_owner(owner) {
    setObjectName(QStringLiteral("KingFilter"));
    setWindowTitle(owner->Title);
    auto* gbFilterConditions = new QGroupBox(QStringLiteral("筛选条件(&T)"), this);
    gbFilterConditions->setObjectName(QStringLiteral("gbFilterConditions"));
    lbFilter = new QListWidget(gbFilterConditions);
    lbFilter->setObjectName(QStringLiteral("lbFilter"));
    (new QVBoxLayout(gbFilterConditions))->addWidget(lbFilter);

    auto make = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    cbLink = make("cbLink");
    // Link index 0 is "and" and 1 is "or". currentLine stores this index, and recordFilter reads 0
    // as "and".
    cbLink->addItems({QStringLiteral("并且"), QStringLiteral("或者")});
    cbFields = make("cbFields");
    cbConditions = make("cbConditions");
    cbValue = make("cbValue");
    // The box is editable, so a value missing from the sampled column values can still be typed.
    cbValue->setEditable(true);
    auto* defs = new QGridLayout;
    defs->addWidget(cbLink, 1, 0);
    defs->addWidget(new QLabel(QStringLiteral("条件项目"), this), 0, 1);
    defs->addWidget(cbFields, 1, 1);
    defs->addWidget(new QLabel(QStringLiteral("条件符号"), this), 0, 2);
    defs->addWidget(cbConditions, 1, 2);
    defs->addWidget(new QLabel(QStringLiteral("条件值"), this), 0, 3);
    defs->addWidget(cbValue, 1, 3);
    defs->setColumnStretch(3, 1);

    auto* ops = new QGroupBox(QStringLiteral("操作"), this);
    auto* opsLayout = new QVBoxLayout(ops);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, ops);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        opsLayout->addWidget(b);
        return b;
    };
    btNew = button("btNew", QStringLiteral("添加条件"));
    btDel = button("btDel", QStringLiteral("删除条件"));
    btReplace = button("btReplace", QStringLiteral("替换条件"));
    btClear = button("btClear", QStringLiteral("清除条件"));
    opsLayout->addStretch();
    btOk = button("btOk", QStringLiteral("确    定"));
    btCancel = button("btCancel", QStringLiteral("取    消"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(gbFilterConditions, 0, 0);
    grid->addLayout(defs, 1, 0);
    grid->addWidget(ops, 0, 1, 2, 1);
    resize(620, 360);

    // Fields: every filterable field with a grid column, by column title.
    ClientDataSet* ds = owner->dataSet();
    // With no FilterFields every visible field qualifies. Otherwise only the listed names qualify:
    // they are separated by ';', trimmed and matched case-insensitively, so " Qty;price" admits
    // the fields Qty and PRICE.
    const QStringList allowed = owner->FilterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < ds->fieldCount(); ++i) {
        Field* f = ds->field(i);
        const bool filterable =
            allowed.isEmpty() ? f->isVisible() : std::any_of(allowed.begin(), allowed.end(), [f](const QString& n) {
                return n.trimmed().compare(f->fieldName(), Qt::CaseInsensitive) == 0;
            });
        // Without a grid no field is offered. A field is added once for each grid column bound to
        // it, under that column's title, so a field shown in two columns is listed twice.
        if (!filterable || !owner->DBGridEH) continue;
        for (int c = 0; c < owner->DBGridEH->gridColumnCount(); ++c) {
            const platform::GridColumn& col = owner->DBGridEH->column(c);
            if (col.fieldName != f->fieldName()) continue;
            // Banded or multi-line titles such as "a|b" or "a\nb" become "a b" in the combo. The
            // item data keeps the field name.
            QString title = col.title.isEmpty() ? f->displayLabel() : col.title;
            cbFields->addItem(
                title.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                f->fieldName());
        }
    }
    const QStringList names = TKingFilterDialog::operatorNames();
    // All operators are filled here, with the operator index as item data. When there is a field,
    // fieldSelected below replaces them with that field's own set.
    for (int i = 0; i < names.size(); ++i) cbConditions->addItem(names[i], i);
    for (const QString& line : TKingFilterDialog::rememberedLines(TKingFilterDialog::dataSetKey(*ds))) addLine(line);
    // The signal is connected only after the combo is filled, so the selection of the first item
    // made by addItem never reached the slot; hence the explicit call.
    connect(cbFields, &QComboBox::currentIndexChanged, this, &TKingFilter::fieldSelected);
    if (cbFields->count() > 0) fieldSelected(0);

    connect(btNew, &QPushButton::clicked, this, &TKingFilter::btNewClick);
    connect(btDel, &QPushButton::clicked, this, &TKingFilter::btDelClick);
    connect(btReplace, &QPushButton::clicked, this, &TKingFilter::btReplaceClick);
    // Clear only empties the list; nothing is stored until OK.
    connect(btClear, &QPushButton::clicked, lbFilter, &QListWidget::clear);
    connect(btOk, &QPushButton::clicked, this, &TKingFilter::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbFilter, &QListWidget::itemDoubleClicked, this, &TKingFilter::loadLine);
}

void TKingFilter::fieldSelected(int index) {
    QElapsedTimer clock;
    clock.start();
    ClientDataSet* ds = m_owner->dataSet();
    // The index is -1 when the combo is cleared or empty. With no field, both combos are left
    // empty.
    Field* f = index >= 0 ? ds->findField(cbFields->itemData(index).toString()) : nullptr;
    cbConditions->clear();
    cbValue->clear();
    if (!f) return;
    const QStringList names = TKingFilterDialog::operatorNames();
    // A Blob field gets no operators. The condition combo is then disabled, and
    // conditionAcceptable refuses the condition.
    for (int op : TKingFilterDialog::operatorsFor(*f)) cbConditions->addItem(names[op], op);
    cbConditions->setEnabled(cbConditions->count() > 0);
    if (cbConditions->count() > 0) cbConditions->setCurrentIndex(0);
    if (f->dataType() == platform::FieldType::Boolean)
        cbValue->addItems({QStringLiteral("True"), QStringLiteral("False")});
    if (!ds->isActive()) return;
    // Filtering is switched off so the sampled values come from every row, not only from the rows
    // the current conditions pass.
    ds->setFiltered(false);
    // Controls are disabled so bound widgets do not follow the cursor while it walks the rows. The
    // catch re-enables them before rethrowing.
    ds->disableControls();
    // The record number is remembered so the cursor can be put back; a value of 0 or less is not
    // restored.
    const int rec = ds->recNo();
    try {
        for (ds->first(); !ds->eof(); ds->next()) {
            const QString v = f->asString();
            // Only distinct, non-empty values are added, compared exactly and case-sensitively.
            if (!v.isEmpty() && cbValue->findText(v, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
                cbValue->addItem(v);
            // Sampling stops after 500 ms, so a large data set offers only the values met up to
            // then.
            if (clock.elapsed() >= 500) break;
        }
        if (rec > 0) ds->setRecNo(rec);
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    // The value box starts blank instead of showing the first sampled value.
    cbValue->setCurrentIndex(-1);
    cbValue->setEditText(QString());
}

// For example, "or", field QTY, operator 3 and value 10 give "1;QTY;3;10;". With no link selected,
// link 0 is stored.
QString TKingFilter::currentLine() const {
    return QStringLiteral("%1;%2;%3;%4;")
        .arg(cbLink->currentIndex() < 0 ? 0 : cbLink->currentIndex())
        .arg(cbFields->currentData().toString())
        .arg(cbConditions->currentData().toInt())
        .arg(cbValue->currentText());
}

// The first line shows no link word, and a field missing from the data set shows its stored name.
// A line with fewer than four parts is shown exactly as stored.
QString TKingFilter::lineText(const QString& line, bool first) const {
    const QStringList p = line.split(QLatin1Char(';'));
    if (p.size() < 4) return line;
    QString label = p[1];
    if (Field* f = m_owner->dataSet()->findField(p[1])) label = f->displayLabel();
    const QString link = first ? QString() : (p[0].toInt() == 0 ? QStringLiteral("并且") : QStringLiteral("或者"));
    return link + QLatin1Char(' ') + label + QLatin1Char(' ') + TKingFilterDialog::operatorNames().value(p[2].toInt()) +
           QLatin1Char(' ') + p[3] + QStringLiteral(" ;");
}

void TKingFilter::addLine(const QString& line) {
    // Whether the list is still empty decides if this line drops its link word.
    auto* item = new QListWidgetItem(lineText(line, lbFilter->count() == 0), lbFilter);
    item->setData(Qt::UserRole, line);
    lbFilter->setCurrentItem(item);
}

// Needed after a delete, because a line that has just become the first must lose its link word.
void TKingFilter::relabel() {
    for (int i = 0; i < lbFilter->count(); ++i)
        lbFilter->item(i)->setText(lineText(lbFilter->item(i)->data(Qt::UserRole).toString(), i == 0));
}

QStringList TKingFilter::lines() const {
    QStringList r;
    for (int i = 0; i < lbFilter->count(); ++i) r << lbFilter->item(i)->data(Qt::UserRole).toString();
    return r;
}

bool TKingFilter::conditionAcceptable() {
    // Having no field or no operator (for example a Blob field) refuses the condition without a
    // message.
    if (cbFields->currentIndex() < 0 || cbConditions->currentIndex() < 0) return false;
    Field* f = m_owner->dataSet()->findField(cbFields->currentData().toString());
    // A field name no longer in the data set is let through unchecked.
    if (!f) return true;
    const QString error =
        TKingFilterDialog::valueError(*f, cbConditions->currentData().toInt(), cbValue->currentText());
    if (error.isEmpty()) return true;
    platform::DialogService::inform(error, windowTitle(), platform::MsgIcon::Warning);
    cbValue->setFocus();
    return false;
}

bool TKingFilter::btNewClick() {
    if (!conditionAcceptable()) return false;
    addLine(currentLine());
    return true;
}

void TKingFilter::btDelClick() {
    // Deleting a null current item does nothing. Afterwards the last line becomes current.
    delete lbFilter->currentItem();
    relabel();
    if (lbFilter->count() > 0) lbFilter->setCurrentRow(lbFilter->count() - 1);
}

void TKingFilter::btReplaceClick() {
    QListWidgetItem* old = lbFilter->currentItem();
    // The new condition is checked before the old line goes, so a refused replacement keeps the
    // old line. An accepted one is appended at the end rather than put in the old line's place.
    if (!old || !conditionAcceptable()) return;
    delete old;
    relabel();
    btNewClick();
}

void TKingFilter::loadLine(QListWidgetItem* item) {
    if (!item) return;
    const QStringList p = item->data(Qt::UserRole).toString().split(QLatin1Char(';'));
    if (p.size() < 4) return;
    cbLink->setCurrentIndex(p[0].toInt());
    const int fi = cbFields->findData(p[1]);
    if (fi >= 0) {
        cbFields->setCurrentIndex(fi);
        // Called explicitly because setCurrentIndex emits nothing when fi is already current. The
        // operators and values must be rebuilt before the stored operator is looked up.
        fieldSelected(fi);
    }
    const int oi = cbConditions->findData(p[2].toInt());
    if (oi >= 0) cbConditions->setCurrentIndex(oi);
    // Set last, because fieldSelected clears the value text.
    cbValue->setEditText(p[3]);
}

void TKingFilter::btOkClick() {
    // With an empty list the user may have the condition in the boxes added. If it is refused, the
    // form stays open; if the user answers No, the form goes on with no lines.
    if (lbFilter->count() == 0 &&
        platform::DialogService::ask(QStringLiteral("是否将定义的条件添加至列表？"), QStringLiteral("万能过滤"),
                                     platform::MsgIcon::Question, platform::Yes | platform::No,
                                     platform::No) == platform::Yes)
        if (!btNewClick()) return;
    const QStringList l = lines();
    // The lines are stored even when empty, which removes the data set's remembered lines. The
    // owner is told only of a non-empty list.
    TKingFilterDialog::rememberLines(TKingFilterDialog::dataSetKey(*m_owner->dataSet()), l);
    if (!l.isEmpty()) m_owner->setLines(l);
    accept();
}
