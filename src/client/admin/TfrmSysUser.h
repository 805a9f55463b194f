#pragma once
// The users of the account set. The built-in administrator SYS (in any
// letter case) can be neither changed nor deleted.

#include "forms/TSimpleRegister.h"

class QAction;

class TfrmSysUser : public TSimpleRegister {
    Q_OBJECT
public:
    explicit TfrmSysUser(QWidget* parent = nullptr);

    void aModifyExecute() override;
    void aDelExecute() override;

    // Sets (or resets) the current user's password: asked twice, set by the
    // server, which makes the user change it at the next sign-in.
    QAction* aSetPassword;
    void aSetPasswordExecute();
    // The server call alone; true when it was set.
    bool SetPassword(const QString& password);

private:
    // True (after the message) when the current row is SYS.
    bool refuseSys(const QString& message);
};
