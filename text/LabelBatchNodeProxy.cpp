/*
 * Turns each batch draw record into a batch command on the render queues. The twin keeps an atlas
 * and a reusable command per page, both added together by addPage; a record for a page it does not
 * hold is dropped.
 */
#include "text/LabelBatchNodeProxy.h"

#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Log.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/TextureAtlasProxy.h"
#include "text/LabelBatchRecords.h"

namespace engine {

namespace {
void installLabelBatchCommandHandler() {
    installCommandHandler(LabelBatchDrawRecord::kId, &RCMD_LabelBatchNodeDraw_impl);
}
}  // namespace

void ensureLabelBatchCommandHandler() { installCommandHandlersOnce(&installLabelBatchCommandHandler); }

// Commands go first, since they were set up with the atlases released after them.
LabelBatchNodeProxy::~LabelBatchNodeProxy() {
    commands_.clear();
    for (auto& [page, atlas] : atlases_) atlas->release();
    atlases_.clear();
}

// Takes its own reference to the atlas. A second call for the same page changes nothing.
void LabelBatchNodeProxy::addPage(int page, TextureAtlasProxy* atlas) {
    if (!atlas || atlases_.count(page)) return;
    atlas->retain();
    atlases_[page] = atlas;
    commands_[page] = std::make_unique<BatchCommand>();
}

const BatchCommand* LabelBatchNodeProxy::pageCommand(int page) const {
    const auto it = commands_.find(page);
    return it == commands_.end() ? nullptr : it->second.get();
}

void LabelBatchNodeProxy::addDrawCommand(const std::uint8_t* record) {
    using R = LabelBatchDrawRecord;
    const int page = readCommandField<std::int32_t>(record, R::kPage);
    const auto atlas = atlases_.find(page);
    if (atlas == atlases_.end()) {
        // A page this twin was never given: not drawn.
        if (!unknownPageLogged_) logError("LabelBatchNode: no atlas for page %d", page);
        // One flag serves all pages, so only the first unknown page is logged.
        unknownPageLogged_ = true;
        return;
    }
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    const auto flags = readCommandField<std::uint32_t>(record, R::kFlags);
    const BlendFunc blend{readCommandField<std::uint32_t>(record, R::kBlendSrc),
                          readCommandField<std::uint32_t>(record, R::kBlendDst)};
    // Cannot be null here: addPage fills both maps for the same page.
    BatchCommand* command = commands_[page].get();
    const bool separate = record[R::kSeparate] != 0;
    if (separate) {
        // The keep-alive task of this pass took the reference the queues give back.
        command = new BatchCommand();
        RenderQueues::getInstance()->addTempCommand(command, this);
    }
    command->init(readCommandField<float>(record, R::kGlobalZ), getGLProgram(), blend, atlas->second,
                  static_cast<int>(readCommandField<std::uint32_t>(record, R::kQuadCount)), transform, flags);
    // Only separate commands take the recorded order key, applied after init has filled the
    // command.
    if (separate) applyDrawOrderKey(*command, flags, readCommandField<std::uint32_t>(record, R::kOrderKey));
    RenderQueues::getInstance()->addCommand(command);
}

// Returns the record size even for a null twin, when nothing is drawn.
std::uint32_t RCMD_LabelBatchNodeDraw_impl(const std::uint8_t* record) {
    if (auto* twin = readCommandField<LabelBatchNodeProxy*>(record, LabelBatchDrawRecord::kProxy))
        twin->addDrawCommand(record);
    return LabelBatchDrawRecord::kSize;
}

}  // namespace engine
