/*
 * Turns a batch node's draw record into a queued batch command on the render thread. The handler
 * reads the twin from the record and hands it the bytes; the twin decodes them, fills a command
 * with its own program and passes the command's address on. The handler has to be installed before
 * a record with this id is replayed.
 */
#include "engine/2d/SpriteBatchNodeProxy.h"

#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/SpriteBatchRecords.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/renderer/RenderQueues.h"

namespace engine {

namespace {
void installSpriteBatchCommandHandler() {
    installCommandHandler(SpriteBatchDrawRecord::kId, &RCMD_SpriteBatchDraw_impl);
}
}  // namespace

void ensureSpriteBatchCommandHandler() { installCommandHandlersOnce(&installSpriteBatchCommandHandler); }

void SpriteBatchNodeProxy::addDrawCommand(const std::uint8_t* record) {
    using R = SpriteBatchDrawRecord;
    auto* atlas = readCommandField<TextureAtlasProxy*>(record, R::kAtlas);
    auto* canvas = readCommandField<RenderCommandSink*>(record, R::kCanvas);
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    const auto flags = readCommandField<std::uint32_t>(record, R::kFlags);
    const BlendFunc blend{readCommandField<std::uint32_t>(record, R::kBlendSrc),
                          readCommandField<std::uint32_t>(record, R::kBlendDst)};
    // The queue receives a pointer, so filling command_ again for a second pass would overwrite a
    // draw that is still waiting; a temporary pass therefore gets a command of its own.
    BatchCommand* command = &command_;
    if (record[R::kTemporary]) {
        // The keep-alive task of this pass took the reference the queues give back.
        command = new BatchCommand();
        RenderQueues::getInstance()->addTempCommand(command, this);
    }
    command->init(readCommandField<float>(record, R::kGlobalZ), getGLProgram(), blend, atlas,
                  readCommandField<std::int32_t>(record, R::kTotalQuads), transform, flags);
    applyDrawOrderKey(*command, flags, readCommandField<std::uint32_t>(record, R::kOrderKey));
    // A null canvas is valid and means the shared render queues.
    if (canvas)
        canvas->addCommand(command);
    else
        RenderQueues::getInstance()->addCommand(command);
}

std::uint32_t RCMD_SpriteBatchDraw_impl(const std::uint8_t* record) {
    if (auto* twin = readCommandField<SpriteBatchNodeProxy*>(record, SpriteBatchDrawRecord::kProxy))
        twin->addDrawCommand(record);
    // The full record size is returned for a null twin too.
    return SpriteBatchDrawRecord::kSize;
}

}  // namespace engine
