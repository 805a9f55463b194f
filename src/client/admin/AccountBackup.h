#pragma once
// Backup and restore of account sets from the main menu. The server makes
// the backup (a consistent copy of the live database, while tills go on
// selling) and streams it into the file the user chooses; a restore uploads
// the chosen file and the server checks it before it becomes an account set.
// Both show progress and can be cancelled without leaving a partial file.

#include <QDate>
#include <QString>

class QWidget;

namespace accountbackup {

// "001_20080503_ZrData.mdb"
QString ProposedBackupName(const QString& accountNo, const QDate& day);
// The folder the file dialogs start in (made when missing).
QString BackupFolder();

void BackupCurrentAccount(QWidget* parent);
void RestoreAccount(QWidget* parent);

}  // namespace accountbackup
