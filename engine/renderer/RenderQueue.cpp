/*
 * Sorts commands into six lists as they arrive, orders the lists once they are filled, and saves
 * and restores the GL switches around drawing. Expected order for one queue is push_back, sort,
 * saveRenderState, drawing, restoreRenderState, clear. There is one set of saved values per queue,
 * so a second save before the restore overwrites the first.
 */
#include "engine/renderer/RenderQueue.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/RenderState.h"

namespace engine {

RenderQueue::RenderQueue() {
    for (auto& list : lists_) list.reserve(64);
}

// A non-zero global Z outweighs the flags: a 3D command at Z -1 goes to GLOBALZ_NEG and is ordered
// by Z, not depth. Flags and Z are read here only, so changing them afterwards does not move the
// command.
void RenderQueue::push_back(RenderCommand* command) {
    const float z = command->getGlobalOrder();
    if (z < 0)
        lists_[GLOBALZ_NEG].push_back(command);
    else if (z > 0)
        lists_[GLOBALZ_POS].push_back(command);
    else if (command->isOverlay())
        lists_[OVERLAY_3D].push_back(command);
    else if (command->is3D())
        lists_[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    else
        lists_[GLOBALZ_ZERO].push_back(command);
}

// GLOBALZ_ZERO is left out on purpose of its order: those commands draw in the order they were
// added. The stable sorts keep that order among equal keys too, while equal depths in the opaque
// list may come out either way.
void RenderQueue::sort(bool stableTransparent) {
    auto nearestFirst = [](const RenderCommand* a, const RenderCommand* b) { return a->getDepth() < b->getDepth(); };
    auto farthestFirst = [](const RenderCommand* a, const RenderCommand* b) { return a->getDepth() > b->getDepth(); };
    auto lowestZ = [](const RenderCommand* a, const RenderCommand* b) { return a->getGlobalOrder() < b->getGlobalOrder(); };
    std::sort(lists_[OPAQUE_3D].begin(), lists_[OPAQUE_3D].end(), nearestFirst);
    if (stableTransparent)
        std::stable_sort(lists_[TRANSPARENT_3D].begin(), lists_[TRANSPARENT_3D].end(), farthestFirst);
    else
        std::sort(lists_[TRANSPARENT_3D].begin(), lists_[TRANSPARENT_3D].end(), farthestFirst);
    std::stable_sort(lists_[GLOBALZ_NEG].begin(), lists_[GLOBALZ_NEG].end(), lowestZ);
    std::stable_sort(lists_[GLOBALZ_POS].begin(), lists_[GLOBALZ_POS].end(), lowestZ);
    std::stable_sort(lists_[OVERLAY_3D].begin(), lists_[OVERLAY_3D].end(), farthestFirst);
}

void RenderQueue::clear() {
    for (auto& list : lists_) list.clear();
}

std::size_t RenderQueue::size() const {
    std::size_t total = 0;
    for (const auto& list : lists_) total += list.size();
    return total;
}

void RenderQueue::saveRenderState() {
    RenderState::initialize();
    const StateBlock& gl = *StateBlock::_glState;
    savedCullFace_ = gl.cullFace;
    savedDepthTest_ = gl.depthTest;
    savedDepthWrite_ = gl.depthWrite;
    savedBlend_ = gl.blend;
}

void RenderQueue::restoreRenderState() {
    setGLCullFace(savedCullFace_);
    setGLDepthTest(savedDepthTest_);
    setGLDepthWrite(savedDepthWrite_);
    // Blending is left on in GL whatever was saved; the default block takes the saved value.
    applyGLBlend(true);
    StateBlock& def = *StateBlock::_defaultState;
    // The blend field and its bit in enabledBits have to change together, and the block is marked
    // dirty only on a real change.
    if (def.blend != savedBlend_) {
        def.blend = savedBlend_;
        def.enabledBits = savedBlend_ ? (def.enabledBits | StateBlock::kBlend) : (def.enabledBits & ~StateBlock::kBlend);
        def.dirty = true;
    }
    if (isDebugCheckEnabled())
        if (GLenum error = glApi().getError())
            logGLError("OpenGL error 0x%04X in %s %s %d\n", error, "engine/renderer/RenderQueue",
                       "engine::RenderQueue::restoreRenderState", 271);
}

}  // namespace engine
