#pragma once
// Asks for the application server's host name or address and its port. OK
// tries the server first: only an address that answered is kept (in
// SysConfig.ini of the program folder); one that did not is said, and the
// dialog stays for the user to correct it.

#include <QDialog>
#include <QPoint>

class QLineEdit;
class QPushButton;
class QLabel;
class QSpinBox;

class TFrmSeverAdress : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSeverAdress(QWidget* parent = nullptr);

    QLineEdit* EditSeverAddress;
    QSpinBox* EditPort;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // A workstation whose till can sell without the server: a server that
    // does not answer is followed by the question whether to sign in offline.
    void setOfflineOffered(bool offered) { m_offlineOffered = offered; }
    // The dialog was accepted for signing in offline (nothing was written).
    bool offlineChosen() const { return m_offlineChosen; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOkClick();
    QLabel* m_picture;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_shown = false;
    bool m_offlineOffered = false;
    bool m_offlineChosen = false;
};
