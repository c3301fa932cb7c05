/*
 * Draws a system's active particles as whole 3D sprites. The first visible render makes one sprite
 * and measures its box; from then on each frame pairs the i-th drawn particle with sprites_[i] and
 * makes further sprites when the particles outnumber them. A sprite does not belong to a
 * particular particle, so colour, opacity and matrix are written again before every visit. The
 * setters change the base renderer's state and also the sprites that already exist.
 */
#include "particles3d/PUParticle3DModelRender.h"

#include <cmath>

#include "engine/base/Configuration.h"
#include "engine/kit/Math.h"
#include "particles3d/PUParticle3D.h"
#include "particles3d/ParticleSystem3D.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

constexpr float kFlatSize = 0.0001f;

// A colour channel in [0, 1] as a byte: truncated, then wrapped as the byte it lands in.

}  // namespace

// The scale is the right-hand factor, so it acts along the model's own axes before any turning.
// The translation is written into elements 12 to 14 afterwards, which keeps rotation and scale
// away from the position. A box 2 wide and a particle 6 wide give an x scale of 3.
Mat4 PUModelParticleMatrix(const Quaternion& systemRotation, const PUParticle3D& particle, const Vec3& boxSize) {
    auto factor = [](float size, float box) { return box == 0 ? 0.0f : size / box; };
    Mat4 m = Mat4::rotation(systemRotation * particle.orientation) *
             Mat4::scale(factor(particle.width, boxSize.x), factor(particle.height, boxSize.y),
                         factor(particle.depth, boxSize.z));
    m.m[12] = particle.position.x;
    m.m[13] = particle.position.y;
    m.m[14] = particle.position.z;
    return m;
}

PUParticle3DModelRender::PUParticle3DModelRender() { autoRotate_ = true; }

PUParticle3DModelRender::~PUParticle3DModelRender() { dropSprites(); }

PUParticle3DModelRender* PUParticle3DModelRender::create(const std::string& modelFile, const std::string& textureFile) {
    auto* render = new PUParticle3DModelRender();
    if (!render->initProxy()) {
        // The object is not autoreleased yet, so this path gives up the creation reference itself.
        render->release();
        return nullptr;
    }
    render->autorelease();
    render->modelFile_ = modelFile;
    render->textureFile_ = textureFile;
    return render;
}

Sprite3D* PUParticle3DModelRender::createSprite(ParticleSystem3D* system) {
    Sprite3D* sprite = nullptr;
    if (system->isUseOldTexture()) {
        sprite = Sprite3D::create(modelFile_);
    } else {
        Configuration* config = Configuration::getInstance();
        // The switch belongs to the Configuration singleton, so it is off for this one load only
        // and is on again even when the load returned null.
        config->setImageNeedPremultipliedAlpha(false);
        sprite = Sprite3D::create(modelFile_);
        config->setImageNeedPremultipliedAlpha(true);
    }
    if (!sprite) return nullptr;
    // The sprite is not added to a parent here, so it is entered by hand; dropSprites makes the
    // matching onExit call.
    sprite->onEnter();
    // Without a texture name the model keeps its own textures.
    if (!textureFile_.empty()) sprite->setTexture(textureFile_);
    sprite->setCullFaceEnabled(false, "");
    sprite->setDepthTestEnabled(depthTest_, depthWrite_, "");
    sprite->setGlobalZOrder(globalZOrder_);
    sprite->setCameraMask(system->getCameraMask(), true);
    sprite->enableCheckAABBVisible(checkAABBVisible_, false);
    sprite->setBlendFunc(system->getBlendFunc());
    return sprite;
}

bool PUParticle3DModelRender::appendSprite(ParticleSystem3D* system) {
    Sprite3D* sprite = createSprite(system);
    if (!sprite) return false;
    // The sprite has to outlive the frame that made it; dropSprites gives this reference back.
    sprite->retain();
    sprites_.push_back(sprite);
    return true;
}

