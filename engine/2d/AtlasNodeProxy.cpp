/*
 * Turns an atlas draw record into one queued quad command on the render thread. The handler takes
 * the proxy pointer out of the record and passes the same record to that proxy, which combines it
 * with its retained atlas and its program state. The queue is given the address of the proxy's own
 * command, so each new record refills that one command.
 */
#include "engine/2d/AtlasNodeProxy.h"

#include <cstring>

#include "engine/2d/AtlasNodeRecords.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/TextureAtlasProxy.h"

namespace engine {

namespace {
void installAtlasNodeCommandHandler() { installCommandHandler(AtlasNodeDrawRecord::kId, &RCMD_AtlasNodeDraw_impl); }
}  // namespace

void ensureAtlasNodeCommandHandler() { installCommandHandlersOnce(&installAtlasNodeCommandHandler); }

AtlasNodeProxy::~AtlasNodeProxy() {
    if (atlas_) atlas_->release();
}

void AtlasNodeProxy::setAtlas(TextureAtlasProxy* atlas) {
    // Retaining before releasing keeps the atlas alive when the same one is set again.
    if (atlas) atlas->retain();
    if (atlas_) atlas_->release();
    atlas_ = atlas;
}

void AtlasNodeProxy::addDrawCommand(const std::uint8_t* record) {
    using R = AtlasNodeDrawRecord;
    if (!atlas_ || !getGLProgramState()) return;
    int count = readCommandField<std::int32_t>(record, R::kQuadsToDraw);
    // With a capacity of 50, a record asking for 80 quads draws 50; zero or a negative count
    // queues nothing.
    if (count > atlas_->getCapacity()) count = atlas_->getCapacity();
    if (count <= 0) return;
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    const auto flags = readCommandField<std::uint32_t>(record, R::kFlags);
    const BlendFunc blend{readCommandField<std::uint32_t>(record, R::kBlendSrc),
                          readCommandField<std::uint32_t>(record, R::kBlendDst)};
    command_.init(readCommandField<float>(record, R::kGlobalZ), atlas_->getTexture(), getGLProgramState(), blend,
                  atlas_->getQuads(), count, nullptr, transform, flags);
    applyDrawOrderKey(command_, flags, readCommandField<std::uint32_t>(record, R::kOrderKey));
    RenderQueues::getInstance()->addCommand(&command_);
}

std::uint32_t RCMD_AtlasNodeDraw_impl(const std::uint8_t* record) {
    if (auto* twin = readCommandField<AtlasNodeProxy*>(record, AtlasNodeDrawRecord::kProxy))
        twin->addDrawCommand(record);
    return AtlasNodeDrawRecord::kSize;
}

}  // namespace engine
