#pragma once
// The one QApplication of the printing tests.

class QApplication;

namespace printingtest {
QApplication& app();
}
