#pragma once
// The name dialog: one labelled edit, "确认" and "取消". Returns the typed
// text, or an empty text when cancelled or left empty.

#include "widgets/FrmRoot.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace printing {

class TfrmInputString : public platform::TFrmRoot {
    Q_OBJECT
public:
    explicit TfrmInputString(QWidget* parent = nullptr);

    void setLabel(const QString& text);
    void setProposal(const QString& text);
    // The typed text after "确认"; empty otherwise.
    QString result() const { return m_result; }

    // Shows the dialog modally; caption empty: "资料录入".
    static QString ask(QWidget* parent, const QString& caption, const QString& label, const QString& proposal);

private:
    void confirm();

    QLabel* m_label;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_result;
};

}  // namespace printing
