#pragma once
// The users of the account set. The built-in administrator SYS (in any
// letter case) can be neither changed nor deleted.

#include "registers/TSimpleRegister.h"

class TfrmSysUser : public TSimpleRegister {
    Q_OBJECT
public:
    explicit TfrmSysUser(QWidget* parent = nullptr);

    void aModifyExecute() override;
    void aDelExecute() override;

private:
    // True (after the message) when the current row is SYS.
    bool refuseSys(const QString& message);
};
