#pragma once
// Asks for the application server's host name or address; the answer is kept
// in SysConfig.ini of the program folder.

#include <QDialog>
#include <QPoint>

class QLineEdit;
class QPushButton;
class QLabel;

class TFrmSeverAdress : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSeverAdress(QWidget* parent = nullptr);

    QLineEdit* EditSeverAddress;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOkClick();
    QLabel* m_picture;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_shown = false;
};
