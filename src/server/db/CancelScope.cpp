/*
 * Keeps a per-thread cancel watch; each scope installs its own and restores the one it replaced,
 * so nested scopes unwind in order.
 */
#include "CancelScope.h"

namespace server {

namespace {
thread_local CancelScope::Watch t_cancel;
}

CancelScope::CancelScope(Watch watch) : previous_(t_cancel) { t_cancel = watch; }
CancelScope::~CancelScope() { t_cancel = previous_; }
CancelScope::Watch CancelScope::current() { return t_cancel; }

}  // namespace server
