// Long work off the GUI thread: progress while the GUI keeps running, cancel
// from the dialog, and failures handed back to the caller.

#include "WidgetTestSupport.h"
#include "widgets/BackgroundCall.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <stdexcept>

using namespace Qt::StringLiterals;

using platform::BackgroundCall;

namespace {

QProgressDialog* progressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(BackgroundCall::kDialogName) && w->isVisible())
            return qobject_cast<QProgressDialog*>(w);
    return nullptr;
}

}  // namespace

TEST(BackgroundCall, WorkRunsOffTheGuiThreadWhileTheGuiKeepsRunning) {
    widgettest::app();
    QWidget window;
    window.show();
    QThread* gui = QThread::currentThread();
    QThread* ranOn = nullptr;
    int guiTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++guiTicks; });
    ticker.start(10);
    int maximumSeen = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QProgressDialog* d = progressDialog()) maximumSeen = std::max(maximumSeen, d->value());
    });
    watch.start(20);
    const bool done = BackgroundCall::run(&window, u"正在计算…"_s, [&](BackgroundCall& call) {
        ranOn = QThread::currentThread();
        for (int i = 1; i <= 10; ++i) {
            QThread::msleep(60);
            call.setProgress(i, 10);
        }
    });
    EXPECT_TRUE(done);
    EXPECT_NE(ranOn, gui);
    EXPECT_GT(guiTicks, 10);               // the GUI's own timers ran meanwhile
    EXPECT_GT(maximumSeen, 0);             // the dialog came up and moved
    EXPECT_EQ(progressDialog(), nullptr);  // and is gone afterwards
}

TEST(BackgroundCall, CancelStopsTheWorkAndFailuresReachTheCaller) {
    widgettest::app();
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [] {
        if (QProgressDialog* d = progressDialog())
            if (auto* button = d->findChild<QPushButton*>(); button && button->isEnabled()) button->click();
    });
    canceller.start(20);
    int steps = 0;
    const bool done = BackgroundCall::run(nullptr, u"正在导出…"_s, [&](BackgroundCall& call) {
        while (!call.isCancelled() && steps < 1000) {
            QThread::msleep(10);
            ++steps;
        }
    });
    canceller.stop();
    EXPECT_FALSE(done);
    EXPECT_LT(steps, 1000);

    // a short failing call: no dialog, the exception comes back
    EXPECT_THROW(BackgroundCall::run(nullptr, u"x"_s, [](BackgroundCall&) { throw std::runtime_error("server gone"); }),
                 std::runtime_error);
    EXPECT_EQ(progressDialog(), nullptr);
}
