/*
 * Signs a user in to the chosen account set. The constructor asks the server connection whether
 * the account set may be used and, if it may, fills the code list with the codes and names the
 * server gives. showEvent then runs once and restores the code last used on this computer from
 * Login.ini. OK sends the code and password to the server and, on success, fills the session
 * globals before accepting. done writes the code back to Login.ini however the dialog closes.
 */
#include "TfrmLogin.h"
#include "HelpBook.h"
#include "PasswordHash.h"
#include "PasswordPrompt.h"
#include "SessionState.h"

#include "Protocol.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DialogButtons.h"
#include "widgets/EnterAsTab.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using platform::DialogService;
using platform::MsgIcon;

TfrmLogin::TfrmLogin(QWidget* parent, Mode mode) : QDialog(parent), m_mode(mode) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));

    auto* layout = new QVBoxLayout(this);
    auto* banner = new QLabel(session::ProductTitle(), this);
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(48);
    banner->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1e5aa0, "
                       "stop:1 #4f8fd6); color: white; font-size: 18px; font-weight: bold;"));
    layout->addWidget(banner);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户代码:"), this), 0, 0);
    cbCode = new QComboBox(this);
    cbCode->setObjectName(QStringLiteral("cbCode"));
    cbCode->setEditable(true);
    // Typed codes are not added to the list.
    cbCode->setInsertPolicy(QComboBox::NoInsert);
    // The drop-down shows two columns, code and name, as a table. Column 0 stays the combo's text,
    // so the edit holds a code, and item 0 of each row also carries the no-password flag.
    m_codes = new QStandardItemModel(0, 2, this);
    m_codes->setHorizontalHeaderLabels({QStringLiteral("用户代码"), QStringLiteral("用户名称")});
    auto* view = new QTableView(cbCode);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    cbCode->setModel(m_codes);
    cbCode->setView(view);
    cbCode->setModelColumn(0);
    cbCode->setMinimumWidth(200);
    grid->addWidget(cbCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("登录密码:"), this), 1, 0);
    edtPassword = session::NewPasswordEdit(this, QStringLiteral("edtPassword"));
    grid->addWidget(edtPassword, 1, 1);
    auto* hint1 = new QLabel(QStringLiteral("初始密码为空"), this);
    hint1->setObjectName(QStringLiteral("lblHint1"));
    auto* hint2 = new QLabel(QStringLiteral("直接确定即可"), this);
    hint2->setObjectName(QStringLiteral("lblHint2"));
    hint1->setStyleSheet(QStringLiteral("color: #1e5aa0;"));
    hint2->setStyleSheet(QStringLiteral("color: #1e5aa0;"));
    grid->addWidget(hint1, 2, 1);
    grid->addWidget(hint2, 3, 1);
    m_hint1 = hint1;
    m_hint2 = hint2;
    layout->addLayout(grid);

    const platform::DialogButtons buttons = platform::addDialogButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    // OK stays off until showEvent or a typed code finds a non-empty code on a usable account set.
    btnOk->setEnabled(false);

    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(cbCode, &QComboBox::editTextChanged, this, [this](const QString& text) {
        btnOk->setEnabled(m_usable && !text.isEmpty());
        showHint(text);
    });
    new platform::EnterAsTab(this);
    AddHelpKey(this, QStringLiteral("start"));

    QString account = CurrentAccountNo;
    // A true answer means the server refused the account set: every input is disabled and the code
    // list stays empty.
    const bool blocked = Data->cn->connectAct(QString(), account, QString(), QString());
    m_usable = !blocked;
    if (blocked) {
        cbCode->setEnabled(false);
        edtPassword->setEnabled(false);
        btnOk->setEnabled(false);
    } else {
        fillCodes();
    }
}

TfrmLogin::~TfrmLogin() = default;

QString TfrmLogin::loginIniPath() { return session::ProgramFile(QStringLiteral("System/Login.ini")); }

void TfrmLogin::fillCodes() {
    // Before sign-in the server gives the codes and names only.
    for (const platform::LoginUser& u : Data->cn->loginUsers(CurrentAccountNo)) {
        auto* code = new QStandardItem(u.code);
        // The no-password flag that showHint reads back.
        code->setData(u.noPassword, Qt::UserRole);
        m_codes->appendRow({code, new QStandardItem(u.name)});
    }
}

