/*
 * Builds a bill header's controls and names the header's fields. LabelField strips blanks and
 * colons from a label and stores it on the field definition, so it lasts across reopening, and on
 * the live field when one exists. A BillHeaderFields holds the panel, the grid and the data
 * source. Each factory creates one data control, binds it to the source and field, then place puts
 * the label and control on the grid and labels the field. check is the one exception: its box
 * carries the caption itself.
 */
#include "BillHeaderFields.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"

#include <QGridLayout>
#include <QLabel>

using platform::ClientDataSet;

void LabelField(ClientDataSet& ds, const QString& field, const QString& label) {
    QString text = label;
    // Both ASCII and full-width blanks and colons are removed, so "单 号：" becomes "单号".
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000));
    text.remove(QLatin1Char(':'));
    text.remove(QChar(0xFF1A));
    // The definition is changed or declared so the label is still there when the data set is
    // opened again.
    if (platform::FieldDef* def = ds.findFieldDef(field)) {
        def->displayLabel = text;
    } else {
        platform::FieldDef declared(field);
        declared.displayLabel = text;
        ds.addFieldDef(declared);
    }
    // An open data set already has its fields; this updates the live one as well.
    if (platform::Field* f = ds.findField(field)) f->setDisplayLabel(text);
}

BillHeaderFields::BillHeaderFields(QWidget* panel, QGridLayout* grid, platform::DataSource* source)
    : m_panel(panel), m_grid(grid), m_source(source) {}

void BillHeaderFields::place(QWidget* control, const QString& label, const QString& field, int row, int col, int span) {
    auto* caption = new QLabel(label, m_panel);
    // The buddy lets the label's mnemonic move focus to the control.
    caption->setBuddy(control);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid->addWidget(caption, row, col * 2);
    // Column pair col uses grid columns col*2 and col*2+1. With col 1 and span 2 the label is in
    // column 2 and the control starts in column 3, spanning 3 columns (3 to 5) and covering the
    // next pair.
    m_grid->addWidget(control, row, col * 2 + 1, 1, span * 2 - 1);
    // Without a source or data set the control is still placed; only the field label is skipped.
    if (m_source && m_source->dataSet()) LabelField(*m_source->dataSet(), field, label);
}

platform::DBEdit* BillHeaderFields::edit(const char* name, const QString& label, const QString& field, int row, int col,
                                         int span) {
    auto* e = new platform::DBEdit(m_panel);
    e->setObjectName(QLatin1String(name));
    e->setDataSource(m_source);
    e->setDataField(field);
    place(e, label, field, row, col, span);
    return e;
}

platform::DBButtonEdit* BillHeaderFields::buttonEdit(const char* name, const QString& label, const QString& field,
                                                     int row, int col) {
    auto* e = new platform::DBButtonEdit(m_panel);
    e->setObjectName(QLatin1String(name));
    e->setDataSource(m_source);
    e->setDataField(field);
    place(e, label, field, row, col, 1);
    return e;
}

platform::DBComboBox* BillHeaderFields::combo(const char* name, const QString& label, const QString& field,
                                              const QStringList& items, int row, int col) {
    auto* c = new platform::DBComboBox(m_panel);
    c->setObjectName(QLatin1String(name));
    // The items are added before binding, so the field's current value has its entry to match.
    c->addItems(items);
    c->setDataSource(m_source);
    c->setDataField(field);
    place(c, label, field, row, col, 1);
    return c;
}

platform::DBLookupComboBox* BillHeaderFields::lookup(const char* name, const QString& label, const QString& field,
                                                     ClientDataSet* list, int row, int col) {
    auto* c = new platform::DBLookupComboBox(m_panel);
    c->setObjectName(QLatin1String(name));
    c->setDataSource(m_source);
    c->setDataField(field);
    // The list must offer ID and MC columns: ID is stored in the field, MC is shown.
    c->setList(list, QStringLiteral("ID"), QStringLiteral("MC"));
    place(c, label, field, row, col, 1);
    return c;
}

platform::DBCheckBox* BillHeaderFields::check(const char* name, const QString& label, const QString& field, int row,
                                              int col) {
    auto* c = new platform::DBCheckBox(m_panel);
    c->setObjectName(QLatin1String(name));
    c->setText(label);
    c->setDataSource(m_source);
    c->setDataField(field);
    // No separate label: the box goes in the control column of the pair and leaves the label
    // column empty.
    m_grid->addWidget(c, row, col * 2 + 1);
    if (m_source && m_source->dataSet()) LabelField(*m_source->dataSet(), field, label);
    return c;
}
