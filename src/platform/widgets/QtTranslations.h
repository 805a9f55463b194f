#pragma once
// Qt's own texts (message box buttons, file dialogs, context menus) in the
// program's language: the Chinese translations Qt ships.

class QTranslator;

namespace platform {

// Loads Qt's simplified-Chinese translations and installs them on the
// application; the translator belongs to the application. Null when they are
// not installed on this computer (Qt then speaks English).
QTranslator* installQtTranslations();

}  // namespace platform
