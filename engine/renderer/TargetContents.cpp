/*
 * Keeps a short list of frame buffers whose last whole clear is known, with the viewports drawn
 * since. noteCleared starts an entry, noteDrawn adds to it and forget removes it;
 * clearUnderViewport answers from it. A missing entry means the contents are unknown, so dropping
 * one costs only a "no".
 */
#include "engine/renderer/TargetContents.h"

#include <algorithm>
#include <vector>

#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLStateCache.h"

namespace engine::target_contents {

namespace {

// Past these the oldest entry, or an entry's whole record, is dropped: it then holds no clear.
constexpr std::size_t kFrameBuffers = 64, kDrawnPlaces = 16;

struct Entry {
    unsigned frameBuffer = 0;
    float colour[4] = {};
    std::vector<ViewportRect> drawn;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

std::vector<Entry>::iterator find(unsigned frameBuffer) {
    std::vector<Entry>& list = entries();
    return std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.frameBuffer == frameBuffer; });
}

// Empty rectangles overlap nothing, and touching edges do not count: x 0 with width 10 and x 10
// share no pixel.
bool overlap(const ViewportRect& a, const ViewportRect& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

Place current() { return {GL::getBoundFramebuffer(), Renderer::getInstance()->getViewport()}; }

void noteCleared(const float colour[4]) {
    const unsigned frameBuffer = GL::getBoundFramebuffer();
    // Done before the checks, so that a clear held back by scissor or mask still drops the old
    // record instead of leaving it stale.
    forget(frameBuffer);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    if (glIsEnabled(GL_SCISSOR_TEST) || !mask[0] || !mask[1] || !mask[2] || !mask[3]) return;
    std::vector<Entry>& list = entries();
    // Each clear removes its buffer's entry and appends a new one, so the front is the buffer
    // whose clear is oldest.
    if (list.size() >= kFrameBuffers) list.erase(list.begin());
    Entry& entry = list.emplace_back();
    entry.frameBuffer = frameBuffer;
    std::copy(colour, colour + 4, entry.colour);
}

void noteDrawn(const Place& place) {
    auto found = find(place.frameBuffer);
    if (found == entries().end()) return;
    // The seventeenth draw drops the entry instead of its rectangle, since an incomplete list
    // could wrongly report a clear.
    if (found->drawn.size() >= kDrawnPlaces)
        entries().erase(found);
    else
        found->drawn.push_back(place.viewport);
}

void forget(unsigned frameBuffer) {
    auto found = find(frameBuffer);
    if (found != entries().end()) entries().erase(found);
}

// On false the colour is left untouched.
bool clearUnderViewport(float colour[4]) {
    const Place place = current();
    auto found = find(place.frameBuffer);
    if (found == entries().end()) return false;
    for (const ViewportRect& drawn : found->drawn)
        if (overlap(drawn, place.viewport)) return false;
    std::copy(found->colour, found->colour + 4, colour);
    return true;
}

}  // namespace engine::target_contents
