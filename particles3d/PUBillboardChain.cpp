/*
 * Stores chains of elements as rings in one shared list and turns them into ribbons that face the
 * camera. Edits mostly just raise dirty flags; render then rebuilds vertices and indices as
 * needed, tests the bounds and writes a draw command. setupBuffers has to run before either
 * rebuild, because it sizes the arrays they write to. The render side lives in a twin object,
 * reached through posted tasks and the command buffer.
 */
#include "particles3d/PUBillboardChain.h"

#include "engine/2d/Camera.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/VertexBuffer.h"
#include "particles3d/PUBillboardChainProxy.h"
#include "particles3d/PUBillboardChainRecords.h"

namespace engine {

namespace {

constexpr int kParticle3DTextureUsage = 10;

ZQCommandBuffer& commandBuffer() { return *Director::getInstance()->getCommandBuffer(); }

// The work runs later on the render thread, so it must capture what it needs by value. A null twin
// makes the call do nothing.
void postToTwin(PUBillboardChainProxy* twin, std::function<void(PUBillboardChainProxy&)> work) {
    if (!twin) return;
    ThreadTaskManager::getInstance()->postRenderTask([twin, work = std::move(work)] { work(*twin); });
}

// The matrix is stored column by column, so column 3 starts at element 12 and holds the
// translation.
Vec3 columnOf(const Mat4& m, int c) { return {m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]}; }

}  // namespace

PUBillboardChain::PUBillboardChain(const std::string& textureFile, std::uint32_t numberOfChains)
    : chainCount_(numberOfChains), textureFile_(textureFile) {
    setupChainContainers();
    if (!textureFile.empty()) {
        if (Texture2D* texture = TextureCache::getInstance()->addImage(textureFile)) {
            // Held, so the cache's eviction cannot pull it from under the chain.
            texture->lruRetain();
            texture->setUsageType(kParticle3DTextureUsage, true);
            texture_ = texture;
        }
    }
    // Comes after the texture is loaded, because the new twin is given that texture's proxy.
    initProxy();
}

PUBillboardChain::~PUBillboardChain() {
    releaseTwin(proxy_, &PUBillboardChainProxy::owner);
    if (texture_) texture_->release();
}

bool PUBillboardChain::initProxy() {
    installCommandHandlersOnce(&InstallBillboardChainDrawHandler);
    // Lets go of an earlier twin first, so the method can be called again to start over.
    releaseTwin(proxy_, &PUBillboardChainProxy::owner);
    proxy_ = new PUBillboardChainProxy();
    proxy_->owner = this;
    Texture2DProxy* texture = texture_ ? texture_->getProxy() : nullptr;
    postToTwin(proxy_, [texture](PUBillboardChainProxy& twin) { twin.init(texture); });
    // A new twin has no buffers yet.
    vertexBufferCreated_ = indexBufferCreated_ = false;
    buffersNeedRecreating_ = indexContentDirty_ = vertexContentDirty_ = true;
    return true;
}

void PUBillboardChain::setDepthTest(bool on) {
    postToTwin(proxy_, [on](PUBillboardChainProxy& twin) { twin.stateBlock->setDepthTest(on); });
}

void PUBillboardChain::setDepthWrite(bool on) {
    postToTwin(proxy_, [on](PUBillboardChainProxy& twin) { twin.stateBlock->setDepthWrite(on); });
}

// Raises flags only. Whether setupBuffers really makes new buffers depends on the two created
// flags, which setupChainContainers clears; a change such as setUseVertexColours keeps the buffers
// and refills them.
void PUBillboardChain::markStructureChanged() {
    indexContentDirty_ = vertexContentDirty_ = buffersNeedRecreating_ = true;
}

void PUBillboardChain::setMaxChainElements(std::uint32_t count) {
    maxElementsPerChain_ = count;
    // Resizing empties every chain, so elements have to be added again afterwards.
    setupChainContainers();
    markStructureChanged();
}

void PUBillboardChain::setNumberOfChains(std::uint32_t count) {
    chainCount_ = count;
    setupChainContainers();
    markStructureChanged();
}

void PUBillboardChain::setUseTextureCoords(bool use) {
    useTexCoords_ = use;
    markStructureChanged();
}

