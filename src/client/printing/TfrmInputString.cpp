/*
 * A modal dialog asking for one name. confirm() stores the trimmed text and accepts, or warns and
 * rejects when it is empty; cancel clears the result and rejects, so result() is empty on every
 * path but a non-empty confirm. ask() is the one-call form: it sets caption, label and proposal,
 * runs the dialog and returns result().
 */
#include "TfrmInputString.h"

#include "services/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace printing {

TfrmInputString::TfrmInputString(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(u"frmInputString"_s);
    setWindowTitle(u"资料录入"_s);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(u"名称:"_s, this);
    m_label->setObjectName(u"Label1"_s);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"Edit1"_s);
    m_edit->setMinimumWidth(220);
    // The label's mnemonic, if it has one, moves focus to the edit.
    m_label->setBuddy(m_edit);
    row->addWidget(m_label);
    row->addWidget(m_edit, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(u"确认"_s, this);
    m_ok->setObjectName(u"btnOk"_s);
    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"btnCancel"_s);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Enter in the edit triggers confirm.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TfrmInputString::confirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_result.clear();
        reject();
    });
}

void TfrmInputString::setLabel(const QString& text) { m_label->setText(text); }

void TfrmInputString::setProposal(const QString& text) {
    m_edit->setText(text);
    // The proposal is selected so that typing replaces it.
    m_edit->selectAll();
}

void TfrmInputString::confirm() {
    // Leading and trailing spaces are dropped, so "  abc " gives "abc" and all-blank text counts
    // as empty.
    m_result = m_edit->text().trimmed();
    if (m_result.isEmpty()) {
        // The warning names the field by the label's current text.
        platform::DialogService::ask(m_label->text() + u"不能为空, 请重输入!"_s, windowTitle(),
                                     platform::MsgIcon::Warning, platform::Ok);
        // An empty entry closes the dialog with an empty result rather than returning to the edit.
        reject();
        return;
    }
    accept();
}

QString TfrmInputString::ask(QWidget* parent, const QString& caption, const QString& label, const QString& proposal) {
    TfrmInputString dialog(parent);
    if (!caption.isEmpty()) dialog.setWindowTitle(caption);
    if (!label.isEmpty()) dialog.setLabel(label);
    dialog.setProposal(proposal);
    dialog.exec();
    // The dialog is on the stack, so its result is read before it is destroyed on return.
    return dialog.result();
}

}  // namespace printing
