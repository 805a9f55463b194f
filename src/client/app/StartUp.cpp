#include "StartUp.h"

#include "admin/TfrmSysPassword.h"
#include "data/TData.h"
#include "data/TDataBb.h"
#include "net/ServerConnection.h"
#include "pos/TfrmLsOut.h"
#include "pos/TfrmOfflineLogin.h"
#include "pos/TillSignIn.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/ServerTrust.h"
#include "session/SessionState.h"
#include "session/SysConfig.h"
#include "session/TFrmSeverAdress.h"
#include "session/TfrmLogin.h"
#include "session/TfrmStart.h"
#include "session/TfrmZTLogin.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

namespace app {

StartUp::StartUp() = default;

StartUp::~StartUp() {
    delete m_till.data();
    m_main.reset();
    m_dataBb.reset();
    m_data.reset();
}

TfrmLsOut* StartUp::offlineTill() const { return m_till.data(); }

void StartUp::shutDown() {
    m_dataBb.reset();
    m_data.reset();
}

bool StartUp::run() {
    TfrmStart splash;
    splash.show();
    splash.repaint();
    if (splashMs > 0) {
        QEventLoop wait;
        QTimer::singleShot(splashMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }

    m_data = std::make_unique<TData>();
    m_dataBb = std::make_unique<TDataBb>(*m_data);

    // Every failure on the road ends it with a message; only a cancel is silent.
    const char* stage = "";
    try {
        stage = "连接服务器失败";
        {
            TFrmSeverAdress address;
            address.setOfflineOffered(!OfflineAccountSets().isEmpty());
            if (address.exec() != QDialog::Accepted) {
                shutDown();
                return false;
            }
            if (address.offlineChosen()) {
                splash.close();
                return runOffline(address.EditSeverAddress->text().trimmed(), address.EditPort->value());
            }
        }
        stage = "读取帐套列表失败";
        {
            TfrmZTLogin accounts;
            if (!accounts.usable() || accounts.exec() != QDialog::Accepted) {
                shutDown();
                return false;
            }
        }
        stage = "打开帐套失败";
        {
            TfrmLogin login;
            if (!login.usable()) {
                platform::DialogService::instance().error(
                    QStringLiteral("帐套“%1”无法打开，请与系统管理员联系！").arg(CurrentAccountNo));
                shutDown();
                return false;
            }
            if (login.exec() != QDialog::Accepted) {
                shutDown();
                return false;
            }
            // this workstation's till lets the user sign in while the server is away
            RememberTillUser(login.edtPassword->text());
        }
        // A password someone else set is replaced by the user's own before work starts.
        if (LoginMustChangePassword) {
            // The window deletes itself when it closes.
            auto* change = new TfrmSysPassword;
            QString changed;
            QObject::connect(change, &QDialog::accepted, change,
                             [change, &changed] { changed = change->edtNewPassword->text(); });
            if (change->exec() != QDialog::Accepted) {
                shutDown();
                return false;
            }
            LoginMustChangePassword = false;
            // the password someone else set no longer opens the till offline
            RememberTillUser(changed);
        }
        // When the server ends the sign-in (idle hours) the user signs in again; open windows stay.
        m_data->cn->setSignInRenewer([] {
            TfrmLogin again(nullptr, TfrmLogin::Renewal);
            const bool renewed = again.usable() && again.exec() == QDialog::Accepted;
            if (renewed) RememberTillUser(again.edtPassword->text());
            return renewed;
        });
        stage = "主窗口创建失败";
        splash.repaint();
        m_main = std::make_unique<TfrmMain>();
    } catch (...) {
        const QString detail = platform::errorText(std::current_exception());
        platform::DialogService::instance().error(QString::fromUtf8(stage) +
                                                  (detail.isEmpty() ? QString() : QStringLiteral("：") + detail));
        m_main.reset();
        shutDown();
        return false;
    }

    // Without a window manager (a bare X server) maximising does nothing: fill the screen first.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) m_main->setGeometry(screen->availableGeometry());
    m_main->showMaximized();
    splash.close();
    // The start-up dialogs were modal and so were made the active window when
    // shown; the main window is not, and without a window manager to hand it
    // the keyboard it would stay inactive: keys still reach its focused
    // control, but no control shows that it has the focus.
    m_main->raise();
    m_main->activateWindow();
    // No application display name: the platform would add it to every title,
    // and the main window's title, "<program> - [<child>]" while a child is
    // maximised, would say the program's name twice.
    return true;
}

bool StartUp::runOffline(const QString& host, int port) {
    try {
        // the server named, not yet reached: the till signs in on it once it answers
        const platform::HostConfig config =
            platform::ServerConnection::readHostConfig(session::SysConfigPath(), platform::HostConfig());
        m_data->cn->setHost(host);
        m_data->cn->setPort(port);
        QString certificate = config.certificateFile;
        if (!certificate.isEmpty() && QDir::isRelativePath(certificate))
            certificate = session::ProgramFile(certificate);
        m_data->cn->setHttps(config.tlsFor(host), certificate);
        m_data->cn->setPinnedCertificate(session::TrustedFingerprint(session::TrustedServersPath(), host, port));
        QString password;
        {
            TfrmOfflineLogin login;
            if (!login.usable() || login.exec() != QDialog::Accepted) {
                shutDown();
                return false;
            }
            password = login.password();
        }
        m_till = new TfrmLsOut;
        m_till->FOpenMode = BillOpenMode::Modify;
        m_till->FStartOffline = true;
        m_till->FSignInAgain = TillSignInAgain(password);
        // the till is the program's one window: leaving it ends the program
        QObject::connect(m_till, &QDialog::finished, QCoreApplication::instance(), &QCoreApplication::quit,
                         Qt::QueuedConnection);
        // the program's one window, not a dialog of a hidden one
        m_till->setWindowFlags(Qt::Window);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) m_till->setGeometry(screen->availableGeometry());
        m_till->showMaximized();
    } catch (...) {
        const QString detail = platform::errorText(std::current_exception());
        platform::DialogService::instance().error(QStringLiteral("离线打开前台销售失败") +
                                                  (detail.isEmpty() ? QString() : QStringLiteral("：") + detail));
        delete m_till.data();
        shutDown();
        return false;
    }
    m_till->raise();
    m_till->activateWindow();
    return true;
}

}  // namespace app
