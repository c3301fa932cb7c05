#pragma once
// Sanitized builds keep the GL driver mapped until the process ends: unloaded at the
// display's close, its one-time allocations would look leaked to the leak checker, which can
// no longer see the driver's globals that hold them. Nothing in other builds.
namespace engine {

void keepGLDriverMapped();

}  // namespace engine
