// The error barrier, the one way a failure reaches the user: a silent cancel
// shows nothing, a lost connection is told in Chinese, and a failure that
// arrives while an error box is up is logged instead of stacking a box.

#include "dataset/DataSetErrors.h"
#include "net/ServerError.h"
#include "services/ErrorBarrier.h"
#include "services/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <stdexcept>

using namespace platform;
using Kind = ScriptedDialogService::Kind;

namespace {

// The scripted service, with something happening while its error box is up.
class BoxWithSideEffect final : public DialogService {
public:
    explicit BoxWithSideEffect(ScriptedDialogService& inner) : m_inner(inner) { m_previous = install(this); }
    ~BoxWithSideEffect() override { install(m_previous); }
    std::function<void()> whileShown;

    int message(const MessageRequest& request) override { return m_inner.message(request); }
    void error(const QString& text) override {
        m_inner.error(text);
        if (whileShown) whileShown();
    }
    QString openFile(FileRequest& request) override { return m_inner.openFile(request); }
    QString saveFile(FileRequest& request) override { return m_inner.saveFile(request); }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        return m_inner.startProgram(program, arguments);
    }
    bool openUrl(const QString& url) override { return m_inner.openUrl(url); }
    void beep() override { m_inner.beep(); }

private:
    ScriptedDialogService& m_inner;
    DialogService* m_previous = nullptr;
};

QStringList logged;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) logged << text;
}

}  // namespace

TEST(ErrorBarrier, TellsEachFailureAsTheUserShouldSeeIt) {
    ScriptedDialogService dialogs;
    const struct {
        std::exception_ptr error;
        const char* shown;  // the start of the box's text; "" for no box
    } cases[] = {
        {std::make_exception_ptr(AbortOperation()), ""},
        {std::make_exception_ptr(ServerError(QStringLiteral("Connection refused"))), "与服务器的连接已断开"},
        {std::make_exception_ptr(ServerError(QStringLiteral("单据已审核"), 409)), "单据已审核"},
        {std::make_exception_ptr(DataSetError(QStringLiteral("字段不存在"))), "字段不存在"},
        {std::make_exception_ptr(std::bad_alloc()), "内存不足"},
        {std::make_exception_ptr(42), "发生未知错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        dialogs.clear();
        EXPECT_FALSE(guardedCall([&] { std::rethrow_exception(c.error); }));
        const auto boxes = dialogs.prompts(Kind::Error);
        if (!*c.shown) {
            EXPECT_TRUE(dialogs.prompts().isEmpty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8(c.shown))) << boxes[0].text.toStdString();
    }
}

TEST(ErrorBarrier, ASecondFailureWhileTheBoxIsUpIsLoggedNotShown) {
    ScriptedDialogService dialogs;
    BoxWithSideEffect box(dialogs);
    // a timer or a repaint failing again while the user reads the first box
    box.whileShown = [] { reportError(std::make_exception_ptr(DataSetError(QStringLiteral("第二个错误")))); };
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    reportError(std::make_exception_ptr(DataSetError(QStringLiteral("第一个错误"))));
    qInstallMessageHandler(previous);
    ASSERT_EQ(dialogs.prompts(Kind::Error).size(), 1);
    EXPECT_EQ(dialogs.prompts(Kind::Error)[0].text, QStringLiteral("第一个错误"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("第二个错误")));

    // once the box is closed the next failure is shown again
    box.whileShown = nullptr;
    reportError(std::make_exception_ptr(DataSetError(QStringLiteral("第三个错误"))));
    EXPECT_EQ(dialogs.prompts(Kind::Error).size(), 2);
}
