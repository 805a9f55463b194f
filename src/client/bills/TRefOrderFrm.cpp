/*
 * The reference window for orders, adding a partner filter to TReferBaseFrm. It fills and shows
 * the base's hidden PartnerPanel with a label, a name box and a picker button. A subclass's
 * btnPartnerClick picks the partner and calls SetPartner, and PartnerCondition then narrows the
 * next search to that partner's column.
 */
#include "TRefOrderFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TRefOrderFrm::TRefOrderFrm(const QString& partnerLabel, const QString& partnerColumn, QWidget* parent)
    : TReferBaseFrm(parent), m_partnerColumn(partnerColumn) {
    auto* label = new QLabel(partnerLabel, PartnerPanel);
    cbPartner = new QComboBox(PartnerPanel);
    cbPartner->setObjectName(QStringLiteral("cbPartner"));
    cbPartner->setMinimumWidth(180);
    label->setBuddy(cbPartner);
    btnPartner = new QToolButton(PartnerPanel);
    btnPartner->setObjectName(QStringLiteral("btnPartner"));
    btnPartner->setText(QStringLiteral("..."));
    auto* row = new QHBoxLayout(PartnerPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(cbPartner);
    row->addWidget(btnPartner);
    PartnerPanel->show();
    // The button goes through the virtual btnPartnerClick, so each order kind opens its own
    // picker.
    connect(btnPartner, &QToolButton::clicked, this, [this] { btnPartnerClick(); });
}

// The combo only ever holds the one chosen name; the ID kept in FPartnerID is what filters.
void TRefOrderFrm::SetPartner(qint64 id, const QString& name) {
    FPartnerID = id;
    cbPartner->clear();
    cbPartner->addItem(name);
}

QString TRefOrderFrm::MasterSelect() const {
    // The order's salesperson (YWY) is selected as JSR, so the base grid's "经手人" column shows it.
    return QStringLiteral(" select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.YWY as JSR  from ");
}

QString TRefOrderFrm::PartnerCondition() const {
    // No partner (ID 0 or less) means no filter. Example: vendor 42 on column GYSID gives " and
    // GYSID=42".
    return FPartnerID > 0 ? QStringLiteral(" and %1=%2").arg(m_partnerColumn).arg(FPartnerID) : QString();
}
