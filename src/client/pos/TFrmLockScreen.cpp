/*
 * Shows a full-screen, frameless, always-on-top lock that only a successful Unlock closes; reject
 * and closeEvent do nothing until m_open is set. Unlock accepts only the cashier who is signed in
 * or SYS. It checks the password by signing in on a separate server connection, and checks the
 * password stored in the till's local store when the server cannot be reached. Every refusal shows
 * a warning and leaves the lock up.
 */
#include "TFrmLockScreen.h"
#include "TillEntry.h"
#include "TillLocalStore.h"

#include "data/TData.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "session/SessionState.h"

#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::DialogService;

namespace {

// The comparison ignores case, so "sys" also counts.
bool isSys(const QString& code) { return code.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0; }

// Without the server: the password kept at the user's last online sign-in here
// (a wrong one leaves `why` empty: the lock says so in its own words).
bool offlinePasswordOpens(const QString& user, const QString& password, QString& why) {
    // One local store per account; when the store file is missing the result is simply false.
    const QString path = TillLocalStore::PathFor(CurrentAccountNo);
    try {
        TillUser known;
        if (QFile::exists(path) && TillLocalStore(path).CheckUser(user, password, known)) return true;
    } catch (const TillStoreError& e) {
        // A store error's own message is shown instead of the generic wrong-password text.
        why = e.message();
    }
    return false;
}

// Signs in on a connection of its own (the till's own sign-in stays as it is).
bool passwordOpens(const QString& user, const QString& password, QString& why) {
    // Without a data module or connection the result is false with `why` empty, which shows the
    // generic message.
    if (!Data || !Data->cn) return false;
    platform::ServerConnection check;
    // The check uses the till's server address but its own session, so signing out below leaves
    // the till's session untouched.
    check.followAddressOf(Data->cn.get());
    try {
        check.open();
        check.signIn(CurrentAccountNo, user, password, LoginComputer);
        check.signOut();
        check.close();
        return true;
    } catch (const platform::ServerError& e) {
        // Only transport errors fall back to the stored password; a server that answers "wrong
        // password" is never bypassed.
        if (e.isTransportError()) {  // a till selling offline is not locked until the server is back
            check.close();
            return offlinePasswordOpens(user, password, why);
        }
        using Code = platform::ServerError::ErrorCode;
        // Throttling gets a wait message. Wrong password and unknown user get the same text, so
        // the message does not reveal which was wrong. Any other error shows the server's message.
        why = e.code() == Code::Throttled ? QStringLiteral("密码错误次数太多，请稍后再试！")
              : e.code() == Code::WrongPassword || e.code() == Code::WrongUser ? QStringLiteral("密码错误，不能解锁！")
                                                                               : e.message();
    }
    check.close();
    return false;
}

}  // namespace

TFrmLockScreen::TFrmLockScreen(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmLockScreen"));
    setWindowTitle(QStringLiteral("锁屏"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    till::TakeKeyboardWhenShown(this);
    auto* title = new QLabel(QStringLiteral("收银台已锁定"), this);
    title->setObjectName(QStringLiteral("LabelLocked"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 28pt; font-weight: bold; color: navy;"));
    // Starts filled with the cashier who is signed in.
    EditUser = new QLineEdit(LoginUserCode, this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    btnUnlock = new QPushButton(QStringLiteral("解锁"), this);
    btnUnlock->setObjectName(QStringLiteral("btnUnlock"));
    // With auto-default off, Enter in the fields does not click the button; the password box's
    // returnPressed calls Unlock itself.
    btnUnlock->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户："), EditUser);
    form->addRow(QStringLiteral("密码："), EditPassword);
    form->addRow(QString(), btnUnlock);
    auto* box = new QWidget(this);
    box->setLayout(form);
    box->setMaximumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(box, 0, Qt::AlignHCenter);
    layout->addStretch(2);

    connect(btnUnlock, &QPushButton::clicked, this, &TFrmLockScreen::Unlock);
    connect(EditPassword, &QLineEdit::returnPressed, this, &TFrmLockScreen::Unlock);
    connect(EditUser, &QLineEdit::returnPressed, this, [this] { EditPassword->setFocus(); });
}

int TFrmLockScreen::exec() {
    // Full screen is set each time the lock is shown.
    setWindowState(windowState() | Qt::WindowFullScreen);
    EditPassword->setFocus();
    return QDialog::exec();
}

void TFrmLockScreen::Unlock() {
    const QString user = EditUser->text().trimmed();
    // the cashier who locked the till, or the administrator
    if (user.compare(LoginUserCode, Qt::CaseInsensitive) != 0 && !isSys(user)) {
        DialogService::inform(QStringLiteral("只有当前收银员或系统管理员才能解锁！"), windowTitle(),
                              platform::MsgIcon::Warning);
        EditUser->setText(LoginUserCode);
        EditPassword->setFocus();
        return;
    }
    QString why;
    if (!passwordOpens(user, EditPassword->text(), why)) {
        DialogService::inform(why.isEmpty() ? QStringLiteral("密码错误，不能解锁！") : why, windowTitle(),
                              platform::MsgIcon::Warning);
        EditPassword->clear();
        EditPassword->setFocus();
        return;
    }
    // From this point on, reject and closeEvent let the dialog close.
    m_open = true;
    EditPassword->clear();
    accept();
}

void TFrmLockScreen::reject() {
    if (m_open) QDialog::reject();  // Esc leaves the lock shut
}

void TFrmLockScreen::closeEvent(QCloseEvent* event) {
    // Closing the window some other way is ignored while the lock is shut.
    if (!m_open)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
