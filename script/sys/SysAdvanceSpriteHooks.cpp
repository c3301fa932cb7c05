/*
 * Holds the one installed hook object, a borrowed pointer that stays null until the setter is
 * called.
 */
#include "script/sys/SysAdvanceSpriteHooks.h"

namespace engine::Python::sys {

namespace {
SysAdvanceSpriteHooks* g_hooks = nullptr;
}  // namespace

void setSysAdvanceSpriteHooks(SysAdvanceSpriteHooks* hooks) { g_hooks = hooks; }
SysAdvanceSpriteHooks* sysAdvanceSpriteHooks() { return g_hooks; }

}  // namespace engine::Python::sys
