/*
 * Tests for the dialog layer. ScriptedDialogService answers prompts from a queue and records each
 * one. Constructing it installs it as DialogService::instance(), and destroying it restores the
 * service it replaced. ModalWindowHook runs a callback on a modal window matched by class name or
 * objectName, so a test can read and close a real QMessageBox or QFileDialog that
 * WidgetDialogService shows, instead of blocking in exec(). Each widget test calls
 * widgettest::app() before creating any widget, and registers the hook's callback before the
 * dialog is opened.
 */
#include "WidgetTestSupport.h"
#include "services/ScriptedDialogService.h"
#include "widgets/ModalWindowHook.h"
#include "widgets/QtTranslations.h"
#include "widgets/WidgetDialogService.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

using namespace platform;

// Two asks use up the single queued Yes and then fall back to the request's default button, No.
// Each call is recorded with the answer it got, so prompts() holds exactly two entries.
TEST(ScriptedDialogService, AnswersYesNoFromQueueThenDefault) {
    ScriptedDialogService dialogs;
    dialogs.queueAnswer(Yes);
    const QString text = QStringLiteral("确定要删除此项资料吗?");
    // ask is static, so it reaches the scripted service only because constructing dialogs
    // installed it as the current instance.
    EXPECT_EQ(DialogService::ask(text, QStringLiteral("资料删除"), MsgIcon::Question, Yes | No, No), Yes);
    // Queue empty: the default button answers.
    EXPECT_EQ(DialogService::ask(text, QStringLiteral("资料删除"), MsgIcon::Question, Yes | No, No), No);
    ASSERT_EQ(dialogs.prompts().size(), 2);
    const auto& first = dialogs.prompts()[0];
    EXPECT_EQ(first.kind, ScriptedDialogService::Kind::Message);
    EXPECT_EQ(first.message.text, text);
    EXPECT_EQ(first.message.caption, QStringLiteral("资料删除"));
    EXPECT_EQ(first.message.icon, MsgIcon::Question);
    EXPECT_EQ(first.message.buttons, Yes | No);
    EXPECT_EQ(first.message.defaultButton, No);
    EXPECT_EQ(first.answer, Yes);
    EXPECT_EQ(dialogs.prompts()[1].answer, No);
}

// Instances nest like a stack, so they must be destroyed in reverse order of construction; the
// inner one hands the instance back to outer when it goes out of scope.
TEST(ScriptedDialogService, InstallsItselfAndGivesBackThePreviousService) {
    {
        ScriptedDialogService outer;
        {
            ScriptedDialogService inner;
            EXPECT_EQ(&DialogService::instance(), &inner);
        }
        EXPECT_EQ(&DialogService::instance(), &outer);
        FileRequest r;
        // The second argument is the filter index that saveFile writes back into the request, as
        // the next check shows.
        outer.queueFile(QStringLiteral("/tmp/a.csv"), 2);
        EXPECT_EQ(DialogService::instance().saveFile(r), QStringLiteral("/tmp/a.csv"));
        EXPECT_EQ(r.filterIndex, 2);
        // An empty path is how a cancelled file dialog is reported to callers.
        EXPECT_TRUE(DialogService::instance().saveFile(r).isEmpty());  // nothing queued: cancelled
    }
    // Back to the silent default, which answers the default button.
    EXPECT_EQ(DialogService::ask(QStringLiteral("x"), {}, MsgIcon::Question, Yes | No | Cancel, Cancel), Cancel);
}

namespace {
// Q_OBJECT gives the class its own meta-object name, PayDialog, which the hook matches against.
// That is why the file ends by including the generated .moc.
class PayDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};
}  // namespace

