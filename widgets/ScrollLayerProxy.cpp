/*
 * Turns scroll layer records 42 and 43 into a render group with the pages between two brackets:
 * the first sets the scissor, the second draws the page dots and puts the scissor back. The begin
 * handler opens the group and the end handler closes it, so the records must come in pairs, in
 * that order. The dots' world positions are worked out separately and kept in the proxy until the
 * closing bracket reads them.
 */
#include "widgets/ScrollLayerProxy.h"

#include <cmath>
#include <cstring>

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace engine {
namespace {

constexpr const char* kSource = "engine/extensions/spritex/CCScrollLayer";

// The primitive point drawing of the kit: world-space points of one colour and size.
void drawPoints(const Vec2* points, int count, const float colour[4], float size) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(program_key::kPosition_uColor);
    if (!program || count <= 0) return;
    program->use();
    // Identity, because the points already went through the node-to-world transform.
    program->setUniformsForBuiltins(dmath::Mat4::identity());
    program->setUniformLocationWith4f(program->getUniformLocationForName("u_color"), colour[0], colour[1], colour[2],
                                      colour[3]);
    program->setUniformLocationWith1f(program->getUniformLocationForName("u_pointSize"), size);
    GL::bindVAO(0);
    // With no buffer bound, the attribute pointer below is read as an address in client memory,
    // not as an offset into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), points);
    glDrawArrays(GL_POINTS, 0, count);
    Renderer::getInstance()->addDrawStats(1, static_cast<std::uint32_t>(count));
    checkGLErrorInDebug(kSource, "engine::extension::ScrollLayerProxy::onEndScissor", __LINE__);
}

void installScrollLayerCommandHandlers() {
    installCommandHandler(ScrollLayerBeginRecord::kId, &RCMD_ScrollLayerBegin_impl);
    installCommandHandler(ScrollLayerEndRecord::kId, &RCMD_ScrollLayerEnd_impl);
}

}  // namespace

void ensureScrollLayerCommandHandlers() { installCommandHandlersOnce(&installScrollLayerCommandHandlers); }

void ScrollLayerProxy::setIndicatorPoints(const IndicatorLayout& l) {
    points_.clear();
    for (int i = 0; i < l.count; ++i) {
        // Three dots 16 apart on a width of 320 with factor 0.5 and origin 0 get x = 144, 160 and
        // 176. Rounding up is done in node space, so a scaled node can still give fractional world
        // positions.
        const Vec3 local{l.origin.x + (i - (l.count - 1) * 0.5f) * l.spacing + l.contentSize.width * l.xFactor,
                         l.origin.y + std::ceil(l.contentSize.height * l.yFactor), 0};
        const Vec3 world = l.nodeToWorld.transformPoint(local);
        points_.push_back({world.x, world.y});
    }
}

void ScrollLayerProxy::onEndScissor(bool show, int count, int current) {
    // The count comes from the record and the points from an earlier post, so the smaller of the
    // two keeps the drawing inside the array.
    const int n = std::min(count, static_cast<int>(points_.size()));
    if (show && n > 0) {
        static constexpr float kGrey[4] = {150 / 255.0f, 150 / 255.0f, 150 / 255.0f, 1};
        static constexpr float kWhite[4] = {1, 1, 1, 1};
        drawPoints(points_.data(), n, kGrey, 6);
        // Drawn second to cover the grey dot at the same point; a current page outside 1 to n
        // leaves all dots grey.
        if (current >= 1 && current <= n) drawPoints(&points_[static_cast<std::size_t>(current - 1)], 1, kWhite, 6);
    }
    // Runs with or without dots, since the begin bracket has set the scissor either way.
    scissor_.end();
}

std::uint32_t RCMD_ScrollLayerBegin_impl(const std::uint8_t* record) {
    using R = ScrollLayerBeginRecord;
    auto* twin = readCommandField<ScrollLayerProxy*>(record, R::kProxy);
    // The size is still returned so that the reader steps over the record; the end handler skips a
    // null proxy too, which keeps group pushes and pops matched.
    if (!twin) return R::kSize;
    const bool temporary = record[R::kTemporary] != 0;
    beginRenderGroup(temporary, twin->groupCommand(), twin, readCommandField<float>(record, R::kGlobalZ),
                     readCommandField<std::uint32_t>(record, R::kOrderKey), readCommandField<std::uint32_t>(record, R::kFlags),
                     nullptr);
    float box[4];
    std::memcpy(box, record + R::kClipRect, sizeof box);
    const Rect rect(box[0], box[1], box[2], box[3]);
    // The rectangle is captured by value, so the callback does not depend on the record's bytes.
    addGroupBracket(temporary, twin->beginCommand(), kGroupBeforeZ, [twin, rect] { twin->onBeginScissor(rect); },
                    nullptr);
    return R::kSize;
}

std::uint32_t RCMD_ScrollLayerEnd_impl(const std::uint8_t* record) {
    using R = ScrollLayerEndRecord;
    auto* twin = readCommandField<ScrollLayerProxy*>(record, R::kProxy);
    if (!twin) return R::kSize;
    const bool show = record[R::kShow] != 0;
    const int count = show ? readCommandField<std::int32_t>(record, R::kPageCount) : 0;
    const int current = show ? readCommandField<std::int32_t>(record, R::kCurrent) : 0;
    addGroupBracket(record[R::kTemporary] != 0, twin->endCommand(), kGroupAfterZ,
                    [twin, show, count, current] { twin->onEndScissor(show, count, current); }, nullptr);
    // Popped only after the end bracket is added, so that the bracket lands in this group.
    RenderQueues::getInstance()->popGroup();
    return R::kSize;
}

}  // namespace engine
