/*
 * Looks up the factory registered under a window class name in the registry's billWindows section,
 * and shows one such window modally in view mode as a single bill.
 */
#include "BillWindows.h"
#include "TfrmComDj.h"

#include <memory>

bool HasBillWindowClass(const QString& className) { return commands::registry().billWindows.contains(className); }

TfrmComDj* CreateBillWindow(const QString& className, const BillWindowRequest& request) {
    return commands::registry().billWindows.at(className)(request);
}

bool ShowSingleBill(const QString& className) {
    if (!HasBillWindowClass(className)) return false;
    std::unique_ptr<TfrmComDj> window(CreateBillWindow(className));
    if (!window) return false;
    window->FOpenMode = BillOpenMode::View;
    window->FSingleBill = true;
    window->exec();
    return true;
}
