#include "BillWindows.h"
#include "TfrmComDj.h"

#include <QHash>
#include <memory>

namespace {

QHash<QString, BillWindowFactory>& factories() {
    static QHash<QString, BillWindowFactory> f;
    return f;
}

}  // namespace

BillWindowFactory RegisterBillWindowClass(const QString& className, BillWindowFactory factory) {
    BillWindowFactory previous = factories().value(className);
    if (factory) factories().insert(className, std::move(factory));
    else factories().remove(className);
    return previous;
}

bool HasBillWindowClass(const QString& className) { return factories().contains(className); }

TfrmComDj* CreateBillWindow(const QString& className, const BillWindowRequest& request) {
    const BillWindowFactory factory = factories().value(className);
    return factory ? factory(request) : nullptr;
}

bool ShowSingleBill(const QString& className) {
    std::unique_ptr<TfrmComDj> window(CreateBillWindow(className));
    if (!window) return false;
    window->FOpenMode = BillOpenMode::View;
    window->FSingleBill = true;
    window->exec();
    return true;
}
