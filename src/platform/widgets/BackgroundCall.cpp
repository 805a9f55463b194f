#include "BackgroundCall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>

namespace platform {

void BackgroundCall::setProgress(qint64 done, qint64 total) {
    m_total.store(total);
    m_done.store(done);
}

void BackgroundCall::setLabel(const QString& label) {
    std::lock_guard<std::mutex> lock(m_labelLock);
    m_label = label;
    m_labelChanged = true;
}

void BackgroundCall::setCancelAction(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(m_labelLock);
    m_cancelAction = std::move(action);
}

bool BackgroundCall::run(QWidget* parent, const QString& label, const Work& work) {
    BackgroundCall call;
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&call, &work, &failure] {
        try {
            work(call);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QProgressDialog dialog(label, QStringLiteral("取消"), 0, 0, parent);
    dialog.setObjectName(QLatin1String(kDialogName));
    dialog.setWindowTitle(parent ? parent->windowTitle() : label);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(kShowDelayMs);
    dialog.reset();  // QProgressDialog shows itself on its own timer otherwise
    dialog.hide();

    auto onCancel = [&call, &dialog] {
        if (call.isCancelled()) return;
        call.cancel();
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(call.m_labelLock);
            action = call.m_cancelAction;
        }
        if (action) action();
        dialog.setLabelText(QStringLiteral("正在取消…"));
        if (auto* button = dialog.findChild<QPushButton*>()) button->setEnabled(false);
        dialog.show();  // a cancelled dialog hides itself; it stays until the work stops
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, onCancel);
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        if (dialog.wasCanceled()) onCancel();  // Esc or the close box
        if (!dialog.isVisible() && !call.isCancelled() && clock.elapsed() >= kShowDelayMs) dialog.show();
        const qint64 total = call.m_total.load(), done = call.m_done.load();
        if (total > 0) {
            // The bar counts in thousandths so that large totals fit an int.
            dialog.setMaximum(1000);
            dialog.setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
        }
        std::lock_guard<std::mutex> lock(call.m_labelLock);
        if (call.m_labelChanged && !call.isCancelled()) {
            dialog.setLabelText(call.m_label);
            call.m_labelChanged = false;
        }
    });
    tick.start(50);
    worker->start();
    // Until the dialog is up, the window paints but takes no input (no second
    // command starts meanwhile); then the dialog's cancel button works.
    QEventLoop loop;
    while (!worker->isFinished()) {
        const auto input = dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(input | QEventLoop::WaitForMoreEvents);
    }
    worker->wait();
    tick.stop();
    dialog.hide();
    if (call.isCancelled()) return false;  // a failure after cancel is the cancel itself
    if (failure) std::rethrow_exception(failure);
    return true;
}

}  // namespace platform
