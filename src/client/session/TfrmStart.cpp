/*
 * Builds a frameless, fixed-size window with the start picture above a version line, centred on
 * the primary screen. The picture is erp.jpg from the program folder, or builtInPicture when that
 * file is missing or will not load. An event filter on the picture closes the window on a mouse
 * press, but only while the about flag is set.
 */
#include "TfrmStart.h"
#include "SessionState.h"
#include "Version.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TfrmStart::TfrmStart(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("frmStart"));
    setFixedSize(400, 324);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ImageStart = new QLabel(this);
    ImageStart->setObjectName(QStringLiteral("ImageStart"));
    ImageStart->setScaledContents(true);
    layout->addWidget(ImageStart, 1);
    lblVersion = new QLabel(QStringLiteral("版本 %1").arg(QLatin1String(shopdesk::version())), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setFixedHeight(24);
    layout->addWidget(lblVersion);

    const QString picture = session::ProgramFile(QStringLiteral("erp.jpg"));
    QPixmap pixmap;
    if (!QFile::exists(picture) || !pixmap.load(picture)) pixmap = builtInPicture(QSize(400, 300));
    ImageStart->setPixmap(pixmap);
    ImageStart->installEventFilter(this);

    // Without a primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TfrmStart::eventFilter(QObject* watched, QEvent* event) {
    // While the flag is off, the press is not consumed and goes on to the base filter, so the
    // splash ignores clicks.
    if (watched == ImageStart && event->type() == QEvent::MouseButtonPress && m_about) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QPixmap TfrmStart::builtInPicture(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(10, 40, 90));
    p.fillRect(pixmap.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    // Draws faint 45-degree lines every 24 pixels, each from (x, height) to (x + height, 0).
    // Starting at x = -height lets them cover the left corner too, so a 400×300 picture gets 30
    // lines.
    for (int x = -size.height(); x < size.width(); x += 24) p.drawLine(x, size.height(), x + size.height(), 0);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Noto Sans CJK SC"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 80, size.width(), 50), Qt::AlignCenter, session::ProductTitle());
    QFont small = title;
    small.setPixelSize(14);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, 135, size.width(), 30), Qt::AlignCenter, QStringLiteral("采购 · 销售 · 库存 · 资金"));
    return pixmap;
}
