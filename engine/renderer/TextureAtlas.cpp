/*
 * Keeps the editable quad array and sends copies of it to a render-thread twin. Quad contents
 * travel as a command-buffer record, while creation, resizing and the draw count go as posted
 * render tasks carrying their own copies, so the twin never reads these vectors. Edits mark the
 * array dirty, and updateProxy() sends it when that mark is set. The edit methods keep the total
 * between 0 and the capacity, which also sizes both vectors. initWithTexture() has to come first,
 * since it creates the twin and sees that the record's handler is installed.
 */
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlasProxy.h"
#include "engine/renderer/TextureAtlasRecords.h"

namespace engine {

namespace {
// At the limit the last quad, 16383, uses vertices 65532 to 65535, the highest a 16-bit index can
// name. A negative capacity passes through here, and the callers raise it to 0.
int cappedCapacity(int capacity) {
    if (capacity <= TextureAtlas::kMaxCapacity) return capacity;
    logError("TextureAtlas: capacity %d exceeds the 16-bit index limit, cut to %d", capacity,
             TextureAtlas::kMaxCapacity);
    return TextureAtlas::kMaxCapacity;
}
}  // namespace

TextureAtlas::~TextureAtlas() {
    if (texture_) texture_->release();
}

// The fence is posted after the twin has been let go, and isSafeToDelete() answers from that
// fence.
void TextureAtlas::onRelease() {
    releaseTwin(proxy_, &TextureAtlasProxy::owner);
    fence_.post();
}

// Writes the indexes of the slots from `from` up. They depend on the slot number alone, so the
// earlier ones stay valid through a resize. Quad 2 starts at vertex 8 and gets 8, 9, 10 and 11,
// 10, 9: two triangles sharing the edge 9-10.
void TextureAtlas::fillIndices(int from) {
    indices_.resize(static_cast<std::size_t>(capacity_) * 6);
    for (int i = from; i < capacity_; ++i) {
        const auto base = static_cast<std::uint16_t>(i * 4);
        std::uint16_t* six = &indices_[static_cast<std::size_t>(i) * 6];
        six[0] = base, six[1] = base + 1, six[2] = base + 2;
        six[3] = base + 3, six[4] = base + 2, six[5] = base + 1;
    }
}

bool TextureAtlas::initWithTexture(Texture2D* texture, int capacity, bool useBuffers) {
    ensureTextureAtlasCommandHandler();
    capacity = std::max(0, cappedCapacity(capacity));
    totalQuads_ = 0;
    capacity_ = capacity;
    // Retained before the old one is released, so passing the texture already held cannot free it
    // in between.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    quads_.assign(static_cast<std::size_t>(capacity), V3F_C4B_T2F_Quad{});
    fillIndices(0);
    // A repeated init does not reuse the twin: the old one is let go and a new one starts with
    // fresh buffers.
    if (proxy_) proxy_->releaseOnRenderThreadAndClear(&proxy_->owner);
    proxy_ = new TextureAtlasProxy();
    proxy_->owner = this;
    TextureAtlasProxy* twin = proxy_;
    Texture2DProxy* textureTwin = texture ? texture->getProxy() : nullptr;
    ThreadTaskManager::getInstance()->postRenderTask(
        [twin, textureTwin, indices = indices_, capacity, useBuffers]() mutable {
            twin->setTexture(textureTwin);
            twin->setUseBuffers(useBuffers);
            if (!twin->init(std::vector<V3F_C4B_T2F_Quad>(static_cast<std::size_t>(capacity)), std::move(indices),
                            capacity))
                logError("TextureAtlasProxy init error!");
        });
    // The twin starts with blank quads; this mark makes the next updateProxy() send the real ones.
    dirty_ = true;
    return true;
}

// The limit is exclusive. insertQuad() passes the total plus one so that an insert right at the
// end is accepted.
bool TextureAtlas::checkIndex(const char* operation, int index, int limit) const {
    if (index >= 0 && index < limit) return true;
    logError("TextureAtlas::%s: index %d outside 0..%d", operation, index, limit - 1);
    return false;
}

bool TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, int index) {
    if (!checkIndex("updateQuad", index, capacity_)) return false;
    // Writing past the end extends the total: with 3 quads in use, an update at index 7 makes it
    // 8, and slots 3 to 6 count with whatever they held.
    totalQuads_ = std::max(totalQuads_, index + 1);
    quads_[static_cast<std::size_t>(index)] = quad;
    dirty_ = true;
    return true;
}

V3F_C4B_T2F_Quad* TextureAtlas::refuseFull() const {
    logError("TextureAtlas::insertQuad: the atlas is full (%d quads)", capacity_);
    return nullptr;
}

