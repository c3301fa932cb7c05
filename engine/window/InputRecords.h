#pragma once
// Command handlers that may be added after the render thread started (the input layer is put
// in place with the scripts, after the window): a registration record installs the handler on
// the running render thread; without one there is nothing to do now.
#include <cstdint>

#include "engine/base/CommandHandlers.h"

namespace engine {

void installHandlerOnRunningRenderThread(std::uint16_t id, CommandHandler handler);

}  // namespace engine
