/*
 * Builds the read-only record card: a form layout of captioned labels above a right-aligned close
 * button. Subclasses add rows with addLabel and fill the returned labels themselves.
 */
#include "TFrmRecordCard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmRecordCard::TFrmRecordCard(QWidget* parent, const QString& name, const QString& title) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    m_form = new QFormLayout;
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // As the default button, it is the one Enter presses.
    btnClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addLayout(buttons);
    // Closing rejects the dialog, so exec returns Rejected.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QLabel* TFrmRecordCard::addLabel(const char* name, const char* caption) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    // The caption is read as UTF-8 bytes, while the object name is taken as Latin-1.
    m_form->addRow(QString::fromUtf8(caption), l);
    return l;
}
