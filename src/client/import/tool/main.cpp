// Writes the import template workbook; the build runs it to put the template
// beside the program.

#include "import/ImportTemplate.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s FILE.xlsx\n", argv[0]);
        return 2;
    }
    QString error;
    if (!sheetimport::writeImportTemplate(args[1], &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
