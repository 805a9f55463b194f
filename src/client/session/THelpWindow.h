#pragma once
// The program's own help window: the pages of the help folder in a text
// browser, with contents, back and forward. Links to other places open in
// the system's browser (or say where to go when none opens).

#include <QWidget>

class QTextBrowser;
class QPushButton;
class QUrl;

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    // `folder`: the help folder (holding index.html).
    THelpWindow(const QString& folder, QWidget* parent = nullptr);

    // Shows the page (a file name of the folder, with an optional #anchor).
    void showPage(const QString& page);

    QTextBrowser* Browser;
    QPushButton* btnIndex;
    QPushButton* btnBack;
    QPushButton* btnForward;
    QPushButton* btnClose;

private:
    void linkClicked(const QUrl& url);
    QString m_folder;
};
