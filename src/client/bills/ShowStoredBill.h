#pragma once
// The opener a bill window registers for OpenBillByType: the bill just
// loaded into its header data set, read-only, on its own, modal.

#include "OpenBillByType.h"

#include <QApplication>
#include <QString>

template <class Window>
void ShowStoredBill(qint64 /*id*/) {
    Window window(QApplication::activeWindow());
    window.FOpenMode = QStringLiteral("V");
    window.FSingleBill = true;
    window.exec();
}
