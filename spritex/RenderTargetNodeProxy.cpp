// The render-target node's twin and its records on the render thread. Every record gets
// commands of its own (held by the queues until the end of the frame together with the twin),
// so a node drawn by two cameras in one frame keeps each pass's arguments.
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Log.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/RenderQueues.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcess.h"
#include "spritex/RenderTargetNode.h"
#include "spritex/RenderTargetNodeRecords.h"

namespace engine {

RenderTargetNodeProxy::~RenderTargetNodeProxy() {
    if (view_) view_->release();
}

bool RenderTargetNodeProxy::init(Texture2DProxy* texture, int width, int height, int mode) {
    // The old view goes first, so a failed init leaves view_ null, and onBegin, onEnd and
    // endTexture then return without doing anything.
    assignRetained(view_, static_cast<RenderTargetView*>(nullptr));
    auto* view = new RenderTargetView();
    view->texture = new FboTexture();
    if (!view->texture->initWithTexture2DProxy(width, height, texture, PixelFormat::RGBA8888, true, false)) {
        logError("ERROR:RenderTargetNodeProxy::init can not init FboTexture");
        view->release();
        return false;
    }
    view->inUse = true;
    // The reference from new passes to view_ without a further retain; the destructor or the next
    // init releases it.
    view_ = view;
    mode_ = mode;
    return true;
}

// Both outputs are written in every case. The size is also 0 x 0 when there is a view whose
// texture has no frame buffer.
void RenderTargetNodeProxy::frameBufferSize(int& width, int& height) const {
    FrameBufferProxy* frameBuffer = view_ ? view_->texture->getFrameBuffer() : nullptr;
    width = frameBuffer ? static_cast<int>(frameBuffer->getWidth()) : 0;
    height = frameBuffer ? static_cast<int>(frameBuffer->getHeight()) : 0;
}

void RenderTargetNodeProxy::onBegin(const dmath::Mat4& projection) {
    if (!view_) return;
    // endTexture ran before this queued begin, so this one begin is dropped. active_ stays false,
    // and an end that still follows does nothing either.
    if (beginCancelled_) {
        beginCancelled_ = false;
        return;
    }
    // An inline pass interrupts the scene's drawing, so the state it changes is saved for onEnd.
    // Mode 1 leaves projection, viewport and scissor as they are.
    if (mode_ == 2) {
        Renderer* renderer = Renderer::getInstance();
        savedViewport_ = renderer->getViewport();
        savedScissorTest_ = renderer->isScissorTestEnabled();
        savedScissorBox_ = renderer->getScissorRect();
        // A GL clear respects the scissor box; left on, it would clear just a part of the texture
        // below.
        renderer->setScissorTest(false);
        if (FrameBufferProxy* frameBuffer = view_->texture->getFrameBuffer()) {
            savedProjection_ = renderer->getProjectionMatrix();
            renderer->setProjectionMatrix(projection);
            renderer->setViewport(0, 0, static_cast<int>(frameBuffer->getWidth()),
                                  static_cast<int>(frameBuffer->getHeight()));
        }
    }
    // Cleared to transparent black, so whatever the children do not cover stays see-through when
    // the texture is shown.
    view_->texture->beginWithClear(0, 0, 0, 0, true);
    active_ = true;
}

void RenderTargetNodeProxy::onEnd() {
    // Without a begin that really ran, the saved values are unset or belong to an earlier pass and
    // must not be put back.
    if (!view_ || !active_) return;
    active_ = false;
    view_->texture->end();
    if (mode_ != 2) return;
    Renderer* renderer = Renderer::getInstance();
    // Same test as in onBegin: the projection was saved only when there was a frame buffer.
    if (view_->texture->getFrameBuffer()) renderer->setProjectionMatrix(savedProjection_);
    renderer->setViewport(savedViewport_.x, savedViewport_.y, savedViewport_.width, savedViewport_.height);
    renderer->setScissorTest(savedScissorTest_);
    renderer->setScissor(savedScissorBox_.x, savedScissorBox_.y, savedScissorBox_.width, savedScissorBox_.height);
}

// Called straight from the record's handler, while onBegin waits in a render queue. The end can
// therefore arrive before its begin has run, and active_ tells the two cases apart.
void RenderTargetNodeProxy::endTexture() {
    if (!view_) return;
    // Still queued (the node left in the pass that began it): that begin is dropped instead.
    if (!active_) {
        beginCancelled_ = true;
        return;
    }
    active_ = false;
    view_->texture->end();
}

namespace {

// Serves all three record kinds, because each layout keeps the proxy at offset 4. Moving kProxy in
// one of them breaks this.
RenderTargetNodeProxy* proxyOf(const std::uint8_t* record) {
    return readCommandField<RenderTargetNodeProxy*>(record, RenderTargetNodeBeginRecord::kProxy);
}

// Into the canvas the node draws into, else the current queue; deleted after the frame.
void addRecordCommand(RenderTargetNodeProxy* proxy, RenderCommandSink* canvas, RenderCommand* command) {
    RenderQueues* queues = RenderQueues::getInstance();
    // This reference is handed to the queues along with the command, so the raw proxy pointer
    // inside the command's function stays valid until the frame is over.
    proxy->retain();
    queues->addTempCommand(command, proxy);
    if (canvas)
        canvas->addCommand(command);
    else
        queues->addCommand(command);
}

// The caller gets a bare pointer; addRecordCommand hands it to the queues, which delete it.
CustomCommand* customCommand(float globalZ, std::function<void()> action) {
    auto* command = new CustomCommand();
    command->init(globalZ);
    command->func = std::move(action);
    return command;
}

// Record 152 is absent here because writeEndRecord registers its handler through a RuntimeCommand.
void installRenderTargetNodeCommandHandlers() {
    installCommandHandler(RenderTargetNodeBeginRecord::kId, &RCMD_RenderTargetNodeBegin_impl);
    installCommandHandler(RenderTargetNodeEndRecord::kId, &RCMD_RenderTargetNodeEnd_impl);
}

}  // namespace

std::uint32_t RCMD_RenderTargetNodeBegin_impl(const std::uint8_t* record) {
    using R = RenderTargetNodeBeginRecord;
    RenderTargetNodeProxy* proxy = proxyOf(record);
    // The size is returned even when nothing is done, so that the reader can step over the record.
    if (!proxy) return R::kSize;
    auto* canvas = readCommandField<RenderCommandSink*>(record, R::kCanvas);
    const float globalZ = readCommandField<float>(record, R::kGlobalZ);
    const bool group = record[R::kGroup] != 0;
    if (group) {
        const std::uint32_t flags = readCommandField<std::uint32_t>(record, R::kFlags);
        auto* command = new GroupCommand();
        command->init(globalZ, dmath::Mat4::identity(), flags);
        if (flags & 0x30) command->setDepth(readCommandField<std::uint32_t>(record, R::kDepth));
        addRecordCommand(proxy, canvas, command);
        // The group itself has been added to the outer queue by now. Pushing its queue makes the
        // commands added to the current queue from here on, starting with the begin below, land
        // inside the group.
        RenderQueues::getInstance()->pushGroup(command->getRenderQueueID());
    }
    const dmath::Mat4 projection = readCommandField<dmath::Mat4>(record, R::kProjection);
    // In a group the record's z has already placed the group as a whole, so the begin takes -9999
    // to come ahead of the children. Without a group the record's own z is used. The projection is
    // captured by value, as the command runs after the handler has returned.
    addRecordCommand(proxy, canvas,
                     customCommand(group ? RenderTargetNode::kFrontGlobalZ : globalZ,
                                   [proxy, projection] { proxy->onBegin(projection); }));
    return R::kSize;
}

std::uint32_t RCMD_RenderTargetNodeEnd_impl(const std::uint8_t* record) {
    using R = RenderTargetNodeEndRecord;
    RenderTargetNodeProxy* proxy = proxyOf(record);
    if (!proxy) return R::kSize;
    auto* canvas = readCommandField<RenderCommandSink*>(record, R::kCanvas);
    const bool pop = record[R::kPop] != 0;
    // The end is added before the pop so that it still belongs to the group, where z 9999 puts it
    // behind the children. Without a group, an end with z 5 runs at 5 in the current queue.
    addRecordCommand(proxy, canvas,
                     customCommand(pop ? RenderTargetNode::kBackGlobalZ : readCommandField<float>(record, R::kGlobalZ),
                                   [proxy] { proxy->onEnd(); }));
    if (pop) RenderQueues::getInstance()->popGroup();
    return R::kSize;
}

std::uint32_t RCMD_RenderTargetNodeEndTexture_impl(const std::uint8_t* record) {
    if (RenderTargetNodeProxy* proxy = proxyOf(record)) proxy->endTexture();
    return RenderTargetNodeEndTextureRecord::kSize;
}

void ensureRenderTargetNodeCommandHandlers() { installCommandHandlersOnce(&installRenderTargetNodeCommandHandlers); }

}  // namespace engine
