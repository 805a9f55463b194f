/*
 * Loads the simplified-Chinese translations that Qt ships from Qt's translations directory and
 * installs them on the running application, returning the translator or null.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

QTranslator* installQtTranslations() {
    auto* app = QCoreApplication::instance();
    // Without an application object there is nothing to parent the translator to or install it on,
    // so nothing is created.
    if (!app) return nullptr;
    auto* translator = new QTranslator(app);
    // "qt_zh_CN" pulls in the module files beside it (qtbase_zh_CN ...).
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load deletes the translator, so no empty translator stays behind as a child of
        // the application.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace platform
