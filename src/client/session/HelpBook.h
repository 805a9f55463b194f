#pragma once
// The program's own help: HTML pages shipped in the "help" folder beside the
// program, one page per family of windows ("start", "registers", "bills",
// "till", "reports", "money", "admin", "print", "import") and the contents
// ("index"), shown in the program's help window.

#include <QString>

class QWidget;

// The help page's file ("index" when empty); empty when it is missing.
QString HelpBookFile(const QString& topic = QString());
// Shows the topic's page (the contents when it has none) in the help window,
// one for the program, brought forward when open. A missing help folder is
// reported; false then.
bool ShowHelp(const QString& topic = QString());
// The topic of a window: its (or an owner's) "helpTopic" property, else its
// family by class; "" for the contents.
QString HelpTopicOf(const QWidget* window);
// F1 anywhere in `window` shows `topic`.
void AddHelpKey(QWidget* window, const QString& topic);
