/*
 * A frameless dialog that asks for the server's host and port. On first show it fills the fields
 * from SysConfig.ini. OK probes the address with ReachServer and, only when the server answers,
 * writes the host (and the port when needed) and accepts. When nothing answers and offline sign-in
 * is offered, the user may choose it; the dialog then accepts without writing anything. The title
 * strip serves as a drag handle because the window has no frame.
 */
#include "TFrmSeverAdress.h"
#include "HelpBook.h"
#include "SessionState.h"
#include "SysConfig.h"

#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "widgets/DialogButtons.h"
#include "widgets/EnterAsTab.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

// Without a frame the window has no title bar, hence the drag handling in eventFilter.
TFrmSeverAdress::TFrmSeverAdress(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("FrmSeverAdress"));
    setWindowTitle(QStringLiteral("服务器名称或IP地址"));
    // The style sheet selects by class name and draws the border and background that a frame would
    // give.
    setStyleSheet(QStringLiteral("TFrmSeverAdress { border: 1px solid #1e5aa0; background: #f4f7fb; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 12);
    m_picture = new QLabel(QStringLiteral("  服务器名称或IP地址"), this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setMinimumHeight(40);
    m_picture->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1e5aa0, "
                       "stop:1 #4f8fd6); color: white; font-size: 15px; font-weight: bold;"));
    // The filter lets a press on the strip move the window.
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 4);
    auto* label = new QLabel(QStringLiteral("服务器:"), this);
    // This text stays when the file names no host.
    EditSeverAddress = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    EditSeverAddress->setObjectName(QStringLiteral("EditSeverAddress"));
    EditSeverAddress->setMinimumWidth(220);
    row->addWidget(label);
    row->addWidget(EditSeverAddress);
    auto* portLabel = new QLabel(QStringLiteral("端口:"), this);
    EditPort = new QSpinBox(this);
    EditPort->setObjectName(QStringLiteral("EditPort"));
    EditPort->setRange(1, 65535);
    // The same HostConfig default is used in btnOkClick to decide whether the port has to be
    // written.
    EditPort->setValue(platform::HostConfig().port);
    EditPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    EditPort->setMinimumWidth(70);
    portLabel->setBuddy(EditPort);
    row->addWidget(portLabel);
    row->addWidget(EditPort);
    layout->addLayout(row);

    const platform::DialogButtons buttons = platform::addDialogButtons(this, layout);
    buttons.row->setContentsMargins(16, 4, 16, 0);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;

    connect(btnOk, &QPushButton::clicked, this, &TFrmSeverAdress::btnOkClick);
    new platform::EnterAsTab(this);
    AddHelpKey(this, QStringLiteral("start"));
}

void TFrmSeverAdress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every showing. The guard keeps the centring and field filling to the
    // first, so a later showing keeps the user's edits.
    if (m_shown) return;
    m_shown = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Nothing is written before the server answered: a missing file shows the defaults.
    const QString path = session::SysConfigPath();
    // A missing file gives the defaults; nothing is written here.
    const platform::HostConfig config = platform::ServerConnection::readHostConfig(path, platform::HostConfig());
    if (!config.host.isEmpty()) EditSeverAddress->setText(config.host);
    EditPort->setValue(config.port);
    EditSeverAddress->setFocus();
    EditSeverAddress->selectAll();
}

void TFrmSeverAdress::btnOkClick() {
    const QString host = EditSeverAddress->text().trimmed();
    const int port = EditPort->value();
    const QString path = session::SysConfigPath();
    const session::ServerReply reply =
        host.isEmpty() ? session::ServerReply::Silent : session::ReachServer(path, host, port);
    if (reply == session::ServerReply::NotTrusted) {  // the user was told or asked already
        EditSeverAddress->setFocus();
        EditSeverAddress->selectAll();
        return;
    }
    // m_offlineOffered is set outside this file; without it no answer goes straight to the
    // warning.
    if (reply == session::ServerReply::Silent && !host.isEmpty() && m_offlineOffered) {
        if (platform::DialogService::ask(QStringLiteral("服务器 %1 端口 %2 没有应答。\n"
                                                        "是否离线登录？离线时只能前台销售。")
                                             .arg(host)
                                             .arg(port),
                                         session::ProductTitle(), platform::MsgIcon::Question,
                                         platform::Yes | platform::No, platform::Yes) == platform::Yes) {
            // The caller reads m_offlineChosen; SysConfig.ini is left untouched.
            m_offlineChosen = true;
            accept();
            return;
        }
        EditSeverAddress->setFocus();
        EditSeverAddress->selectAll();
        return;
    }
    if (reply != session::ServerReply::Answered) {
        platform::DialogService::inform(
            host.isEmpty() ? QStringLiteral("请输入服务器名称或IP地址。")
                           : QStringLiteral("服务器 %1 端口 %2 没有应答，请检查服务器名称或IP地址和端口，"
                                            "以及服务器是否已经启动。")
                                 .arg(host)
                                 .arg(port),
            session::ProductTitle(), platform::MsgIcon::Warning);
        EditSeverAddress->setFocus();
        EditSeverAddress->selectAll();
        return;
    }
    // The port is written when the file already has a port line, to keep it current, or when the
    // port differs from the default. Typing the default port with no port line leaves the file
    // without port=.
    const bool portWritten = !session::ReadSysConfigValue(path, QStringLiteral("port")).isEmpty();
    // The host is written first, and if that fails the port is not tried. If the host succeeds but
    // the port fails, the new host is already on disk.
    if (!session::WriteSysConfigHost(path, host) ||
        ((portWritten || port != platform::HostConfig().port) &&
         !session::WriteSysConfigValue(path, QStringLiteral("port"), QString::number(port)))) {
        platform::DialogService::inform(QStringLiteral("无法写入配置文件 %1。").arg(path), session::ProductTitle(),
                                        platform::MsgIcon::Warning);
        // The dialog stays open after the message.
        return;
    }
    accept();
}

bool TFrmSeverAdress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Any button except the right one starts a drag. The offset from the frame's top-left
            // keeps the window from jumping under the cursor.
            if (me->button() != Qt::RightButton) {
                m_dragging = true;
                m_dragFrom = me->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragFrom);
            break;
        case QEvent::MouseButtonRelease: m_dragging = false; break;
        default: break;
        }
    }
    // The event is never consumed here; the label still receives it.
    return QDialog::eventFilter(watched, event);
}
