/*
 * Builds the OK/Cancel row and appends it to the caller's layout. Only Cancel is connected (to
 * reject), so the dialog must connect OK itself.
 */
#include "DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace platform {

DialogButtons addDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& okText, const QString& cancelText) {
    DialogButtons b{};
    b.row = new QHBoxLayout;
    // The stretch comes first, so both buttons sit at the right edge.
    b.row->addStretch();
    b.ok = new QPushButton(okText, dialog);
    b.ok->setObjectName(QStringLiteral("btnOk"));
    b.cancel = new QPushButton(cancelText, dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    layout->addLayout(b.row);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

}  // namespace platform