void PUBillboardChain::setTextureCoordDirection(int direction) {
    texCoordDirection_ = direction;
    // Texture coordinates live only in the vertices, so the indices stay valid.
    vertexContentDirty_ = true;
}

void PUBillboardChain::setOtherTextureCoordRange(float start, float end) {
    otherTexCoordRange_[0] = start, otherTexCoordRange_[1] = end;
    vertexContentDirty_ = true;
}

void PUBillboardChain::setUseVertexColours(bool use) {
    useVertexColour_ = use;
    markStructureChanged();
}

void PUBillboardChain::setDynamic(bool dynamic) {
    dynamic_ = dynamic;
    markStructureChanged();
}

// Chain i owns the slots from i * maxElementsPerChain_ up to the next chain's start; with 10 slots
// each, chain 2 begins at 20. Head and tail are counted from that start, not from the start of the
// list.
void PUBillboardChain::setupChainContainers() {
    chainElementList_.assign(std::size_t(maxElementsPerChain_) * chainCount_, Element{});
    segments_.assign(chainCount_, ChainSegment{});
    for (std::uint32_t i = 0; i < chainCount_; ++i) segments_[i].start = i * maxElementsPerChain_;
    // Sizes changed after the buffers exist: they are made anew at the next update, so the
    // element walk never outruns them.
    vertexBufferCreated_ = indexBufferCreated_ = false;
}

// The newest element is the head and the ring fills downwards. With 4 slots, elements go to 3, 2,
// 1 and 0; the fifth wraps to 3, meets the tail and pushes it to 2, so the oldest element is
// overwritten.
void PUBillboardChain::addChainElement(std::uint32_t chain, const Element& element) {
    // With zero slots the subtraction below would wrap to a huge index.
    if (chain >= chainCount_ || maxElementsPerChain_ == 0) return;
    ChainSegment& seg = segments_[chain];
    const std::uint32_t last = maxElementsPerChain_ - 1;
    if (seg.head == kEmpty) {
        seg.head = seg.tail = last;
    } else {
        seg.head = seg.head == 0 ? last : seg.head - 1;
        if (seg.head == seg.tail) seg.tail = seg.tail == 0 ? last : seg.tail - 1;
    }
    chainElementList_[seg.start + seg.head] = element;
    indexContentDirty_ = vertexContentDirty_ = true;
}

// Takes away the oldest element, at the tail.
void PUBillboardChain::removeChainElement(std::uint32_t chain) {
    if (chain >= chainCount_) return;
    ChainSegment& seg = segments_[chain];
    if (seg.head == kEmpty) return;
    // Equal head and tail mean one element, not none, so removing the last one needs the kEmpty
    // mark.
    if (seg.head == seg.tail)
        seg.head = seg.tail = kEmpty;
    else
        seg.tail = seg.tail == 0 ? maxElementsPerChain_ - 1 : seg.tail - 1;
    indexContentDirty_ = vertexContentDirty_ = true;
}

void PUBillboardChain::updateChainElement(std::uint32_t chain, std::uint32_t index, const Element& element) {
    if (chain >= chainCount_ || segments_[chain].head == kEmpty) return;
    const ChainSegment& seg = segments_[chain];
    // The index counts from the newest element. With 4 slots and head 2, index 3 is slot 5 % 4 =
    // 1. The chain's shape does not change, so only the vertices become dirty.
    chainElementList_[seg.start + (index + seg.head) % maxElementsPerChain_] = element;
    vertexContentDirty_ = true;
}

// Does no checks, so the chain must exist and have elements, and the reference lasts only until
// the list is rebuilt.
const PUBillboardChain::Element& PUBillboardChain::getChainElement(std::uint32_t chain, std::uint32_t index) const {
    const ChainSegment& seg = segments_[chain];
    return chainElementList_[seg.start + (index + seg.head) % maxElementsPerChain_];
}

std::uint32_t PUBillboardChain::getNumChainElements(std::uint32_t chain) const {
    const ChainSegment& seg = segments_[chain];
    if (seg.head == kEmpty) return 0;
    // A tail below the head means the ring has wrapped. With 4 slots, head 3 and tail 1, the
    // result is 1 - 3 + 1 + 4 = 3, for slots 3, 0 and 1; the unsigned wraparound in between
    // cancels out.
    return seg.tail < seg.head ? seg.tail - seg.head + 1 + maxElementsPerChain_ : seg.tail - seg.head + 1;
}