void PUParticle3DModelRender::render(const Mat4& transform, ParticleSystem3D* system) {
    if (!visible_) return;
    if (sprites_.empty()) {
        // Stops at the first success. A quota of 0 makes no attempt at all and ends in the
        // invisible state below.
        for (std::uint32_t attempt = 0; attempt < system->getParticleQuota(); ++attempt)
            if (appendSprite(system)) break;
        if (sprites_.empty()) {
            // Without this, a model that fails to load would be tried again every frame.
            visible_ = false;
            return;
        }
        // All sprites come from the same model, so the first one's box stands for the rest.
        const AABB box = sprites_.front()->getAABB();
        spriteSize_ = box.max - box.min;
        // An extent of 0.00005 becomes 0 and gets a scale of 0; dividing a particle depth of 1 by
        // it would scale the model by 20000.
        for (float* size : {&spriteSize_.x, &spriteSize_.y, &spriteSize_.z})
            if (std::fabs(*size) < kFlatSize) *size = 0;
    }

    Quaternion rotation;
    // Only the rotation of the transform is used; its position and scale do not reach the sprites.
    transform.decompose(nullptr, &rotation, nullptr);
    // Indices below this count already have a sprite, and from it on each particle appends one
    // first. When an append fails the particle is skipped and i stays, so sprites_[i] is still the
    // next one to be appended.
    const std::size_t existing = sprites_.size();
    const std::uint32_t flags = visit_flag::kDirtyMask | (drawLate_ ? visit_flag::kSharedKey : 0);
    // A sprite's visit may reach scripts that change the pool: walk a copy.
    const std::vector<PUParticle3D*> particles = system->getParticlePool().active();
    std::size_t i = 0;
    for (const PUParticle3D* particle : particles) {
        if (i >= existing && !appendSprite(system)) continue;
        Sprite3D* sprite = sprites_[i];
        if (sprite->getCameraMask() != system->getCameraMask()) sprite->setCameraMask(system->getCameraMask(), true);
        const Vec4& c = particle->color;
        sprite->setColor(Color3B(channelByte(c.x), channelByte(c.y), channelByte(c.z)));
        sprite->setOpacity(channelByte(c.w));
        sprite->visit(PUModelParticleMatrix(rotation, *particle, spriteSize_), flags);
        ++i;
    }
}

void PUParticle3DModelRender::dropSprites() {
    for (Sprite3D* sprite : sprites_) {
        // The exit comes before the release, which may destroy the sprite.
        sprite->onExit();
        sprite->release();
    }
    sprites_.clear();
}

void PUParticle3DModelRender::reset() { dropSprites(); }

void PUParticle3DModelRender::setDrawOrderKey(std::uint32_t key) {
    PURender::setDrawOrderKey(key);
    for (Sprite3D* sprite : sprites_) sprite->setDrawOrderKey(key, false);
}

void PUParticle3DModelRender::setGlobalZOrder(float z) {
    if (z == globalZOrder_) return;
    PURender::setGlobalZOrder(z);
    for (Sprite3D* sprite : sprites_) sprite->setGlobalZOrder(z);
}

void PUParticle3DModelRender::bloomSprites(bool on) {
    for (Sprite3D* sprite : sprites_) sprite->enableBloom(on, "", "");
}

void PUParticle3DModelRender::enableRenderFlag(std::uint16_t bits) {
    PURender::enableRenderFlag(bits);
    if (bits == particle_render_flag::kBloom) bloomSprites(true);
}

void PUParticle3DModelRender::disableRenderFlag(std::uint16_t bits) {
    PURender::disableRenderFlag(bits);
    if (bits == particle_render_flag::kBloom) bloomSprites(false);
}

PURender* PUParticle3DModelRender::clone() {
    // The copy starts without sprites and loads its own at its first render.
    PUParticle3DModelRender* copy = create(modelFile_, textureFile_);
    if (!copy) return nullptr;
    copyAttributesTo(copy);
    copy->setRenderType(renderType_);
    return copy;
}

}  // namespace engine
