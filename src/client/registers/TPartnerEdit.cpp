/*
 * Builds the partner editor's two tabs of fields, with each edit bound to the given data source
 * and one column. It then supplies the duplicate-check text and, after a save, re-reads the stored
 * balances. The constructor fills the basic tab through addEdit and adds a bank tab the same way.
 * SetDuplicateValue and MyAfterApplyUpdates override base editor steps, and both use the table and
 * label given at construction.
 */
#include "TPartnerEdit.h"

#include "StoredValues.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataControls.h"

#include <QFormLayout>
#include <QTabWidget>

TPartnerEdit::TPartnerEdit(QWidget* parent, platform::DataSource* source, const QString& table,
                           const QString& nameLabel)
    : TfrmComEdit(parent), m_source(source), m_table(table), m_nameLabel(nameLabel) {
    // The ID edit keeps its binding to the ID field but is not shown.
    RzDBEdit_ID->setDataSource(source);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();
    edBH = addEdit(JBXXLayout, "edBH", "BH", "编号");
    edMC = addEdit(JBXXLayout, "edMC", "MC", "简称");
    edQC = addEdit(JBXXLayout, "edQC", "QC", "全称");
    edLXR = addEdit(JBXXLayout, "edLXR", "LXR", "联系人");
    edDH = addEdit(JBXXLayout, "edDH", "DH", "电话");
    edCZ = addEdit(JBXXLayout, "edCZ", "CZ", "传真");
    edDZ = addEdit(JBXXLayout, "edDZ", "DZ", "地址");
    edWZ = addEdit(JBXXLayout, "edWZ", "WZ", "网址");
    edDY = addEdit(JBXXLayout, "edDY", "DY", "电子邮箱");
    edYB = addEdit(JBXXLayout, "edYB", "YB", "邮编");
    // The status box goes in last, with an empty label. TfrmCustomEdit counts on it being the
    // final row when it inserts the area row just above it.
    cbZT = new platform::DBCheckBox(TabSheet_JBXX);
    cbZT->setObjectName(QStringLiteral("cbZT"));
    cbZT->setText(QStringLiteral("非使用中"));
    cbZT->setDataSource(source);
    cbZT->setDataField(QStringLiteral("ZT"));
    JBXXLayout->addRow(QString(), cbZT);

    // The tab page is created without a parent; addTab gives it one.
    TabSheet_YHXX = new QWidget;
    TabSheet_YHXX->setObjectName(QStringLiteral("TabSheet_YHXX"));
    RzPageClient->addTab(TabSheet_YHXX, QStringLiteral("银行信息"));
    auto* bank = new QFormLayout(TabSheet_YHXX);
    edYHZH = addEdit(bank, "edYHZH", "YHZH", "银行帐号");
    edKHYH = addEdit(bank, "edKHYH", "KHYH", "开户银行");
    edNSH = addEdit(bank, "edNSH", "NSH", "纳税号");
    edBZ = addEdit(bank, "edBZ", "BZ", "备注");
}

// Creates an edit on the form's own widget, binds it to m_source and the named field, and adds it
// as a labelled row. The label bytes are read as UTF-8 so the Chinese captions come through
// intact.
platform::DBEdit* TPartnerEdit::addEdit(QFormLayout* form, const char* name, const char* field, const char* label) {
    auto* e = new platform::DBEdit(form->parentWidget());
    e->setObjectName(QLatin1String(name));
    e->setDataSource(m_source);
    e->setDataField(QLatin1String(field));
    form->addRow(QString::fromUtf8(label), e);
    return e;
}

void TPartnerEdit::SetDuplicateValue() {
    // The text is the name label in 【】, a bar, then the query that looks up a row with the same
    // short name. For example, label 客户简称 with table KH gives 【客户简称】|select MC from KH where  MC=
    // followed by the quoted MC value.
    strDuplicateValue = QStringLiteral("【") + m_nameLabel + QStringLiteral("】|select MC from ") + m_table +
                        QStringLiteral(" where  MC= ") +
                        QuotedStr(FEditDataSet->value(QStringLiteral("MC")).toString());
}

void TPartnerEdit::MyAfterApplyUpdates() {
    // The base save steps run first. The balances are then read back for the saved row's ID and
    // shown, with any error caught by guardedCall; a row with QMJE 500 and YXJE 200 shows aSJJE
    // 300.
    TfrmComEdit::MyAfterApplyUpdates();
    if (!FEditDataSet) return;
    platform::guardedCall([&] {
        ShowStoredValues(*FEditDataSet,
                         QStringLiteral("select QMJE, YXJE, QMJE-YXJE as aSJJE from ") + m_table +
                             QStringLiteral(" where ID=") +
                             QString::number(FEditDataSet->value(QStringLiteral("ID")).toLongLong()),
                         {QStringLiteral("QMJE"), QStringLiteral("YXJE"), QStringLiteral("aSJJE")});
    });
}
