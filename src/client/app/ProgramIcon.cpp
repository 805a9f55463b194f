#include "ProgramIcon.h"

#include <QApplication>

namespace app {

QIcon programIcon() {
    // The sizes as pictures: no image plugin is needed to show them.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/shopdesk/shopdesk-%1.png").arg(size), QSize(size, size));
    return icon;
}

void installProgramIcon() { QApplication::setWindowIcon(programIcon()); }

}  // namespace app
