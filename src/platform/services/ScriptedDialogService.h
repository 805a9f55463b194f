#pragma once
// A dialog service for tests: records every prompt and answers from a queue.
// Constructing it installs it; destroying it puts the previous service back.

#include "DialogService.h"

#include <QList>
#include <deque>
#include <functional>

namespace platform {

class ScriptedDialogService final : public DialogService {
public:
    enum class Kind { Message, Error, OpenFile, SaveFile, StartProgram, OpenUrl, Beep, PrintPreview };

    struct Prompt {
        Kind kind = Kind::Message;
        MessageRequest message;                // Message
        FileRequest file;                      // OpenFile, SaveFile (as asked)
        QString text;                          // Error text, program, URL, preview caption
        QStringList arguments;                 // StartProgram
        std::function<void(QPrinter&)> paint;  // PrintPreview: renders the document
        int answer = NoButton;                 // Message: the button given back
    };

    ScriptedDialogService();
    ~ScriptedDialogService() override;
    ScriptedDialogService(const ScriptedDialogService&) = delete;
    ScriptedDialogService& operator=(const ScriptedDialogService&) = delete;

    // Queues the answer to the next message box. Without a queued answer a box
    // answers its default button (or its first button).
    void queueAnswer(int button);
    // Queues the answer to the next file dialog: an empty path means cancelled.
    void queueFile(const QString& path, int filterIndex = 1);
    // Called for every message before the queue is consulted; a result other
    // than NoButton answers the box.
    std::function<int(const MessageRequest&)> onMessage;
    // Result of startProgram and openUrl.
    bool programsStart = true;
    bool urlsOpen = true;

    const QList<Prompt>& prompts() const { return m_prompts; }
    QList<Prompt> prompts(Kind kind) const;
    // Texts of every message box shown so far, in order.
    QStringList messageTexts() const;
    void clear();
    int pendingAnswers() const { return int(m_answers.size()); }

    int message(const MessageRequest& request) override;
    void error(const QString& text) override;
    QString openFile(FileRequest& request) override;
    QString saveFile(FileRequest& request) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QString& url) override;
    void beep() override;
    bool printPreview(const QString& caption, const std::function<void(QPrinter&)>& paint) override;

    // The answer a box gets when nothing was queued.
    static int defaultAnswer(const MessageRequest& request);

private:
    QString answerFile(Kind kind, FileRequest& request);

    QList<Prompt> m_prompts;
    std::deque<int> m_answers;
    std::deque<std::pair<QString, int>> m_files;
    DialogService* m_previous = nullptr;
};

}  // namespace platform
