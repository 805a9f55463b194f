/*
 * Backs up and restores account sets from the client. Each action first asks for a file through
 * the dialog service. The transfer then runs inside a BackgroundCall on a ServerConnection of its
 * own, which follows the address of the data module's connection. Progress goes to the call's
 * dialog, whose cancel ends the transfer. The outcome is reported to the user as a message.
 */
#include "AccountBackup.h"

#include "THuiFZTFrm.h"

#include "data/TData.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "widgets/BackgroundCall.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using platform::DialogService;

namespace accountbackup {

namespace {

// A transfer's progress on the dialog; a cancel there stops it.
platform::TransferProgress progressOf(platform::BackgroundCall& call) {
    // Captures the call by reference, so the callback is valid only while the call runs. It
    // returns true to continue for as long as the call is not cancelled.
    return [&call](qint64 done, qint64 total) {
        call.setProgress(done, total);
        return !call.isCancelled();
    };
}

}  // namespace

QString ProposedBackupName(const QString& accountNo, const QDate& day) {
    // Account 001 gives 001_, then the day as eight digits, then _ZrData.mdb.
    return accountNo + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_ZrData.mdb");
}

QString BackupFolder() {
    const QString folder = session::ProgramFile(QStringLiteral("Backup"));
    // Creates any missing parent folders; a failure is not reported here.
    QDir().mkpath(folder);
    return folder;
}

void BackupCurrentAccount(QWidget* parent) {
    const QString caption = QStringLiteral("备份数据");
    platform::FileRequest request;
    request.caption = caption;
    request.filter = QStringLiteral("数据库文件|*.mdb");
    request.directory = BackupFolder();
    request.proposedName = ProposedBackupName(CurrentAccountNo, QDate::currentDate());
    const QString file = DialogService::instance().saveFile(request);
    // An empty name means the save dialog was cancelled.
    if (file.isEmpty()) return;
    // Existing files are never overwritten; the user must pick another name.
    if (QFileInfo::exists(file)) {
        DialogService::inform(
            QStringLiteral("文件 %1 已经存在，没有覆盖。请另选文件名。").arg(QDir::toNativeSeparators(file)), caption,
            platform::MsgIcon::Warning);
        return;
    }
    // The account number is copied before the background call, so the transfer uses the number
    // current when it started.
    const QString account = CurrentAccountNo;
    bool written = false;
    const bool finished =
        platform::BackgroundCall::run(parent, QStringLiteral("正在备份数据…"), [&](platform::BackgroundCall& call) {
            platform::ServerConnection cn;
            cn.followAddressOf(Data->cn.get());
            written = cn.backupAccount(account, file, progressOf(call));
        });
    // The success message needs both an uncancelled call and the server reporting the file as
    // written.
    if (finished && written)
        DialogService::inform(QStringLiteral("数据已备份到 %1").arg(QDir::toNativeSeparators(file)), caption);
}

void RestoreAccount(QWidget* parent) {
    const QString caption = QStringLiteral("帐套恢复");
    platform::FileRequest request;
    request.caption = QStringLiteral("恢复数据");
    request.filter = QStringLiteral("mdb|*.mdb");
    request.directory = BackupFolder();
    const QString file = DialogService::instance().openFile(request);
    if (file.isEmpty()) return;
    QString no, name;
    {
        THuiFZTFrm dialog(parent);
        // The dialog is closed, at the end of its scope, before the transfer starts.
        if (dialog.exec() != QDialog::Accepted) return;
        no = dialog.edtAccountNo->text().trimmed();
        name = dialog.edtAccountName->text().trimmed();
    }
    platform::RestoreResult result;
    try {
        const bool finished =
            platform::BackgroundCall::run(parent, QStringLiteral("正在恢复帐套…"), [&](platform::BackgroundCall& call) {
                platform::ServerConnection cn;
                cn.followAddressOf(Data->cn.get());
                result = cn.restoreAccount(no, name, file, progressOf(call));
            });
        // A call that did not finish is treated as a cancel, and no message is shown for it.
        if (!finished) result.cancelled = true;
    } catch (const platform::ServerError& e) {
        // The server refused the number or the file (not a sound account-set database).
        DialogService::inform(QStringLiteral("帐套恢复出错！") + QLatin1Char('\n') + e.message(), caption,
                              platform::MsgIcon::Error);
        return;
    }
    if (result.cancelled) return;
    // When nothing was written, listed tells whether the account was still added to the list,
    // using the database already there.
    if (!result.written) {
        DialogService::inform(
            result.listed
                ? QStringLiteral("帐套 %1 的数据库已经存在，没有覆盖；帐套已加入列表，使用已有的数据库。").arg(no)
                : QStringLiteral("帐套 %1 已经存在，没有覆盖，什么也没有改变。").arg(no),
            caption, platform::MsgIcon::Warning);
        return;
    }
    DialogService::inform(QStringLiteral("帐套 %1 已恢复，下次启动时可以选择。").arg(no), caption);
}

}  // namespace accountbackup
