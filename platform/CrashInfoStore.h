#pragma once
// The crash handler's read side of CrashInfo: everything here is async-signal-safe.
#include "platform/CrashInfo.h"
#include "platform/SignalSafeWriter.h"

namespace engine::platform {

bool crashSlotHasContent(CrashSlot slot);
// Writes the slot's text, or calls its writer on the writer's descriptor.
void writeCrashSlot(CrashSlot slot, SignalSafeWriter& out);
// Stops the setters: once a crash is being reported the buffers no longer change.
void freezeCrashInfo();
int crashEchoFd(int index);

}  // namespace engine::platform