void PUBillboardChain::clearChain(std::uint32_t chain) {
    if (chain >= chainCount_) return;
    segments_[chain].head = segments_[chain].tail = kEmpty;
    indexContentDirty_ = vertexContentDirty_ = true;
}

void PUBillboardChain::clearAllChains() {
    for (std::uint32_t i = 0; i < chainCount_; ++i) clearChain(i);
}

void PUBillboardChain::setupBuffers() {
    if (!buffersNeedRecreating_) return;
    // Two vertices for each slot, one on either side of the ribbon. Six indices for each slot is
    // an upper bound, since a chain of n elements has n - 1 quads.
    const std::size_t vertexCount = 2 * chainElementList_.size();
    const std::size_t indexCount = std::size_t(chainCount_) * maxElementsPerChain_ * 6;
    if (!vertexBufferCreated_) {
        auto* buffer = new VertexBuffer();
        if (buffer->init(sizeof(Particle3DVertex), int(vertexCount), GL_DYNAMIC_DRAW)) {
            WriteBillboardChainVertexBufferCreate(commandBuffer(), buffer, proxy_);
        } else {
            logErrorDebug("create vertexBuffer error");
            buffer->release();
        }
        // The array is sized and the flag set even if the GPU buffer failed, so the rebuild has
        // room to write and creation is not retried each frame.
        vertices_.assign(vertexCount, Particle3DVertex{{0, 0, 0}, {0, 0}, {1, 1, 1, 1}});
        vertexBufferCreated_ = true;
    }
    if (!indexBufferCreated_) {
        // The index width follows the vertex count and must be settled before the buffer type is
        // chosen and the storage resized.
        indices_.setWidthFor(vertexCount);
        auto* buffer = new IndexBuffer();
        const int type = indices_.width() == 4 ? IndexBuffer::INDEX_TYPE_UINT_32 : IndexBuffer::INDEX_TYPE_SHORT_16;
        if (buffer->init(type, int(indexCount), GL_STATIC_DRAW)) {
            WriteBillboardChainIndexBufferCreate(commandBuffer(), buffer, proxy_);
        } else {
            logErrorDebug("create indexbuffer error");
            buffer->release();
        }
        indices_.resize(indexCount);
        indexBufferCreated_ = true;
    }
    buffersNeedRecreating_ = false;
}

void PUBillboardChain::updateVertexBuffer(const Mat4& camera, AABB& bounds, bool premultiply) {
    setupBuffers();
    if (!vertexContentDirty_) return;
    // Resetting all vertices gives white and zero coordinates to those whose colours or texture
    // coordinates are switched off.
    for (Particle3DVertex& v : vertices_) v = {{0, 0, 0}, {0, 0}, {1, 1, 1, 1}};
    // The matrix passed in is the inverse view, so its translation is the eye position.
    const Vec3 eye = columnOf(camera, 3);
    const std::uint32_t max = maxElementsPerChain_;
    for (const ChainSegment& seg : segments_) {
        // A single element has no direction, so it makes no ribbon.
        if (seg.head == kEmpty || seg.head == seg.tail) continue;
        std::uint32_t e = seg.head, previous = seg.head;
        for (;;) {
            if (e == max) e = 0;
            Element& element = chainElementList_[seg.start + e];
            const std::size_t pair = 2 * std::size_t(seg.start + e);
            if (premultiply) {
                element.colour.x *= element.colour.w;
                element.colour.y *= element.colour.w;
                element.colour.z *= element.colour.w;
            }
            const std::uint32_t next = e + 1 == max ? 0 : e + 1;
            const Vec3 at = element.position;
            Vec3 tangent;
            // The ends have one neighbour and use the step to it; elements between use the line
            // from previous to next, which smooths the bends.
            if (e == seg.head)
                tangent = chainElementList_[seg.start + next].position - at;
            else if (e == seg.tail)
                tangent = at - chainElementList_[seg.start + previous].position;
            else
                tangent = chainElementList_[seg.start + next].position - chainElementList_[seg.start + previous].position;
            // Perpendicular to both the ribbon and the line of sight, which turns the strip
            // towards the eye. Tangent (1, 0, 0) with the eye 5 along z gives (0, -1, 0) at width
            // 2, so the two vertices lie 1 above and 1 below the element.
            const Vec3 across = tangent.cross(eye - at).normalized() * (0.5f * element.width);
            Particle3DVertex& first = vertices_[pair];
            Particle3DVertex& second = vertices_[pair + 1];
            first.position = at - across;
            second.position = at + across;
            if (checkAABBVisible_) {
                bounds.updateMinMax(first.position);
                bounds.updateMinMax(second.position);
            }
            if (useVertexColour_) first.color = second.color = element.colour;
            if (useTexCoords_) {
                // In direction 0 the element's coordinate runs along u and the other range spans
                // the width in v; otherwise the two axes swap.
                if (texCoordDirection_ == 0) {
                    first.uv = {element.texCoord, otherTexCoordRange_[0]};
                    second.uv = {element.texCoord, otherTexCoordRange_[1]};
                } else {
                    first.uv = {otherTexCoordRange_[0], element.texCoord};
                    second.uv = {otherTexCoordRange_[1], element.texCoord};
                }
            }
            // Tested after the work, so the tail gets its vertices too.
            if (e == seg.tail) break;
            previous = e;
            ++e;
        }
    }
    WriteBillboardChainVertexUpdate(commandBuffer(), proxy_, vertices_.data(), std::uint32_t(vertices_.size()));
    vertexContentDirty_ = false;
}

