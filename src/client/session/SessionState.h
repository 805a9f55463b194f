#pragma once
// The session of the running program: the account set chosen, the user signed
// in, and what the main window records for the other windows.

#include <QRect>
#include <QString>

extern QString CurrentAccountNo;
extern QString CurrentAccountName;
extern QString LoginComputer;
extern int LoginUserID;
extern QString LoginUserCode;
extern QString LoginUserName;
extern QString LoginUserPassword;  // the stored password column as read (a salted hash)
extern QString LoginUserGroup;
extern bool LoginMustChangePassword;  // the password was set by someone else: changed before work starts
extern int DefaultCkID;               // first warehouse: default warehouse of new bills
extern QRect ClientArea;              // free area of the main window for child windows

namespace session {

// The built-in administrator "SYS", in any letter case.
bool IsSysUser(const QString& userCode);

// The program's folder (SysConfig.ini, Login.ini, backups): SHOPDESK_HOME
// when set; for a program installed by the package the user's own settings
// folder (~/.config/shopdesk); else the executable's folder.
QString ProgramFolder();
// A file of the program folder.
QString ProgramFile(const QString& relativePath);

// The product's display title and the window caption (title + " V1.3").
QString ProductTitle();
QString WindowCaption();

// Clears every value (tests run several sessions in one process).
void ResetSession();

}  // namespace session
