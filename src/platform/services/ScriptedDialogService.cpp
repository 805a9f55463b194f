/*
 * A test double for the dialog service. Each call appends a Prompt describing what was asked to
 * m_prompts. Message answers come from onMessage or the queueAnswer() queue, and file answers come
 * from the queueFile() queue. Construction installs the object and remembers the previous service.
 * Destruction puts that service back only while this object is still the installed one, so nested
 * instances destroyed innermost first each restore their predecessor.
 */
#include "ScriptedDialogService.h"

namespace platform {

ScriptedDialogService::ScriptedDialogService() { m_previous = DialogService::install(this); }

ScriptedDialogService::~ScriptedDialogService() {
    if (&DialogService::instance() == this) DialogService::install(m_previous);
}

void ScriptedDialogService::queueAnswer(int button) { m_answers.push_back(button); }

void ScriptedDialogService::queueFile(const QString& path, int filterIndex) { m_files.emplace_back(path, filterIndex); }

QList<ScriptedDialogService::Prompt> ScriptedDialogService::prompts(Kind kind) const {
    QList<Prompt> out;
    for (const Prompt& p : m_prompts)
        if (p.kind == kind) out.append(p);
    return out;
}

QStringList ScriptedDialogService::messageTexts() const {
    QStringList out;
    for (const Prompt& p : m_prompts)
        if (p.kind == Kind::Message) out << p.message.text;
    return out;
}

void ScriptedDialogService::clear() {
    m_prompts.clear();
    m_answers.clear();
    m_files.clear();
}

// This is the same choice as the silent default service: the default button, else the first of Ok,
// Yes, No, Cancel, Abort, Retry, Ignore present in the flags, else Ok. For example, buttons
// Cancel|No answer No.
int ScriptedDialogService::defaultAnswer(const MessageRequest& r) {
    if (r.defaultButton != NoButton) return r.defaultButton;
    for (int b : {Ok, Yes, No, Cancel, Abort, Retry, Ignore})
        if (r.buttons & b) return b;
    return Ok;
}

int ScriptedDialogService::message(const MessageRequest& request) {
    Prompt p;
    p.kind = Kind::Message;
    p.message = request;
    int answer = NoButton;
    if (onMessage) answer = onMessage(request);
    // onMessage goes first, then the queue, then the default. A queued answer is consumed only
    // when onMessage gave NoButton, and a queued NoButton falls through to the default answer.
    if (answer == NoButton && !m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    if (answer == NoButton) answer = defaultAnswer(request);
    p.answer = answer;
    m_prompts.append(p);
    return answer;
}

void ScriptedDialogService::error(const QString& text) {
    Prompt p;
    p.kind = Kind::Error;
    p.text = text;
    m_prompts.append(p);
}

QString ScriptedDialogService::answerFile(Kind kind, FileRequest& request) {
    Prompt p;
    p.kind = kind;
    p.file = request;
    m_prompts.append(p);
    // The dialog is recorded with the request as it was asked, before the queue is read. An empty
    // queue answers cancelled and leaves filterIndex as it was.
    if (m_files.empty()) return {};
    auto [path, index] = m_files.front();
    m_files.pop_front();
    request.filterIndex = index;
    return path;
}

QString ScriptedDialogService::openFile(FileRequest& request) { return answerFile(Kind::OpenFile, request); }

QString ScriptedDialogService::saveFile(FileRequest& request) { return answerFile(Kind::SaveFile, request); }

bool ScriptedDialogService::startProgram(const QString& program, const QStringList& arguments) {
    Prompt p;
    p.kind = Kind::StartProgram;
    p.text = program;
    p.arguments = arguments;
    m_prompts.append(p);
    return programsStart;
}

bool ScriptedDialogService::openUrl(const QString& url) {
    Prompt p;
    p.kind = Kind::OpenUrl;
    p.text = url;
    m_prompts.append(p);
    return urlsOpen;
}

void ScriptedDialogService::beep() {
    Prompt p;
    p.kind = Kind::Beep;
    m_prompts.append(p);
}

bool ScriptedDialogService::printPreview(const QString& caption, const std::function<void(QPrinter&)>& paint) {
    Prompt p;
    p.kind = Kind::PrintPreview;
    p.text = caption;
    p.paint = paint;
    m_prompts.append(p);
    return true;
}

}  // namespace platform
