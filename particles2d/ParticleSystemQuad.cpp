/*
 * Carries a particle system's settings and draws from the game thread to its render-thread twin.
 * Setters update the game-side fields and post tasks that hold copies of the values, while draws
 * append records to the command buffer. A draw takes the material path if a material is set and
 * the plain blend path otherwise; on the material path, changed parameters are sent before the
 * draw that needs them. Texture and sprite-frame changes meet in setTextureWithRect, which hands
 * the twin its rectangle.
 */
#include "particles2d/ParticleSystemQuad.h"

#include <cstdio>

#include "engine/2d/Canvas.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/CanvasProxy.h"
#include "engine/renderer/Texture2D.h"
#include "particles2d/ParticleRecords.h"
#include "particles2d/ParticleSystemQuadProxy.h"
#include "spritex/MaterialObj2D.h"

namespace engine {

namespace {

// The content height of an ETC texture is its colour half, less the seam row.
Size textureRectSize(const Texture2D& texture) {
    // An ETC height of 200 gives 200 * 0.5 - 1 = 99. A height of 2 gives 1 and keeps it, so the
    // seam row never reduces the rectangle to nothing.
    const TextureSize size = texture.getContentSize();
    float height = size.height;
    if (texture.isETC()) {
        height *= 0.5f;
        if (height > 1) height -= 1;
    }
    return {size.width, height};
}

// Fields both draw records share; null when the buffer has no room.
template <class R>
std::uint8_t* beginDrawRecord(ZQCommandBuffer& buffer, ParticleSystemQuadProxy* twin, const Node& node,
                              float globalZ, std::uint32_t key, const Mat4& transform, std::uint32_t flags) {
    std::uint8_t* record = beginCommandRecord(buffer, R::kSize, R::kId, 0);
    // Leaving before the retain below is posted matters: without a record, no handler would run to
    // balance it.
    if (!record) return nullptr;
    // Clears all after the header, so a field the caller does not write, and kRelease outside a
    // render texture, reads as zero.
    std::memset(record + kCommandHeaderSize, 0, R::kSize - kCommandHeaderSize);
    writeCommandField(record, R::kTwin, twin);
    writeCommandField(record, R::kCanvas, connectedCanvasSink(&node));
    writeCommandField(record, R::kGlobalZ, globalZ);
    writeCommandField(record, R::kOrderKey, key);
    writeCommandField(record, R::kTransform, transform.m);
    writeCommandField(record, R::kFlags, flags);
    // Drawn into a render texture: the twin is held from a retain posted now until its handler
    // has drawn this record.
    if (isRenderTargetActive()) {
        ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->retain(); });
        record[R::kRelease] = 1;
    }
    return record;
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filePath, bool useExistFrame) {
    auto* system = new ParticleSystemQuad();
    if (!filePath.empty() && !system->initWithFile(filePath, useExistFrame)) {
        system->release();  // through release, so the twin made by the failed load goes too
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystemQuad* ParticleSystemQuad::create() { return createNode<ParticleSystemQuad>(); }

ParticleSystemProxy* ParticleSystemQuad::makeProxy() { return new ParticleSystemQuadProxy(this); }

ParticleSystemQuadProxy* ParticleSystemQuad::getQuadProxy() const {
    // The cast holds because makeProxy creates the twin as this type. A system without a twin gets
    // null here, which the setters test before posting.
    return static_cast<ParticleSystemQuadProxy*>(proxy_);
}

std::string ParticleSystemQuad::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof text, "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", tag_, totalParticles_);
    return text;
}

void ParticleSystemQuad::draw(const Mat4& transform, std::uint32_t flags) {
    if (!texture_ || !proxy_) return;
    // The material path is chosen before any record is begun, so blend function and equation
    // travel only in the plain record.
    if (material_) {
        drawWithMaterials(transform, flags);
        return;
    }
    using R = ParticleQuadDrawRecord;
    std::uint8_t* record =
        beginDrawRecord<R>(*getCommandBuffer(), getQuadProxy(), *this, globalZOrder_, drawOrderKey_, transform, flags);
    if (!record) return;
    writeCommandField(record, R::kBlendSrc, blendFunc_.src);
    writeCommandField(record, R::kBlendDst, blendFunc_.dst);
    writeCommandField(record, R::kEquation, std::uint32_t(blendEquation_));
    // Set only once a record naming the twin is really in the buffer; a full buffer returns
    // earlier and leaves the flag alone.
    twinInUse_ = true;
}

