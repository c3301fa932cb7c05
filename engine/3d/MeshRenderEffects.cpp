/*
 * Keeps the lifetime of a mesh's extra passes, colour replacement and dynamic effect, and turns a
 * running clock into a UV bias. The effects object owns its records through unique pointers and
 * mirrors two of them in the raw pointers effect and tcolor, so each setter updates both.
 * updateBias reads the time that advanceTime leaves, so a frame's bias is current only when the
 * clock moves first.
 */
#include "engine/3d/MeshRenderEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/Pass.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

constexpr float kClockWrap = 3600.0f;

void releaseTexture(Texture2DProxy*& slot) {
    if (slot) slot->release();
    slot = nullptr;
}

// Subtracts one hour at most: 3599.5 plus a step of 1 becomes 0.5, while exactly 3600 stays.
float wrapped(float time) { return time > kClockWrap ? time - kClockWrap : time; }

// One axis of the UV bias: runs while the axis has loops left (-1: without end).
void updateAxis(float& bias, float& counter, float limit, float time, float speed) {
    // With limit 2 and speed 1, time 2.5 gives bias 0.5 and counter 2; the next call returns here
    // and the bias stays at 0.5.
    if (limit != -1.0f && !(limit > counter)) return;
    const float v = time * speed;
    float whole = 0;
    bias = std::modf(v, &whole);
    // The absolute value lets a negative speed count up to the limit too.
    counter = std::fabs(whole);
}

}  // namespace

MeshEffectPass::MeshEffectPass(Material* material, std::uint8_t flags) : material(material), flags(flags) {
    if (material) material->retain();
}

MeshEffectPass::~MeshEffectPass() {
    if (material) material->release();
}

MeshBloomSettings::~MeshBloomSettings() { releaseTexture(texture); }

MeshColorEffect::~MeshColorEffect() {
    releaseTexture(tcolorTexture);
    releaseTexture(baseTexture);
    // Captures the pointer itself, because this record may be gone when the game thread runs the
    // function.
    if (Ref* object = tcolorObject)
        Director::getInstance()->getScheduler()->performFunctionInGameThread([object] { object->release(); });
}

void MeshColorEffect::setTemplate(Texture2DProxy* texture) { assignRetained(tcolorTexture, texture); }
void MeshColorEffect::setSkin(Texture2DProxy* texture) { assignRetained(baseTexture, texture); }

ZqEffect::ZqEffect() : pass(new Pass()) {
    overlayColor[0] = overlayColor[1] = overlayColor[2] = overlayColor[3] = 0;
    overlayParam[0] = overlayParam[1] = overlayParam[2] = overlayParam[3] = 0;
}

ZqEffect::~ZqEffect() {
    pass->release();
    for (Texture2DProxy** slot : {&overlayTexture, &overlayAlphaCulling, &maskTexture, &colorTexture})
        releaseTexture(*slot);
}

void ZqEffect::advanceTime(float delta) {
    if (!manualTime) {
        if (delta > 0) time = wrapped(time + delta);
    } else if (timeTarget > lastTarget) {
        // Adds only the growth of the target: going from 2 to 5 adds 3. The wrap touches time but
        // not lastTarget, so later differences stay right.
        time = wrapped(time + (timeTarget - lastTarget));
        lastTarget = timeTarget;
    }
}

void ZqEffect::updateBias() {
    updateAxis(uvBias.x, loopCounters.x, loopLimits.x, time, uvSpeed.x);
    updateAxis(uvBias.y, loopCounters.y, loopLimits.y, time, uvSpeed.y);
}

MeshRenderEffects::MeshRenderEffects() = default;
MeshRenderEffects::~MeshRenderEffects() = default;

MeshEffectPass* MeshRenderEffects::findByFlag(std::uint8_t mask) const {
    for (const auto& pass : passes)
        if (pass->flags & mask) return pass.get();
    return nullptr;
}

void MeshRenderEffects::removeByFlag(std::uint8_t mask) {
    const auto found =
        std::find_if(passes.begin(), passes.end(), [mask](const auto& pass) { return (pass->flags & mask) != 0; });
    // Erases the first match only; this destroys the pass, so a pointer to it from findByFlag
    // dangles.
    if (found != passes.end()) passes.erase(found);
}

ZqEffect* MeshRenderEffects::ensureZqEffect() {
    if (!zq) {
        zq = std::make_unique<ZqEffect>();
        effect = zq.get();
    }
    return zq.get();
}

void MeshRenderEffects::setColorEffect(std::unique_ptr<MeshColorEffect> record) {
    // Destroys the previous record, so tcolor must be repointed right after; a null record clears
    // both.
    colorEffect = std::move(record);
    tcolor = colorEffect.get();
}

}  // namespace engine
