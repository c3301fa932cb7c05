/*
 * Keeps the installed setter and answers false without calling anything while it is null.
 */
#include "script/sys/SysChatWndHook.h"

namespace engine::Python::sys {

namespace {
ChatWndCaptionSetter g_setter = nullptr;
}  // namespace

void setChatWndCaptionSetter(ChatWndCaptionSetter setter) { g_setter = setter; }

bool setChatWndCaption(const char* caption) { return g_setter && g_setter(caption); }

}  // namespace engine::Python::sys