void ParticleSystemQuad::drawWithMaterials(const Mat4& transform, std::uint32_t flags) {
    // Tested again because this method is public and can be called without going through draw.
    if (!proxy_) return;
    if (material_) {
        // Only the head's two counters decide whether the whole chain is sent, so the chain is
        // folded before they are read.
        material_->foldChainCounters();
        const std::uint8_t shader = material_->shaderCounter(), param = material_->paramCounter();
        // Compared for inequality, so a byte counter wrapping from 255 to 0 still counts as a
        // change. With 3 and 7 seen, counters of 3 and 8 resend the parameters with shaderChanged
        // false, and 4 and 7 resend them with it true.
        if (shader != materialSeen_[0] || param != materialSeen_[1]) {
            const bool shaderChanged = shader != materialSeen_[0];
            sendMaterialObjParam(false, shaderChanged, *material_);
            materialSeen_[0] = shader, materialSeen_[1] = param;
            // A ring of materials is sent once round.
            for (const MaterialObj2D* m = material_->getNextMaterialObj(); m && m != material_;
                 m = m->getNextMaterialObj())
                sendMaterialObjParam(true, shaderChanged, *m);
        }
    }
    using R = ParticleMaterialDrawRecord;
    // Appended after the parameter records, so the draw follows the changes it depends on.
    if (beginDrawRecord<R>(*getCommandBuffer(), getQuadProxy(), *this, globalZOrder_, drawOrderKey_, transform, flags))
        twinInUse_ = true;
}

void ParticleSystemQuad::setTotalParticles(std::int32_t count) {
    // A refused count leaves the old total, emission rate and running particles untouched.
    if (count < 0) {
        logError("ParticleSystemQuad: total particles %d refused", count);
        return;
    }
    if (count > kMaxParticles) {
        logError("ParticleSystemQuad: total particles %d capped at %d", count, kMaxParticles);
        count = kMaxParticles;
    }
    // Always posted: the twin's arrays follow a smaller total as well as a larger one.
    allocatedParticles_ = count;
    if (ParticleSystemQuadProxy* twin = getQuadProxy())
        ThreadTaskManager::getInstance()->postRenderTask([twin, count] { twin->setTotalParticles(count); });
    totalParticles_ = count;
    // The rate emits the full total over one lifetime: 200 particles with a life of 4 give 50 per
    // second. It uses the capped count, and the system restarts afterwards.
    setEmissionRate(float(totalParticles_) / params_.life);
    resetSystem();
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (!texture) {
        // The qualified call is needed here and in setTextureWithRect, as a plain setTexture would
        // come back to this override without end.
        ParticleSystem::setTexture(nullptr);
        return;
    }
    const Size size = textureRectSize(*texture);
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    ParticleSystem::setTexture(texture);
    // Stretching is asked for when the quad shows part of a texture: a sprite frame's rectangle,
    // or the colour half of an ETC texture.
    const bool stretch = spriteFrame_ || (texture && texture->isETC());
    if (ParticleSystemQuadProxy* twin = getQuadProxy())
        ThreadTaskManager::getInstance()->postRenderTask([twin, rect, stretch] { twin->setTextureWithRect(rect, stretch); });
}

void ParticleSystemQuad::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The base call goes first because texture_ is read right after it, and spriteFrame_ in
    // setTextureWithRect. The frame's rectangle is passed on here only if the texture is already
    // loaded.
    ParticleSystem::setSpriteFrame(frame);
    if (texture_ && texture_->getResState() == Texture2D::kResLoaded) setTextureWithRect(texture_, frame->getRect());
}

}  // namespace engine
