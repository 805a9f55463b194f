#pragma once
// Which user groups the signed-in user may hand out: a group passes when its
// menus and the actions it may use are all within the signer's own group.
// SYS may hand out every group.

#include <QString>
#include <QStringList>

// Whether the signed-in user may give `group` to a user.
bool MayHandOutGroup(const QString& group);
// The groups of AppUserGroup that pass, in row order; the first group of all
// (the default of new users) in `firstGroup`.
QStringList GroupsToHandOut(QString* firstGroup = nullptr);
