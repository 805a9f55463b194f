#include "StartUp.h"
#include "session/SessionState.h"
#include "session/TFrmSeverAdress.h"
#include "session/TfrmLogin.h"
#include "session/TfrmStart.h"
#include "session/TfrmZTLogin.h"

#include "data/TData.h"
#include "net/ServerConnection.h"
#include "data/TDataBb.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace app {

StartUp::StartUp() = default;

StartUp::~StartUp() {
    m_main.reset();
    m_dataBb.reset();
    m_data.reset();
}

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

    try {
        {
            TFrmSeverAdress address;
            if (address.exec() != QDialog::Accepted) {
                shutDown();
                return false;
            }
        }
        {
            TfrmZTLogin accounts;
            if (!accounts.usable() || accounts.exec() != QDialog::Accepted) {
                shutDown();
                return false;
            }
        }
        {
            TfrmLogin login;
            if (!login.usable() || login.exec() != QDialog::Accepted) {
                shutDown();
                return false;
            }
        }
    } catch (const std::exception&) {
        // An error while a dialog is being made ends the program quietly.
        shutDown();
        return false;
    }

    // When the server ends the sign-in (idle hours) the user signs in again; open windows stay.
    m_data->cn->setSignInRenewer([] {
        TfrmLogin again(nullptr, TfrmLogin::Renewal);
        return again.usable() && again.exec() == QDialog::Accepted;
    });

    splash.repaint();
    m_main = std::make_unique<TfrmMain>();
    // Without a window manager (a bare X server) maximising does nothing: fill the screen first.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) m_main->setGeometry(screen->availableGeometry());
    m_main->showMaximized();
    splash.close();
    QApplication::setApplicationDisplayName(session::ProductTitle());
    return true;
}

}  // namespace app