TEST(ModalWindowHook, ActsOnAModalWindowOfTheNamedClass) {
    widgettest::app();
    ModalWindowHook hook;
    QString seen;
    // The callback must close the window; otherwise exec() below would never return. fired()
    // counts how many times it ran.
    hook.on(QStringLiteral("PayDialog"), [&seen](QWidget* w) {
        // findChild returns null when no child has that name, so this relies on the edit being
        // created under dlg before exec().
        seen = w->findChild<QLineEdit*>(QStringLiteral("edtAmount"))->text();
        static_cast<QDialog*>(w)->accept();
    });
    PayDialog dlg;
    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("edtAmount"));
    edit->setText(QStringLiteral("12.50"));
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(seen, QStringLiteral("12.50"));
    EXPECT_EQ(hook.fired(), 1);

    // A rule for another class leaves the window alone; objectName matches too.
    ModalWindowHook second;
    second.on(QStringLiteral("frmPay"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    PayDialog named;
    named.setObjectName(QStringLiteral("frmPay"));
    // The dialog is rejected through second's rule, which matched on objectName rather than class
    // name, and that rule ran exactly once.
    EXPECT_EQ(named.exec(), QDialog::Rejected);
    EXPECT_EQ(second.fired(), 1);
}

TEST(WidgetDialogService, ShowsTheBoxWithExactTextButtonsAndDefault) {
    widgettest::app();
    WidgetDialogService service;
    ModalWindowHook hook;
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // The callback copies what the real box was given, then clicks Cancel so that message()
    // returns.
    hook.on(QStringLiteral("QMessageBox"), [&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        buttons = box->standardButtons();
        // defaultButton() returns the push button; standardButton maps it back to the enum, and
        // gives NoButton for a button that is not a standard one.
        defaultButton = box->standardButton(box->defaultButton());
        box->button(QMessageBox::Cancel)->click();
    });
    const int answer = service.message({QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
                                        MsgIcon::Question, Yes | No | Cancel, Yes});
    // A click on Qt's Cancel button comes back as the service's own Cancel code.
    EXPECT_EQ(answer, Cancel);
    EXPECT_EQ(text, QStringLiteral("是否保存对当前资料的修改?"));
    EXPECT_EQ(caption, QStringLiteral("资料保存"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(defaultButton, QMessageBox::Yes);
}

TEST(WidgetDialogService, SaveDialogReportsTheChosenFilterByPosition) {
    widgettest::app();
    WidgetDialogService service;
    QTemporaryDir dir;
    ModalWindowHook hook;
    QStringList offered;
    QString proposed;
    // The filter is a string of description|pattern pairs. Three pairs become three Qt name
    // filters, and offered.value(2) picks the third one, which the request reports as filterIndex
    // 3, counting from one.
    hook.on(QStringLiteral("QFileDialog"), [&](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        offered = d->nameFilters();
        proposed = d->selectedFiles().value(0);
        d->selectNameFilter(offered.value(2));
        d->selectFile(dir.filePath(QStringLiteral("报表")));
        // The call goes through QDialog so that QFileDialog's own accept() handling runs on the
        // selected name.
        static_cast<QDialog*>(d)->accept();  // the dialog's own accept checks the name
    });
    FileRequest r;
    r.filter =
        QStringLiteral("Microsoft Excel (*.xlsx)|*.XLSX|Comma separated values (*.csv)|*.CSV|HTML file (*.htm)|*.HTM");
    r.proposedName = QStringLiteral("库存报表");
    r.directory = dir.path();
    // The chosen name has no extension, and the service returns it as chosen; adding an extension
    // is left to the caller.
    EXPECT_EQ(service.saveFile(r), dir.filePath(QStringLiteral("报表")));
    EXPECT_EQ(r.filterIndex, 3);
    EXPECT_EQ(offered.size(), 3);
    // The proposed name shows up as the preselected file, resolved against the directory, so only
    // its end is compared.
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("库存报表")));
}

// Each description|pattern pair becomes one filter. Several patterns joined by ';' become a
// space-separated list inside parentheses. A description that already ends with its pattern in
// parentheses is kept as it is, and empty input gives no filters.
TEST(WidgetDialogService, ConvertsFilterPairsToQtNameFilters) {
    struct Case {
        QString pairs;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("数据库文件|*.mdb"), {QStringLiteral("数据库文件 (*.mdb)")}},
        {QStringLiteral("Microsoft Excel (*.xlsx)|*.XLSX|Text files (*.txt)|*.TXT"),
         {QStringLiteral("Microsoft Excel (*.xlsx)"), QStringLiteral("Text files (*.txt)")}},
        {QStringLiteral("图片|*.bmp;*.jpg"), {QStringLiteral("图片 (*.bmp *.jpg)")}},
        {QStringLiteral("Excel文件|*.xls"), {QStringLiteral("Excel文件 (*.xls)")}},
        {QString(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(WidgetDialogService::qtFilters(c.pairs), c.expected) << c.pairs.toStdString();
}

#include "DialogServiceTest.moc"

// An engine's message in English is no message for a clerk: the box says
// what happened in Chinese and keeps the words behind "详细信息"; a message
// written for the user is shown as it is.
TEST(WidgetDialogService, EngineErrorsShowBehindAChineseSummary) {
    widgettest::app();
    WidgetDialogService service;
    ModalWindowHook hook;
    const struct {
        QString error;
        bool summarised;
    } cases[] = {
        {QStringLiteral("SQL syntax error: unexpected 'union'"), true},
        {QStringLiteral("UNIQUE constraint failed: HP.BH"), true},
        {QStringLiteral("库存数据更新失败！"), false},
    };
    // Each pass re-registers the callback so that it writes into that pass's fresh locals.
    for (const auto& c : cases) {
        QString text, details;
        QStringList labels;
        hook.on(QStringLiteral("QMessageBox"), [&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            text = box->text();
            details = box->detailedText();
            for (QAbstractButton* b : box->buttons()) labels << b->text();
            // Clicking Ok closes the box, so error() returns before the checks below.
            box->button(QMessageBox::Ok)->click();
        });
        service.error(c.error);
        // A summarised error shows the kFailureSummary text in place of the message and keeps the
        // original words as the detailed text.
        EXPECT_EQ(text, c.summarised ? QString::fromUtf8(kFailureSummary) : c.error) << c.error.toStdString();
        EXPECT_EQ(details, c.summarised ? c.error : QString());
        EXPECT_EQ(labels.contains(QStringLiteral("详细信息")), c.summarised) << labels.join(u',').toStdString();
    }
}

// Qt's own buttons and dialogs speak Chinese once its translations are in.
TEST(QtTranslations, StandardButtonsSpeakChinese) {
    widgettest::app();
    // installQtTranslations returns null when Qt's translation files cannot be loaded, and the
    // assert's message names the package that provides them.
    QTranslator* translator = installQtTranslations();
    ASSERT_NE(translator, nullptr) << "Qt's Chinese translations are not installed (qt6-translations-l10n)";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QStringLiteral("否")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("取消")));
    // This check shows that the file dialog's context is translated too, not just the button
    // labels.
    EXPECT_NE(QFileDialog::tr("File &name:"), QStringLiteral("File &name:"));
    // The translator is removed and deleted here, so later tests in the same process see Qt
    // untranslated again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
