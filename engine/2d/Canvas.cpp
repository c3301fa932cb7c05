/*
 * Lends a render-thread twin to the drawables linked to this node and queues that twin's drawing
 * at the node's own place. visit() settles transform and visibility and pushes the matrix around
 * the children; draw() puts one record naming the twin into the command buffer.
 * connectedCanvasSink() gives linked drawables the same twin. init() has to succeed first, because
 * it creates the twin.
 */
#include "engine/2d/Canvas.h"

#include <new>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/CanvasProxy.h"

namespace engine {

Canvas* Canvas::create() {
    return createNode<Canvas>([](Canvas& node) { return node.init(); });
}

Canvas::~Canvas() {
    // The twin is left to the render thread to let go, not deleted here. It is null when init()
    // failed.
    if (proxy_) proxy_->releaseOnRenderThread();
}

bool Canvas::init() {
    // The render thread first meets the twin in record 136: no set-up task is needed.
    proxy_ = new (std::nothrow) CanvasProxy();
    if (!proxy_) {
        logError("ERROR: Canvas::init: the canvas twin cannot be created");
        return false;
    }
    return true;
}

void Canvas::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!updateVisitFlags(visibleByCamera, flags)) return;
    Director* director = Director::getInstance();
    // The early returns above stand before this push, so it meets its pop.
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    visitChildrenAndDraw(visibleByCamera && clipVisible_, flags);
    director->popMatrix(MatrixStack::ModelView);
}

void Canvas::draw(const Mat4&, std::uint32_t flags) {
    if (!proxy_) return;
    static RuntimeCommand canvasDraw(CanvasDrawRecord::kId, &RCMD_CanvasDraw_impl);
    ZQCommandBuffer& buffer = *getCommandBuffer();
    // No id or no record space means that this canvas adds nothing to the frame.
    const std::optional<std::uint16_t> id = canvasDraw.acquire(buffer);
    if (!id) return;
    std::uint8_t* record = beginCommandRecord(buffer, CanvasDrawRecord::kSize, *id, kCommandFlagPrepass);
    if (!record) return;
    writeCommandField(record, CanvasDrawRecord::kProxy, proxy_);
    writeCommandField(record, CanvasDrawRecord::kGlobalZ, globalZOrder_);
    writeCommandField(record, CanvasDrawRecord::kOrderKey, drawOrderKey_);
    writeCommandField(record, CanvasDrawRecord::kFlags, flags);
}

RenderCommandSink* connectedCanvasSink(const Node* node) {
    auto* canvas = dynamic_cast<Canvas*>(node->getConnectedCanvas());
    return canvas ? canvas->getProxy() : nullptr;
}

}  // namespace engine
