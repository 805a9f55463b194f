#pragma once
// Every prompt a person answers goes through one service: message boxes, the
// error box, file dialogs, print preview, external programs and URLs.
// Production installs the widget implementation; tests install a scripted one
// that records every prompt and answers from a queue.

#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QPrinter;

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };

// Buttons as bit flags; the answer is one of them.
enum MsgButton : int {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};

struct MessageRequest {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    int buttons = Ok;              // MsgButton flags
    int defaultButton = NoButton;  // one MsgButton, NoButton = the first one
};

struct FileRequest {
    QString caption;
    QString filter;  // "数据库文件|*.mdb" style pairs separated by '|'
    QString directory;
    QString proposedName;
    int filterIndex = 1;  // 1-based index of the chosen filter, set on return
};

class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows a message box; returns the button pressed (a MsgButton).
    virtual int message(const MessageRequest& request) = 0;
    // The platform's error box for an error raised by the server or the system.
    virtual void error(const QString& text) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString openFile(FileRequest& request) = 0;
    virtual QString saveFile(FileRequest& request) = 0;
    // Starts an external program (the calculator); false when it could not start.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Opens a URL or a file with the desktop (help, web page, mail).
    virtual bool openUrl(const QString& url) = 0;
    // The system beep.
    virtual void beep() = 0;
    // Print preview of a document: `paint` renders every page onto the printer it
    // is given. Returns false when nothing was shown (the default does nothing).
    virtual bool printPreview(const QString& caption, const std::function<void(QPrinter&)>& paint);

    // The installed service (never null: a silent default answers Ok / the default button).
    static DialogService& instance();
    // Installs a service; returns the previous one. The caller keeps ownership.
    static DialogService* install(DialogService* service);

    // Convenience wrappers.
    static int ask(const QString& text, const QString& caption, MsgIcon icon, int buttons,
                   int defaultButton = NoButton);
    static void inform(const QString& text, const QString& caption = QString(), MsgIcon icon = MsgIcon::Information);
};

}  // namespace platform
