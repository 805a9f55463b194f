/*
 * Holds the reference window in a function-local static, empty until installed, and sends each
 * request to it or else shows an information message.
 */
#include "BillReferences.h"

#include "services/DialogService.h"

ReferenceWindow& BillReferenceWindow() {
    static ReferenceWindow window;
    return window;
}

void OpenBillReference(const ReferenceRequest& request) {
    if (BillReferenceWindow()) {
        BillReferenceWindow()(request);
        return;
    }
    platform::DialogService::inform(QStringLiteral("引用单据的窗口尚未提供。"), QStringLiteral("选择单据"),
                                    platform::MsgIcon::Information);
}
