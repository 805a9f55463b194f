#pragma once
// Work that can run long (a report, an import, a backup, walking a large data
// set) runs on a worker thread while the window shows a progress dialog with
// a cancel button; the window keeps painting and the dialog keeps moving.
//
//   bool done = platform::BackgroundCall::run(this, "正在导出…", [&](platform::BackgroundCall& call) {
//       platform::ServerConnection cn;            // the worker's own connection
//       cn.followAddressOf(Data->cn.get());
//       for (int i = 0; i < n; ++i) {
//           if (call.isCancelled()) return;       // stop between steps
//           ...
//           call.setProgress(i + 1, n);
//       }
//   });
//
// The work must not touch widgets, nor a data set or connection the GUI
// thread uses: it works on objects of its own and hands results back through
// captured variables, read after run() returns. While it runs the progress
// dialog is application-modal, so no other window starts work meanwhile.
// Cancelling is cooperative: the work sees isCancelled() and returns (or its
// cancel action cuts a waiting call short); run() waits for it. An exception
// thrown by the work is thrown again by run(), unless the user had cancelled:
// then run() answers false.

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class QWidget;

namespace platform {

class BackgroundCall {
public:
    using Work = std::function<void(BackgroundCall& call)>;

    // Runs `work` on a worker thread and returns when it has ended: true when
    // it ran to its end, false when the user cancelled it.
    static bool run(QWidget* parent, const QString& label, const Work& work);

    // For the work (any thread).
    bool isCancelled() const { return m_cancelled.load(); }
    void setProgress(qint64 done, qint64 total);  // total 0: unknown (a busy bar)
    void setLabel(const QString& label);
    // What cancel does besides raising isCancelled(): for work that waits in
    // one long call (a report's query), cut that call short, e.g.
    // call.setCancelAction([cn] { cn->abort(); }). Runs on the GUI thread.
    void setCancelAction(std::function<void()> action);

    // Milliseconds before the dialog appears (short work shows none).
    static constexpr int kShowDelayMs = 300;
    // The progress dialog's object name (tests find it by it).
    static constexpr const char* kDialogName = "BackgroundProgress";

private:
    BackgroundCall() = default;
    void cancel() { m_cancelled.store(true); }
    std::atomic<bool> m_cancelled{false};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    mutable std::mutex m_labelLock;
    std::function<void()> m_cancelAction;  // under m_labelLock
    QString m_label;
    bool m_labelChanged = false;
};

}  // namespace platform
