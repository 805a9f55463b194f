/*
 * Creates one QApplication on the first call and returns that same instance on every later call.
 */
#include "PrintingTestApp.h"

#include <QApplication>

namespace printingtest {

QApplication& app() {
    static int argc = 1;
    static char name[] = "printing_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

}  // namespace printingtest
