/*
 * Queues a handler registration on the director's command buffer, and does so only when a render
 * thread exists and the buffer pointer is non-null.
 */
#include "engine/window/InputRecords.h"

#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"

namespace engine {

void installHandlerOnRunningRenderThread(std::uint16_t id, CommandHandler handler) {
    Director* director = Director::getInstance();
    ZQCommandBuffer* buffer = director->getCommandBuffer();
    if (director->hasRenderThread() && buffer) writeRegistrationRecord(*buffer, id, handler);
}

}  // namespace engine