void PUBillboardChain::updateIndexBuffer() {
    setupBuffers();
    if (!indexContentDirty_) return;
    std::size_t i = 0;
    const std::uint32_t max = maxElementsPerChain_;
    for (const ChainSegment& seg : segments_) {
        if (seg.head == kEmpty) continue;
        // Stops at the tail, because each quad joins an element to the next one. In a chain
        // starting at 0 with 4 slots, the step from slot 3 to slot 0 gives b = 6 and n = 0, so the
        // indices are 6, 7, 0 and 7, 1, 0.
        for (std::uint32_t e = seg.head; e != seg.tail;) {
            const std::uint32_t next = e + 1 == max ? 0 : e + 1;
            const std::uint32_t b = 2 * (seg.start + e), n = 2 * (seg.start + next);
            const std::uint32_t quad[6] = {b, b + 1, n, b + 1, n + 1, n};
            indices_.setRun(i, quad);
            i += 6;
            e = next;
        }
    }
    // Only what was rebuilt is uploaded and drawn: entries past it belong to older shapes.
    indexCount_ = std::uint32_t(i);
    if (indexCount_ > 0)
        WriteBillboardChainIndexUpdate(commandBuffer(), proxy_, indices_.data(), indexCount_, indices_.width());
    indexContentDirty_ = false;
}

void PUBillboardChain::render(const Mat4& transform, const BlendFunc& blend, bool premultiplyColours, bool drawLate) {
    Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera the eye is taken to be at the origin and the frustum test below is
    // skipped.
    const Mat4 view = camera ? camera->getViewInverseMatrix() : Mat4::identity();
    if (segments_.empty()) return;
    if (vertexContentDirty_) {
        // The box of the last rebuild stands while nothing changes.
        bounds_.reset();
        updateVertexBuffer(view, bounds_, premultiplyColours);
    } else {
        setupBuffers();
    }
    // Follows the vertex step, and its count decides whether there is anything to draw.
    updateIndexBuffer();
    if (vertices_.empty() || indexCount_ == 0) return;
    // The test comes after the rebuild so that it uses the current box; a culled chain has still
    // had its buffers updated.
    if (checkAABBVisible_ && camera && !camera->isVisibleInFrustum(bounds_.min, bounds_.max)) return;
    BillboardChainDrawValues v;
    v.blendSrc = blend.src, v.blendDst = blend.dst;
    v.indexCount = indexCount_;
    v.transform = transform;
    v.drawLate = drawLate;
    v.depthKey = depthKey_;
    v.globalZ = globalZOrder_;
    v.renderFlags = renderFlags_;
    v.checkAABBVisible = checkAABBVisible_;
    WriteBillboardChainDraw(commandBuffer(), proxy_, v);
}

}  // namespace engine
