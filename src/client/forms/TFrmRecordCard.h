#pragma once
// A record shown read-only: captioned labels one under another, filled by the
// window, and "关闭" (the default button) at the bottom right, which closes it.

#include <QDialog>

class QFormLayout;
class QLabel;
class QPushButton;

class TFrmRecordCard : public QDialog {
    Q_OBJECT
public:
    QPushButton* btnClose;

protected:
    TFrmRecordCard(QWidget* parent, const QString& name, const QString& title);

    // The next row: `caption` and an empty label named `name`.
    QLabel* addLabel(const char* name, const char* caption);

private:
    QFormLayout* m_form;
};
