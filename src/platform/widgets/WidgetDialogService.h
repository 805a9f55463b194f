#pragma once
// The production dialog service: real message boxes, file dialogs, print
// preview, external programs and the desktop's URL handler.

#include "services/DialogService.h"

class QWidget;

namespace platform {

// What the error box says when the error itself is an engine's message.
inline constexpr const char kFailureSummary[] =
    "操作未能完成：数据库或系统报告了错误。请稍后重试，或将详细信息告知系统管理员。";

class WidgetDialogService final : public DialogService {
public:
    int message(const MessageRequest& request) override;
    void error(const QString& text) override;
    QString openFile(FileRequest& request) override;
    QString saveFile(FileRequest& request) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QString& url) override;
    void beep() override;
    bool printPreview(const QString& caption, const std::function<void(QPrinter&)>& paint) override;

    // "desc|*.a;*.b|desc2|*.c" -> the list of Qt name filters ("desc (*.a *.b)", ...).
    static QStringList qtFilters(const QString& pairs);
    // The calculator of this desktop, or an empty text when none is installed.
    static QString findCalculator();
    // Whether an error text is written for the user (it holds Chinese); an
    // engine's or the system's message in English is shown behind a summary.
    static bool readsAsChinese(const QString& text);

private:
    static QWidget* parentWindow();
    QString fileDialog(FileRequest& request, bool save);
};

}  // namespace platform
