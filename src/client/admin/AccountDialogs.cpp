/*
 * Builds the parts that the small account-set dialogs share. layOut gives the dialog a vertical
 * layout that holds a form, and it installs Enter-as-Tab. boundEdit and plainEdit add 50-character
 * edits as form rows, and buttons appends the action and cancel row below the form. layOut must
 * run first: buttons casts dialog->layout() to the QVBoxLayout that layOut made, and the edits
 * take their parent from the form's parent widget. checkNumberAndName checks the typed number and
 * name before a dialog accepts.
 */
#include "AccountDialogs.h"

#include "services/DialogService.h"
#include "widgets/DataControls.h"
#include "widgets/EnterAsTab.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace accountdialogs {

namespace {

// With no hint the edit fills the row. With a hint, the edit and the hint label share one
// horizontal row under the same label.
void addRow(QFormLayout* form, QLineEdit* edit, const char* label, const char* hint) {
    if (!hint) {
        form->addRow(QString::fromUtf8(label), edit);
        return;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(new QLabel(QString::fromUtf8(hint), form->parentWidget()));
    form->addRow(QString::fromUtf8(label), row);
}

}  // namespace

// Rejects empty text and any character above 127 or not a letter or digit. So "A01" passes, while
// "A-01" and a full-width digit fail. checkNumberAndName passes it text that is already trimmed.
bool isAccountNumber(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c.unicode() > 127 || !c.isLetterOrNumber()) return false;
    return true;
}

bool checkNumberAndName(QDialog* dialog, QLineEdit* number, QLineEdit* name) {
    // Each failure shows a warning under the dialog's title, moves the focus to the edit at fault
    // and yields false, so the first failed check stops the rest.
    const auto refuse = [dialog](QLineEdit* edit, const QString& message) {
        platform::DialogService::inform(message, dialog->windowTitle(), platform::MsgIcon::Warning);
        edit->setFocus();
        return false;
    };
    const QString no = number->text().trimmed();
    if (no.isEmpty()) return refuse(number, QStringLiteral("帐套代码不能为空"));
    if (!isAccountNumber(no)) return refuse(number, QStringLiteral("帐套代码只能由字母或数字组成"));
    if (name->text().trimmed().isEmpty()) return refuse(name, QStringLiteral("帐套名称不能为空"));
    return true;
}

QFormLayout* layOut(QDialog* dialog) {
    auto* layout = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    new platform::EnterAsTab(dialog);
    return form;
}

platform::DBEdit* boundEdit(QFormLayout* form, platform::DataSource* source, const char* name, const char* field,
                            const char* label, const char* hint) {
    auto* e = new platform::DBEdit(form->parentWidget());
    e->setObjectName(QLatin1String(name));
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    e->setMaxLength(50);
    addRow(form, e, label, hint);
    return e;
}

QLineEdit* plainEdit(QFormLayout* form, const char* name, const char* label, const char* hint) {
    auto* e = new QLineEdit(form->parentWidget());
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(50);
    addRow(form, e, label, hint);
    return e;
}

// Returns the action button, made the default. The cancel button comes back through *cancel and is
// wired to reject the dialog.
QPushButton* buttons(QDialog* dialog, const char* name, const char* caption, QPushButton** cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* action = new QPushButton(QString::fromUtf8(caption), dialog);
    action->setObjectName(QLatin1String(name));
    action->setDefault(true);
    *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    (*cancel)->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(action);
    row->addWidget(*cancel);
    // Relies on layOut having given the dialog its QVBoxLayout, so the button row lands below the
    // form.
    static_cast<QVBoxLayout*>(dialog->layout())->addLayout(row);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return action;
}

}  // namespace accountdialogs
