#pragma once
// The workstation's small settings files (SysConfig.ini, TrustedServers.ini)
// as lines "key=value": read whole, and a key found without regard to case.

#include <QStringList>

namespace session {

// The file's lines without line ends; none when it cannot be read.
QStringList readKeyLines(const QString& path);

// The line of `key`, -1 when none. The key ends at the first '=' (an IPv6
// host holds colons).
int keyLineOf(const QStringList& lines, const QString& key);

}  // namespace session
