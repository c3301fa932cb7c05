#include "engine/2d/ScissorNodeProxy.h"

#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/Director.h"
#include "engine/window/GLView.h"

namespace engine {

void ScissorNodeProxy::onBeforeVisit(const Rect& rect) {
    Renderer* renderer = Renderer::getInstance();
    savedScissorEnabled_ = renderer->isScissorTestEnabled();
    if (!savedScissorEnabled_) renderer->setScissorTest(true);
    savedScissorBox_ = renderer->getScissorRect();
    const RenderTargetScissorMapping& map = renderer->renderTargetScissorMapping();
    if (map.active) {
        renderer->setScissor(static_cast<int>((rect.origin.x - map.originX) * map.scaleX),
                             static_cast<int>((rect.origin.y - map.originY) * map.scaleY),
                             static_cast<int>(rect.size.width * map.scaleX),
                             static_cast<int>(rect.size.height * map.scaleY));
        return;
    }
    // The GL view's mapping of points to window pixels.
    auto* view = dynamic_cast<GLView*>(Director::getInstance()->getOpenGLView());
    const float scaleX = view ? view->getScaleX() : 1.0f, scaleY = view ? view->getScaleY() : 1.0f;
    const float left = view ? view->getViewPortRect().x : 0.0f, bottom = view ? view->getViewPortRect().y : 0.0f;
    renderer->setScissor(static_cast<int>(rect.origin.x * scaleX + left), static_cast<int>(rect.origin.y * scaleY + bottom),
                         static_cast<int>(rect.size.width * scaleX), static_cast<int>(rect.size.height * scaleY));
}

void ScissorNodeProxy::onAfterVisit() {
    Renderer* renderer = Renderer::getInstance();
    if (!savedScissorEnabled_ && renderer->isScissorTestEnabled()) renderer->setScissorTest(false);
    renderer->setScissor(savedScissorBox_.x, savedScissorBox_.y, savedScissorBox_.width, savedScissorBox_.height);
}

std::uint32_t RCMD_ScissorNodeBegin_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<ScissorNodeProxy*>(record, ScissorBeginRecord::kProxy);
    if (!twin) return ScissorBeginRecord::kSize;
    const bool temporary = record[ScissorBeginRecord::kRenderTarget] != 0;
    beginRenderGroup(temporary, twin->groupCommand(), twin, readCommandField<float>(record, ScissorBeginRecord::kGlobalZ),
                     readCommandField<std::uint32_t>(record, ScissorBeginRecord::kOrderKey),
                     readCommandField<std::uint32_t>(record, ScissorBeginRecord::kFlags), nullptr);
    float box[4];
    std::memcpy(box, record + ScissorBeginRecord::kRect, sizeof box);
    const Rect rect(box[0], box[1], box[2], box[3]);
    addGroupBracket(temporary, twin->beforeVisitCommand(), kGroupBeforeZ, [twin, rect] { twin->onBeforeVisit(rect); },
                    nullptr);
    return ScissorBeginRecord::kSize;
}

std::uint32_t RCMD_ScissorNodeEnd_impl(const std::uint8_t* record) {
    auto* twin = readCommandField<ScissorNodeProxy*>(record, ScissorEndRecord::kProxy);
    if (!twin) return ScissorEndRecord::kSize;
    addGroupBracket(record[ScissorEndRecord::kRenderTarget] != 0, twin->afterVisitCommand(), kGroupAfterZ,
                    [twin] { twin->onAfterVisit(); }, nullptr);
    RenderQueues::getInstance()->popGroup();
    return ScissorEndRecord::kSize;
}

}  // namespace engine