void TfrmLogin::showHint(const QString& code) {
    bool none = false;
    // The match ignores case and surrounding spaces, so "sys " matches "SYS"; when no row matches,
    // the hints stay hidden.
    for (int r = 0; r < m_codes->rowCount(); ++r)
        if (m_codes->item(r, 0)->text().compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            none = m_codes->item(r, 0)->data(Qt::UserRole).toBool();
    m_hint1->setVisible(none);
    m_hint2->setVisible(none);
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    // The System folder must exist so that Login.ini can be written there when the dialog closes.
    QDir().mkpath(session::ProgramFile(QStringLiteral("System")));
    try {
        LoginComputer = GetLocalComputerName();
    } catch (const std::exception&) {
        // Without a computer name, the stored code is kept under the "localhost" section.
        LoginComputer = QStringLiteral("localhost");
    }
    QSettings ini(loginIniPath(), QSettings::IniFormat);
    // No list row is chosen, so the edit text comes only from the stored code, and falls back to
    // SYS when none is stored for this computer.
    cbCode->setCurrentIndex(-1);
    cbCode->setEditText(ini.value(LoginComputer + QStringLiteral("/uCode")).toString());
    if (cbCode->currentText().isEmpty()) cbCode->setEditText(QStringLiteral("SYS"));
    // Renewal replaces the stored code with the signed-in user's code and locks the field.
    if (m_mode == Renewal) {
        cbCode->setEditText(LoginUserCode);
        cbCode->setEnabled(false);
    }
    btnOk->setEnabled(m_usable && !cbCode->currentText().isEmpty());
    showHint(cbCode->currentText());
    if (m_usable) edtPassword->setFocus();
}

void TfrmLogin::done(int result) {
    // accept, reject and closing the window all pass through done. The flag makes the code be
    // saved once, even when the dialog was cancelled.
    if (!m_closed) {
        m_closed = true;
        QSettings ini(loginIniPath(), QSettings::IniFormat);
        ini.setValue(LoginComputer + QStringLiteral("/uCode"), cbCode->currentText());
        ini.sync();
        Data->AppUser->close();
    }
    QDialog::done(result);
}

void TfrmLogin::btnOkClick() {
    using shopdesk::protocol::ErrorCode;
    const QString code = cbCode->currentText();
    try {
        // The server checks the password; the stored hash never comes here.
        const QJsonObject user = Data->cn->signIn(CurrentAccountNo, code, edtPassword->text(), LoginComputer);
        LoginUserID = user.value(QStringLiteral("ID")).toInt();
        LoginUserCode = user.value(QStringLiteral("uCode")).toString();
        LoginUserName = user.value(QStringLiteral("uName")).toString();
        LoginUserGroup = user.value(QStringLiteral("gName")).toString();
        LoginMustChangePassword = user.value(shopdesk::protocol::key::MustChangePassword).toBool();
        // What the password window compares the old password against.
        LoginUserPassword = session::HashPassword(edtPassword->text());
    } catch (const platform::ServerError& e) {
        if (e.code() == ErrorCode::WrongUser) {
            DialogService::ask(QStringLiteral("无效的用户代码,请重新输入!"), QStringLiteral("系统登录"), MsgIcon::Error,
                               platform::Ok);
            // Code failures and password failures are counted separately. The fifth failure of
            // either kind rejects the dialog below: for example, m_passwordFailures reaching 5
            // exceeds 4.
            ++m_codeFailures;
            cbCode->setFocus();
        } else if (session::IsPasswordRefusal(e)) {
            // A Throttled code gets its own message; any other refusal is reported as a wrong
            // password.
            DialogService::ask(e.code() == ErrorCode::Throttled ? QStringLiteral("密码错误次数过多, 请稍后再试!")
                                                                : QStringLiteral("无效的密码, 请重新输入!"),
                               QStringLiteral("系统登录"), MsgIcon::Error, platform::Ok);
            ++m_passwordFailures;
            edtPassword->setFocus();
            edtPassword->selectAll();
        } else {
            // Other server errors are shown as the server worded them and are not counted as
            // failures.
            DialogService::instance().error(e.message());
            return;
        }
        if (m_codeFailures > 4 || m_passwordFailures > 4) reject();
        return;
    } catch (...) {
        // Failures that are not server errors go to the common error reporter, and the dialog
        // stays open.
        platform::reportError(std::current_exception());
        return;
    }
    // Reached only when signIn returned and the session globals are filled.
    accept();
}
