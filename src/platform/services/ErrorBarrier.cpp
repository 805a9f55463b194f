/*
 * Turns any exception into the text of the platform's error box and shows that text through the
 * dialog service. guardedCall() runs a function and reports and swallows its exception instead of
 * letting it propagate. A flag shared by all calls keeps a second error box from opening while one
 * is already up.
 */
#include "ErrorBarrier.h"

#include "DialogService.h"
#include "dataset/DataSetErrors.h"
#include "net/ServerError.h"

#include <QtGlobal>
#include <new>

namespace platform {

namespace {
bool g_reporting = false;
}  // namespace

QString errorText(const std::exception_ptr& error) {
    try {
        // Rethrowing lets the catch clauses pick by type in order; std::bad_alloc derives from
        // std::exception, so its clause must come first.
        std::rethrow_exception(error);
    } catch (const AbortOperation&) {
        return {};  // a silent cancel: nothing to show
    } catch (const ServerError& e) {
        if (e.isTransportError())
            return QStringLiteral("与服务器的连接已断开，请检查网络或服务器是否已启动后重试。\n%1").arg(e.message());
        return e.message();
    } catch (const DataSetError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("内存不足，操作未完成。");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("发生未知错误，操作未完成。");
    }
}

void reportError(const std::exception_ptr& error) {
    const QString text = errorText(error);
    if (text.isEmpty()) return;
    if (g_reporting) {
        qWarning("error while an error box is shown: %s", qUtf8Printable(text));
        return;
    }
    g_reporting = true;
    try {
        DialogService::instance().error(text);
    } catch (...) {
        qWarning("the error box could not be shown: %s", qUtf8Printable(text));
    }
    // The flag is cleared after the catch, so an error() that throws still lets later errors show
    // their box.
    g_reporting = false;
}

bool guardedCall(const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        reportError(std::current_exception());
        return false;
    }
}

}  // namespace platform
