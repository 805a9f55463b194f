#pragma once
// An X display without a window manager, as a till or a kiosk screen runs:
// an Xvfb of the test program's own, started before its application, and
// keys typed as the keyboard types them (the display's own input, to whatever
// window holds its focus). Tests skip where there is no Xvfb or xdotool.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <string>

namespace kiosk {

class KioskDisplay {
public:
    static KioskDisplay& instance() {
        static KioskDisplay d;
        return d;
    }
    bool up() const { return m_number >= 0; }
    ~KioskDisplay() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    KioskDisplay() {
        using namespace Qt::StringLiterals;
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            return;
        int number = 90 + int(getpid() % 200);  // a free display number
        while (QFile::exists(u"/tmp/.X%1-lock"_s.arg(number)) || QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number)))
            ++number;
        const std::string display = ":" + std::to_string(number);
        m_pid = fork();
        if (m_pid == 0) {
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (m_pid < 0) return;
        // up when its socket is there
        for (int i = 0; i < 100 && !QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number)); ++i) usleep(100 * 1000);
        if (!QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number))) return;
        m_number = number;
        qputenv("DISPLAY", QByteArray::fromStdString(display));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    pid_t m_pid = -1;
    int m_number = -1;
};

// Keys through the display, to the window that has its keyboard focus.
inline void typeKeys(const QStringList& keys) {
    QString command = QStringLiteral("xdotool key --delay 30");
    for (const QString& a : keys) command += QLatin1Char(' ') + a;
    ASSERT_EQ(std::system(command.toUtf8().constData()), 0) << command.toStdString();
    QTest::qWait(300);  // the display's events reach the application
}

// Whether `window` gets the display's keyboard by itself (a window manager
// would give it); a window that does not is closed, so that the test fails
// instead of waiting for a person.
inline bool hasKeyboard(QWidget* window) {
    const bool got = QTest::qWaitFor(
        [window] {
            QWidget* f = QApplication::focusWidget();
            return f && f->window() == window;
        },
        5000);
    EXPECT_TRUE(got) << window->objectName().toStdString() << " never got the keyboard";
    if (!got) window->close();
    return got;
}

}  // namespace kiosk
