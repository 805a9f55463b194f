#pragma once
// The splash picture: shown during start-up, and again by the main window's
// "关于" command, where a click on the picture closes it; the program's
// version below it.

#include <QDialog>

class QLabel;

class TfrmStart : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStart(QWidget* parent = nullptr);

    // With the flag set a mouse press on the picture closes the window.
    bool aboutFlag() const { return m_about; }
    void setAboutFlag(bool on) { m_about = on; }

    // The picture drawn when "erp.jpg" is missing.
    static QPixmap builtInPicture(const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* ImageStart;
    QLabel* lblVersion;
    bool m_about = false;
};
