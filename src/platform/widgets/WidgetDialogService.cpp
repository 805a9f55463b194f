/*
 * Shows the program's message boxes, error boxes, file dialogs and print previews as Qt widgets,
 * each parented to the active modal widget or else the active window. It also starts external
 * programs and opens URLs. Message buttons are translated between the program's flags and Qt's
 * standard buttons through one table. File filters arrive as description|patterns pairs and become
 * Qt name filters; the filter the user picks is written back into the request as a 1-based index.
 */
#include "WidgetDialogService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

namespace platform {
namespace {

// One table serves message three ways: to build the shown buttons, to pick the default button and
// to map the clicked result back to the program's flag.
const std::pair<int, QMessageBox::StandardButton> kButtons[] = {
    {Ok, QMessageBox::Ok},       {Cancel, QMessageBox::Cancel}, {Yes, QMessageBox::Yes},       {No, QMessageBox::No},
    {Abort, QMessageBox::Abort}, {Retry, QMessageBox::Retry},   {Ignore, QMessageBox::Ignore},
};

// None, and any value not listed, gives a box with no icon.
QMessageBox::Icon toQtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Only the file name is compared, case-insensitively, so "/usr/bin/CALC.EXE" matches and
// "calculator" does not.
bool isCalculatorName(const QString& program) {
    const QString base = QFileInfo(program).fileName().toLower();
    return base == QLatin1String("calc") || base == QLatin1String("calc.exe");
}

}  // namespace

// The active modal dialog comes first, so a box opened from inside a dialog sits over that dialog
// rather than over the main window.
QWidget* WidgetDialogService::parentWindow() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

int WidgetDialogService::message(const MessageRequest& r) {
    QMessageBox box(parentWindow());
    box.setIcon(toQtIcon(r.icon));
    box.setWindowTitle(r.caption.isEmpty() ? QApplication::applicationDisplayName() : r.caption);
    box.setText(r.text);
    // A request with no buttons shows Ok alone.
    int buttons = r.buttons ? r.buttons : int(Ok);
    QMessageBox::StandardButtons qtButtons;
    for (auto [ours, qt] : kButtons)
        if (buttons & ours) qtButtons |= qt;
    box.setStandardButtons(qtButtons);
    for (auto [ours, qt] : kButtons)
        if (r.defaultButton == ours) box.setDefaultButton(qt);
    const int result = box.exec();
    for (auto [ours, qt] : kButtons)
        if (result == qt) return ours;
    // Closed with the title bar: the cancelling button when there is one.
    for (int b : {Cancel, No, Abort, Ignore, Ok})
        if (buttons & b) return b;
    // Reached when the mask holds none of those buttons. For example, Yes|Retry closed from the
    // title bar yields Ok.
    return Ok;
}

void WidgetDialogService::error(const QString& text) {
    QMessageBox box(parentWindow());
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setStandardButtons(QMessageBox::Ok);
    // Text containing any CJK ideograph is shown as it is, with no details section.
    if (readsAsChinese(text)) {
        box.setText(text);
        box.exec();
        return;
    }
    // A database engine's or the system's own words: a sentence the user reads,
    // and the words themselves behind "详细信息" for whoever looks into it.
    box.setText(QString::fromUtf8(kFailureSummary));
    box.setDetailedText(text);
    // Finds the details text area and labels the action-role button according to whether that area
    // is currently visible.
    auto relabel = [&box] {
        const auto* details = box.findChild<QTextEdit*>();
        const bool open = details && details->isVisible();
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole)
                b->setText(open ? QStringLiteral("隐藏详细信息") : QStringLiteral("详细信息"));
    };
    for (QAbstractButton* b : box.buttons())
        if (box.buttonRole(b) == QMessageBox::ActionRole)
            QObject::connect(b, &QAbstractButton::clicked, &box,
                             [&box, relabel] { QTimer::singleShot(0, &box, relabel); });
    QTimer::singleShot(0, &box, relabel);  // the box labels its button again when it is shown
    box.exec();
}

bool WidgetDialogService::readsAsChinese(const QString& text) {
    // Only U+4E00 to U+9FFF counts, so text in Chinese punctuation or Latin letters alone reads as
    // not Chinese.
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

QStringList WidgetDialogService::qtFilters(const QString& pairs) {
    QStringList out;
    const QStringList parts = pairs.split(QLatin1Char('|'));
    // "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log)" and "All (*.*)". An unpaired
    // trailing part is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already names its patterns in brackets is kept as
        // it stands when they are the same patterns.
        const int open = desc.lastIndexOf(QLatin1Char('('));
        // "Text (*.txt)|*.txt" stays "Text (*.txt)" rather than getting its patterns repeated.
        if (desc.endsWith(QLatin1Char(')')) && open >= 0 &&
            desc.mid(open + 1, desc.size() - open - 2).compare(patterns, Qt::CaseInsensitive) == 0) {
            out << desc;
        } else {
            out << desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
        }
    }
    // A string with no bar at all is taken as one ready-made Qt filter.
    if (parts.size() == 1 && !pairs.trimmed().isEmpty()) out << pairs.trimmed();
    return out;
}

QString WidgetDialogService::fileDialog(FileRequest& request, bool save) {
    QFileDialog dialog(parentWindow(), request.caption, request.directory);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = qtFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex is 1-based and clamped, so 0 picks the first filter and a value that is too
        // large picks the last.
        const int index = qBound(1, request.filterIndex, int(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
    // On cancel the request is left unchanged and an empty path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
    // The chosen filter is written back; a filter not found in the list records 1.
    request.filterIndex = chosen >= 0 ? chosen + 1 : 1;
    return dialog.selectedFiles().constFirst();
}

QString WidgetDialogService::openFile(FileRequest& request) { return fileDialog(request, false); }

QString WidgetDialogService::saveFile(FileRequest& request) { return fileDialog(request, true); }

// On Windows calc.exe is trusted to be on the search path. Elsewhere the first calculator found on
// the path wins, and an empty result means none was found.
QString WidgetDialogService::findCalculator() {
#ifdef Q_OS_WIN
    return QStringLiteral("calc.exe");
#else
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "mate-calc", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
#endif
}

bool WidgetDialogService::startProgram(const QString& program, const QStringList& arguments) {
    QString path = program;
    // Only calculator names are swapped for the local calculator; any other program starts as
    // given.
    if (isCalculatorName(program)) {
        path = findCalculator();
        if (path.isEmpty()) {
            message({QStringLiteral("没有找到计算器程序，请先安装一个计算器（如 gnome-calculator 或 kcalc）。"),
                     QStringLiteral("计算器"), MsgIcon::Information, Ok, Ok});
            return false;
        }
    }
    return QProcess::startDetached(path, arguments);
}

bool WidgetDialogService::openUrl(const QString& url) {
    // A bare or relative path resolves against the working directory as a local file.
    QUrl u = QUrl::fromUserInput(url, QDir::currentPath(), QUrl::AssumeLocalFile);
    return QDesktopServices::openUrl(u);
}

void WidgetDialogService::beep() { QApplication::beep(); }

bool WidgetDialogService::printPreview(const QString& caption, const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(caption);
    QPrintPreviewDialog dialog(&printer, parentWindow());
    dialog.setWindowTitle(caption);
    // The preview calls paint each time it needs pages; paint is held by reference and is only
    // used while exec runs.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* p) { paint(*p); });
    dialog.exec();
    // The result is true however the preview was closed.
    return true;
}

}  // namespace platform
