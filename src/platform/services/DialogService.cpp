/*
 * Keeps one process-wide dialog service pointer. It starts at a silent implementation that shows
 * nothing and answers each message box with its default or first offered button. install() swaps
 * the pointer. ask() and inform() build a MessageRequest and send it through instance().
 */
#include "DialogService.h"

namespace platform {
namespace {

// Answers without showing anything: used until a real service is installed.
class SilentDialogService final : public DialogService {
public:
    int message(const MessageRequest& r) override {
        if (r.defaultButton != NoButton) return r.defaultButton;
        // Fallback order is Ok, Yes, No, Cancel, Abort, Retry, Ignore, so buttons Yes|No|Cancel
        // with no default answer Yes.
        for (int b : {Ok, Yes, No, Cancel, Abort, Retry, Ignore})
            if (r.buttons & b) return b;
        return Ok;
    }
    void error(const QString&) override {}
    QString openFile(FileRequest&) override { return {}; }
    QString saveFile(FileRequest&) override { return {}; }
    bool startProgram(const QString&, const QStringList&) override { return false; }
    bool openUrl(const QString&) override { return false; }
    void beep() override {}
};

SilentDialogService g_silent;
DialogService* g_current = &g_silent;

}  // namespace

bool DialogService::printPreview(const QString&, const std::function<void(QPrinter&)>&) { return false; }

DialogService& DialogService::instance() { return *g_current; }

DialogService* DialogService::install(DialogService* service) {
    DialogService* previous = g_current;
    g_current = service ? service : &g_silent;
    // Hands back null instead of the silent default, so a caller that later reinstalls the
    // returned value reaches the silent service through the null branch above.
    return previous == &g_silent ? nullptr : previous;
}

int DialogService::ask(const QString& text, const QString& caption, MsgIcon icon, int buttons, int defaultButton) {
    return instance().message({text, caption, icon, buttons, defaultButton});
}

void DialogService::inform(const QString& text, const QString& caption, MsgIcon icon) {
    instance().message({text, caption, icon, Ok, Ok});
}

}  // namespace platform
