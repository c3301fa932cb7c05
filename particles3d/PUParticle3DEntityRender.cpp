/*
 * Carries the texture, buffers and per-frame geometry of a particle renderer from the game thread
 * to its twin. initRender takes the texture and makes the twin, makeBuffers creates the buffers
 * when they are first needed, and submitDraw sends the built vertices and indices followed by the
 * draw. The two created flags belong to the current twin, so a new twin clears them. Settings
 * reach the twin as posted tasks that hold copies of the values.
 */
#include "particles3d/PUParticle3DEntityRender.h"

#include "engine/2d/Camera.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/VertexBuffer.h"
#include "particles3d/ParticleSystem3D.h"
#include "particles3d/Particle3DRenderProxy.h"

namespace engine {

namespace {

constexpr int kParticle3DTextureUsage = 10;

ZQCommandBuffer& commandBuffer() { return *Director::getInstance()->getCommandBuffer(); }

}  // namespace

PUParticle3DEntityRender::~PUParticle3DEntityRender() {
    if (texture_) texture_->release();
}

bool PUParticle3DEntityRender::initRender(const std::string& textureFile) {
    if (!textureFile.empty()) {
        Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
        // Retained before the old texture is released, so loading the same one again cannot drop
        // its last reference in between. A failed load leaves texture_ null.
        if (texture) texture->lruRetain();
        if (texture_) texture_->release();
        texture_ = texture;
        if (texture) texture->setUsageType(kParticle3DTextureUsage, true);
    }
    return initProxy();
}

bool PUParticle3DEntityRender::initProxy() {
    installCommandHandlersOnce(&InstallParticle3DRenderHandlers);
    releaseProxy();
    auto* twin = new PUParticle3DEntityRenderProxy();
    twin->owner = this;
    proxy_ = twin;
    // Read here and captured by value, so the posted task does not read this renderer's fields.
    Texture2DProxy* texture = texture_ ? texture_->getProxy() : nullptr;
    postToProxy([texture](Particle3DRenderProxy& t) { t.init(texture); });
    // The new twin has no buffers: they are made for it at the next render.
    vertexBufferCreated_ = indexBufferCreated_ = false;
    return true;
}

void PUParticle3DEntityRender::reset() { initRender(textureFile_); }

void PUParticle3DEntityRender::setColor(const Vec4& color) {
    Vec4 shown = color;
    // A premultiplied texture gets a premultiplied colour: 1 0.5 0 0.5 is sent as 0.5 0.25 0 0.5.
    if (texture_ && texture_->hasPremultipliedAlpha()) shown = {color.x * color.w, color.y * color.w, color.z * color.w, color.w};
    postToProxy([shown](Particle3DRenderProxy& t) {
        static_cast<PUParticle3DEntityRenderProxy&>(t).getMeshCommand().setDisplayColor({shown.x, shown.y, shown.z, shown.w});
    });
}

void PUParticle3DEntityRender::setHSL(bool enabled, std::int16_t hue, std::int16_t saturation, std::int16_t lightness) {
    Particle3DRender::setHSL(enabled, hue, saturation, lightness);
    // Once more, whatever the base step did: the entity twin rebuilds its program.
    const bool on = hslEnabled_;
    const std::int16_t h = hue_, s = saturation_, l = lightness_;
    postToProxy([on, h, s, l](Particle3DRenderProxy& t) { t.setHSL(on, h, s, l); });
}

bool PUParticle3DEntityRender::makeBuffers(std::uint64_t vertexCount, std::uint64_t indexCount, std::uint8_t vertexFlag) {
    if (!vertexBufferCreated_) {
        auto* buffer = new VertexBuffer();
        // The range is checked before the cast, as a larger count would not fit the int.
        if (vertexCount > 0x7FFFFFFF || !buffer->init(sizeof(Particle3DVertex), int(vertexCount), GL_DYNAMIC_DRAW)) {
            buffer->release();
            return false;
        }
        WriteParticle3DVertexBufferCreate(commandBuffer(), buffer, proxy_, vertexFlag);
        vertexBufferCreated_ = true;
    }
    if (!indexBufferCreated_) {
        // The width is chosen only while the index buffer is still to be made, so later frames
        // keep building indices of the width that buffer was created with.
        indices_.setWidthFor(vertexCount);
        auto* buffer = new IndexBuffer();
        const int type = indices_.width() == 4 ? IndexBuffer::INDEX_TYPE_UINT_32 : IndexBuffer::INDEX_TYPE_SHORT_16;
        if (indexCount > 0x7FFFFFFF || !buffer->init(type, int(indexCount), GL_STATIC_DRAW)) {
            // The vertex buffer stays marked as created, so a later call retries the index buffer
            // alone.
            buffer->release();
            return false;
        }
        WriteParticle3DIndexBufferCreate(commandBuffer(), buffer, proxy_);
        indexBufferCreated_ = true;
    }
    return true;
}

bool PUParticle3DEntityRender::prepareBuffers(ParticleSystem3D* system) {
    const std::uint64_t quota = system->getParticleQuota();
    // One quad per particle: a quota of 20000 gives 80000 vertices and 120000 indices, which needs
    // 32-bit indices.
    return makeBuffers(4 * quota, 6 * quota, 0);
}

PUParticle3DView PUParticle3DEntityRender::viewFor(const Mat4& transform, ParticleSystem3D* system) const {
    PUParticle3DView view;
    if (Camera* camera = Camera::getVisitingCamera()) view.viewInverse = camera->getViewInverseMatrix();
    view.transform = transform;
    view.premultiply = system->isOpacityModifyRGB();
    // The builders fill the bounds only when submitDraw is going to test them.
    view.gatherBounds = checkAABBVisible_;
    return view;
}

void PUParticle3DEntityRender::submitDraw(const Mat4& transform, ParticleSystem3D* system, std::uint32_t vertexCount,
                                          std::uint32_t indexCount, const AABB& bounds) {
    if (vertices_.empty() || indices_.size() == 0) return;
    Camera* camera = Camera::getVisitingCamera();
    if (checkAABBVisible_ && camera && !camera->isVisibleInFrustum(bounds.min, bounds.max)) return;
    ZQCommandBuffer& buffer = commandBuffer();
    // The uploads are written ahead of the draw, so that it uses this frame's data. A frame culled
    // above writes no records at all.
    WriteParticle3DVertexUpdate(buffer, proxy_, vertices_.data(), vertexCount);
    WriteParticle3DIndexUpdate(buffer, proxy_, indices_.data(), indexCount, indices_.width());
    Particle3DDrawValues v;
    v.texture = texture_ ? texture_->getProxy() : nullptr;
    v.renderFlags = renderFlags_;
    // The visiting camera's depth, kept as the whole integer.
    if (camera) depthKey_ = camera->getDepthInView(transform);
    // With no visiting camera this is still the key of the last frame that had one.
    v.depthKey = depthKey_;
    v.globalZ = globalZOrder_;
    v.depthTest = depthTest_, v.depthWrite = depthWrite_, v.drawLate = drawLate_;
    v.transform = transform;
    v.vertexCount = vertexCount, v.indexCount = indexCount;
    v.blendSrc = system->getBlendFunc().src, v.blendDst = system->getBlendFunc().dst;
    WriteParticle3DDraw(buffer, proxy_, v);
}

}  // namespace engine
