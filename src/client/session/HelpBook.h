#pragma once
// The program's own help: HTML shipped in the "help" folder beside the
// program. A topic is an anchor of the help page ("bills", "till" ...).

#include <QString>

// The help page's file; empty when it is missing.
QString HelpBookFile();
// Opens the help page at `topic` in the system's browser. A missing page or
// a browser that cannot be started is reported; false then.
bool ShowHelp(const QString& topic = QString());
