#include "TFrmSeverAdress.h"
#include "SessionState.h"
#include "SysConfig.h"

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
#include <QVBoxLayout>

TFrmSeverAdress::TFrmSeverAdress(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("FrmSeverAdress"));
    setWindowTitle(QStringLiteral("服务器名称或IP地址"));
    setStyleSheet(QStringLiteral("TFrmSeverAdress { border: 1px solid #1e5aa0; background: #f4f7fb; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 12);
    m_picture = new QLabel(QStringLiteral("  服务器名称或IP地址"), this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setMinimumHeight(40);
    m_picture->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1e5aa0, "
                                            "stop:1 #4f8fd6); color: white; font-size: 15px; font-weight: bold;"));
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 4);
    auto* label = new QLabel(QStringLiteral("服务器:"), this);
    EditSeverAddress = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    EditSeverAddress->setObjectName(QStringLiteral("EditSeverAddress"));
    EditSeverAddress->setMinimumWidth(220);
    row->addWidget(label);
    row->addWidget(EditSeverAddress);
    layout->addLayout(row);

    const platform::DialogButtons buttons = platform::addDialogButtons(this, layout);
    buttons.row->setContentsMargins(16, 4, 16, 0);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;

    connect(btnOk, &QPushButton::clicked, this, &TFrmSeverAdress::btnOkClick);
    new platform::EnterAsTab(this);
}

void TFrmSeverAdress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const QString path = session::SysConfigPath();
    if (!QFile::exists(path)) session::WriteSysConfigHost(path, EditSeverAddress->text());
    EditSeverAddress->setText(session::ReadSysConfigHost(path));
    EditSeverAddress->setFocus();
    EditSeverAddress->selectAll();
}

void TFrmSeverAdress::btnOkClick() {
    session::WriteSysConfigHost(session::SysConfigPath(), EditSeverAddress->text().trimmed());
    accept();
}

bool TFrmSeverAdress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::RightButton) {
                m_dragging = true;
                m_dragFrom = me->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging)
                move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragFrom);
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
