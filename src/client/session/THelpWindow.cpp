/*
 * Shows the help folder's HTML pages in a separate top-level window. The toolbar buttons drive the
 * text browser directly, and the browser's history signals switch Back and Forward on and off.
 * showPage turns a page name, with an optional anchor, into a file URL in the folder. Every
 * clicked link goes through linkClicked, which keeps local pages in the browser and hands other
 * addresses to the dialog service.
 */
#include "THelpWindow.h"

#include "services/DialogService.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelpWindow::THelpWindow(const QString& folder, QWidget* parent) : QWidget(parent, Qt::Window), m_folder(folder) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing deletes the window, so a caller must not use its pointer after the window is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("系统帮助"));
    resize(820, 640);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const auto button = [this, bar](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    btnIndex = button("btnIndex", QStringLiteral("目录(&C)"));
    btnBack = button("btnBack", QStringLiteral("后退(&B)"));
    btnForward = button("btnForward", QStringLiteral("前进(&F)"));
    bar->addStretch();
    btnClose = button("btnClose", QStringLiteral("关闭(&X)"));
    layout->addLayout(bar);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // With link opening off, the browser only emits anchorClicked, so linkClicked decides where
    // each link goes.
    Browser->setOpenLinks(false);
    // Relative names in the pages, such as images, are looked up in the help folder.
    Browser->setSearchPaths({folder});
    layout->addWidget(Browser);

    // There is no history yet; backwardAvailable and forwardAvailable enable the buttons once
    // there is.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
    connect(btnIndex, &QPushButton::clicked, this, [this] { showPage(QStringLiteral("index.html")); });
    connect(btnBack, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(btnForward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(Browser, &QTextBrowser::backwardAvailable, btnBack, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, btnForward, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpWindow::linkClicked);
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = Browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("系统帮助") : QStringLiteral("系统帮助 - ") + title);
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    Browser->setFocus();
}

void THelpWindow::showPage(const QString& page) {
    // The part before the first '#' is the file: "sales.html#tax" opens sales.html in the folder
    // and jumps to the fragment "tax", while a name without '#' gets no fragment.
    const QUrl url = QUrl::fromLocalFile(QDir(m_folder).filePath(page.section(QLatin1Char('#'), 0, 0)));
    QUrl target = url;
    if (page.contains(QLatin1Char('#'))) target.setFragment(page.section(QLatin1Char('#'), 1));
    Browser->setSource(target);
}

// Pages of the folder stay in this window; other addresses go to the
// system's browser, and when none opens the address is said.
void THelpWindow::linkClicked(const QUrl& url) {
    // Relative links are resolved against the page on show, so "b.html" clicked on a page of the
    // folder stays a local file.
    const QUrl resolved = Browser->source().resolved(url);
    if (resolved.isLocalFile() || resolved.scheme().isEmpty()) {
        Browser->setSource(resolved);
        return;
    }
    if (!platform::DialogService::instance().openUrl(resolved.toString()))
        platform::DialogService::instance().error(
            QStringLiteral("无法打开浏览器，请在浏览器中访问 %1").arg(resolved.toString()));
}
