/*
 * Writes and handles the record that empties the particle-script caches. The handler runs on the
 * render thread while the caches belong to the game thread, so it passes the purge over and
 * returns the record's size.
 */
#include "particles3d/PUCommands.h"

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "particles3d/PUMaterialCache.h"
#include "particles3d/PUScriptCompiler.h"

namespace engine {

void RegisterPURenderCommands() { installCommandHandler(pu_record::kCachePurge, &RCMD_PUCachePurge_impl); }

void installPURenderCommands() { installCommandHandlersOnce(&RegisterPURenderCommands); }

void writePUCachePurge(ZQCommandBuffer& buffer) {
    std::uint8_t* record = buffer.alloc(pu_record::kCachePurgeSize);
    if (record) writeCommandHeader(record, pu_record::kCachePurge, 0);
}

std::uint32_t RCMD_PUCachePurge_impl(const std::uint8_t* /*record*/) {
    // The lambda captures nothing, so it does not depend on the record's memory when it runs.
    Director::getInstance()->getScheduler()->performFunctionInGameThread([] {
        PUScriptCompiler::getInstance()->purge();
        PUMaterialCache::getInstance()->purge();
    });
    return pu_record::kCachePurgeSize;
}

}  // namespace engine
