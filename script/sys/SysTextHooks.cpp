/*
 * Holds one process-wide pointer to the text hooks, null until set or once removed.
 */
#include "script/sys/SysTextHooks.h"

namespace engine::Python::sys {

namespace {
SysTextHooks* g_hooks = nullptr;
}  // namespace

void setSysTextHooks(SysTextHooks* hooks) { g_hooks = hooks; }
SysTextHooks* sysTextHooks() { return g_hooks; }

}  // namespace engine::Python::sys