bool TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, int index) {
    if (totalQuads_ >= capacity_) {
        refuseFull();
        return false;
    }
    if (!checkIndex("insertQuad", index, totalQuads_ + 1)) return false;
    auto at = quads_.begin() + index;
    // Moves from the back because the ranges overlap. With 5 quads and an insert at 2, slots 2 to
    // 4 go to 3 to 5; the check for a full atlas guarantees that slot 5 exists.
    std::move_backward(at, quads_.begin() + totalQuads_, quads_.begin() + totalQuads_ + 1);
    *at = quad;
    ++totalQuads_;
    dirty_ = true;
    return true;
}

bool TextureAtlas::removeQuadAtIndex(int index) { return removeQuadsAtIndex(index, 1); }

bool TextureAtlas::removeQuadsAtIndex(int index, int amount) {
    if (!checkIndex("removeQuadsAtIndex", index, totalQuads_)) return false;
    // Compared by subtraction, since index + amount could overflow for a huge amount.
    if (amount < 0 || amount > totalQuads_ - index) {
        logError("TextureAtlas::removeQuadsAtIndex: %d quads from %d exceed the %d in use", amount, index,
                 totalQuads_);
        return false;
    }
    // With 10 quads, removing 3 from index 2 moves slots 5 to 9 down to 2 to 6 and leaves a total
    // of 7.
    std::move(quads_.begin() + index + amount, quads_.begin() + totalQuads_, quads_.begin() + index);
    totalQuads_ -= amount;
    dirty_ = true;
    return true;
}

bool TextureAtlas::increaseTotalQuadsWith(int amount) {
    if (amount < 0 || amount > capacity_ - totalQuads_) {
        logError("TextureAtlas::increaseTotalQuadsWith: %d more quads exceed the capacity %d", amount, capacity_);
        return false;
    }
    totalQuads_ += amount;
    return true;
}

// Checked against the capacity and not the total, so slots beyond those in use can be swapped too.
void TextureAtlas::swapQuads(int a, int b) {
    if (!checkIndex("swapQuads", a, capacity_) || !checkIndex("swapQuads", b, capacity_)) return;
    std::swap(quads_[static_cast<std::size_t>(a)], quads_[static_cast<std::size_t>(b)]);
    dirty_ = true;
}

bool TextureAtlas::resizeCapacity(int capacity) {
    capacity = std::max(0, cappedCapacity(capacity));
    if (capacity == capacity_) return true;
    totalQuads_ = std::min(totalQuads_, capacity);
    const int old = capacity_;
    capacity_ = capacity;
    quads_.resize(static_cast<std::size_t>(capacity), V3F_C4B_T2F_Quad{});
    // Growing from 4 to 10 writes only the indexes of quads 4 to 9; shrinking just trims the
    // vector.
    fillIndices(std::min(old, capacity));
    if (TextureAtlasProxy* twin = proxy_)
        ThreadTaskManager::getInstance()->postRenderTask([twin, quads = quads_, indices = indices_, capacity]() mutable {
            twin->mapBuffers(std::move(quads), std::move(indices), capacity);
        });
    dirty_ = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

std::string TextureAtlas::getDescription() const {
    char text[80];
    std::snprintf(text, sizeof text, "<TextureAtlas ID:%u | totalQuads = %u>", static_cast<unsigned>(getID()),
                  static_cast<unsigned>(totalQuads_));
    return text;
}

void TextureAtlas::postQuads() { postQuads(*Director::getInstance()->getCommandBuffer()); }

void TextureAtlas::postQuads(ZQCommandBuffer& buffer) {
    using R = TextureAtlasQuadsRecord;
    std::uint8_t* record = beginCommandRecord(buffer, R::sizeFor(capacity_), R::kId, 0);
    // Without a record the dirty mark stays set, so a later updateProxy() tries again.
    if (!record) return;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kCount, std::int32_t(capacity_));
    if (capacity_ > 0) std::memcpy(record + R::kQuads, quads_.data(), quads_.size() * sizeof(V3F_C4B_T2F_Quad));
    dirty_ = false;
}

// The total is sent even when the array is clean, because removeAllQuads() and
// increaseTotalQuadsWith() change it without setting the dirty mark.
void TextureAtlas::updateProxy() {
    if (TextureAtlasProxy* twin = proxy_) {
        const int total = totalQuads_;
        ThreadTaskManager::getInstance()->postRenderTask([twin, total] { twin->setQuadsToDraw(total); });
    }
    if (dirty_) postQuads();
}

}  // namespace engine
