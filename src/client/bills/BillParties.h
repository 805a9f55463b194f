#pragma once
// The registers a bill header picks its partner and staff from, opened
// modally in selection mode.

#include <QString>

class QWidget;

struct PickedParty {
    bool chosen = false;
    qint64 id = 0;
    QString name;
};

PickedParty PickVendor(QWidget* parent);    // "供应商资料"
PickedParty PickCustomer(QWidget* parent);  // "客户资料"
PickedParty PickStaff(QWidget* parent);     // "员工资料"; the employee's name
