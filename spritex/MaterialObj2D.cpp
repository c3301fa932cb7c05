/*
 * Holds what one 2D material asks for: effect flags and their values, blend and depth parameters,
 * shader objects, palette, and a link to the next material. A change ends in setDirty when the
 * program has to be chosen again, or in bumpParams when new values are enough; both also note a
 * change of shared draw state. foldChainCounters carries changes of later materials up to the head
 * by comparing their counters with those last seen. Linked objects are retained and released in
 * the destructor.
 */
#include "spritex/MaterialObj2D.h"

#include "engine/2d/NodeRetained.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "palimage/Images.h"

#include <algorithm>

namespace engine {

namespace {

template <typename T>
void replaceRetained(T*& slot, T* value) {
    // Retaining first keeps an object alive when the slot already holds it and has the last
    // reference.
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace

// Values whose bit is missing from mask go back to their defaults. The flags themselves are the
// caller's part, as in clearMode.
void MaterialEffectParams::clearExcept(uint32_t mask) {
    const MaterialEffectParams defaults;
    if (!(mask & kEffectLight)) light = defaults.light;
    if (!(mask & kEffectHSL)) hue = saturation = brightness = 0;
    if (!(mask & kEffectRepeat)) repeatType = 0;
    if (!(mask & kEffectBlur)) {
        blurRadius = defaults.blurRadius;
        blurSamples = defaults.blurSamples;
    }
}

PalProjectState::~PalProjectState() {
    for (CImages* images : images) images->release();
    if (current) current->release();
    if (project) project->release();
}

MaterialPalState::~MaterialPalState() {
    if (paletteTexture) paletteTexture->release();
}

MaterialObj2D* MaterialObj2D::create() {
    // The caller gets an autoreleased object and has to retain it to keep it.
    auto* material = new MaterialObj2D();
    material->autorelease();
    return material;
}

MaterialObj2D::~MaterialObj2D() {
    if (customShader_) customShader_->release();
    if (uniformSource_) uniformSource_->release();
    if (next_) next_->release();
    if (code_) code_->release();
}

void MaterialObj2D::setDirty(bool dirty) {
    DirtyRef::setDirty(dirty);
    // Clearing the flag alters nothing that is drawn, so only setting it is noted.
    if (dirty) noteSharedDrawStateChange();
}

void MaterialObj2D::bumpParams() {
    ++paramCounter_;
    noteSharedDrawStateChange();
}

void MaterialObj2D::setFlag(uint32_t bit, bool on) {
    flags_ = on ? flags_ | bit : flags_ & ~bit;
    noteSharedDrawStateChange();
}

void MaterialObj2D::setInstanceRender(bool on) {
    instanceRender_ = on;
    noteSharedDrawStateChange();
}

void MaterialObj2D::setGrey(bool on) {
    if (isGrey() == on) return;
    setFlag(kEffectGrey, on);
    setDirty(true);
}

void MaterialObj2D::setLight(int32_t level) {
    level = std::clamp(level, 0, 16);
    if (level == effects_.light) return;
    effects_.light = level;
    const bool was = isLightOn();
    setFlag(kEffectLight, level != MaterialEffectParams::kNeutralLight);
    // Going from one non-neutral level to another keeps the flag and the program, so new values
    // are enough. Reaching or leaving the neutral level switches the effect and needs another
    // program.
    if (was != isLightOn()) setDirty(true);
    else bumpParams();
}

void MaterialObj2D::setHSL(bool on, int32_t hue, int32_t saturation, int32_t brightness) {
    if (!on) hue = saturation = brightness = 0;
    const bool was = flags_ & kEffectHSL;
    // Compared after narrowing to 16 bits, as the values are stored. Hue 70000 is kept as 4464, so
    // a second call with 70000 still finds nothing changed.
    if (was == on && effects_.hue == int16_t(hue) && effects_.saturation == int16_t(saturation) &&
        effects_.brightness == int16_t(brightness))
        return;
    setFlag(kEffectHSL, on);
    effects_.hue = int16_t(hue);
    effects_.saturation = int16_t(saturation);
    effects_.brightness = int16_t(brightness);
    if (was == on) bumpParams();
    else setDirty(true);
}

std::array<int32_t, 4> MaterialObj2D::getHSL() const {
    return {(flags_ & kEffectHSL) ? 1 : 0, effects_.hue, effects_.saturation, effects_.brightness};
}

void MaterialObj2D::setBlur(bool on, float radius, float samples) {
    // Switching off restores fixed values, so switching off twice counts as no change whatever
    // radius is passed.
    if (!on) {
        radius = 4.0f;
        samples = 3.0f;
    }
    if (bool(flags_ & kEffectBlur) == on && effects_.blurRadius == radius && effects_.blurSamples == samples) return;
    setFlag(kEffectBlur, on);
    effects_.blurRadius = radius;
    effects_.blurSamples = samples;
    // Dirty even when only a value changed: the sample count is part of the variant's input, and
    // the radius is written only when the state is built.
    setDirty(true);
}

std::array<int32_t, 3> MaterialObj2D::getBlur() const {
    // Fractions are cut off: a radius of 4.5 is answered as 4.
    return {(flags_ & kEffectBlur) ? 1 : 0, int32_t(effects_.blurRadius), int32_t(effects_.blurSamples)};
}

void MaterialObj2D::setRepeat(bool on, int32_t type) {
    if (!on) type = 0;
    if (bool(flags_ & kEffectRepeat) == on && effects_.repeatType == type) return;
    setFlag(kEffectRepeat, on);
    effects_.repeatType = type;
    // A new type needs a rebuild as well, since u_repeatType is written only in buildVariant.
    setDirty(true);
}

std::array<int32_t, 2> MaterialObj2D::getRepeat() const {
    return {(flags_ & kEffectRepeat) ? 1 : 0, effects_.repeatType};
}

// Takes a 3 by 3 matrix given row by row. There is no comparison with the old one, so every call
// marks the material dirty.
bool MaterialObj2D::setSimplePal(bool on, const std::array<float, 9>& c) {
    if (on) {
        setFlag(kEffectSimplePal, true);
        Mat4 m;  // column-major: element (row r, column k) at m[k * 4 + r]
        // c[5] is row 1, column 2 and goes to m[2 * 4 + 1], which is m[9].
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) m.m[k * 4 + r] = c[size_t(r * 3 + k)];
        palState().simplePal = m;
    } else {
        setFlag(kEffectSimplePal, false);
        if (pal_) pal_->simplePal.reset();
    }
    setDirty(true);
    return true;
}

void MaterialObj2D::setLowColor(bool on) {
    if (bool(flags_ & kEffectLowColor) == on) return;
    setFlag(kEffectLowColor, on);
    setDirty(true);
}

void MaterialObj2D::setPalTexture(Texture2D* texture) {
    // Ignored until palState has made the palette state.
    if (!pal_) return;
    Texture2D* old = pal_->paletteTexture;
    if (!old || !texture) setDirty(true);
    else if (old != texture) {
        // Swapping two textures of the same alpha kind only needs the new binding; gaining, losing
        // or changing the kind needs a rebuild. The old texture is read here, before
        // replaceRetained may free it.
        if (old->hasPremultipliedAlpha() == texture->hasPremultipliedAlpha()) bumpParams();
        else setDirty(true);
    }
    replaceRetained(pal_->paletteTexture, texture);
}

MaterialPalState& MaterialObj2D::palState() {
    if (!pal_) pal_ = std::make_unique<MaterialPalState>();
    return *pal_;
}

void MaterialObj2D::setBlendFunc(uint32_t src, uint32_t dst) {
    if (params_.blendSrc == src && params_.blendDst == dst) return;
    params_.blendSrc = src;
    params_.blendDst = dst;
    bumpParams();
}

void MaterialObj2D::setStateFlag(uint32_t bit, bool on) {
    // Notes no change itself; the callers do so afterwards. Any bit set here makes the draw
    // enclose the pass in blend equation commands.
    params_.stateFlags = on ? params_.stateFlags | bit : params_.stateFlags & ~bit;
}

void MaterialObj2D::setBlendEquation(uint8_t equation) {
    if (params_.blendEquation == equation) return;
    params_.blendEquation = equation;
    setStateFlag(0x1000, equation != 0);
    bumpParams();
}

void MaterialObj2D::enableBlend(bool on) {
    if (bool(params_.blendEnabled) == on) return;
    params_.blendEnabled = on;
    // The bit is clear only for blending on outside the 3D queue. Blending off, or the 3D queue,
    // sets it.
    setStateFlag(0x1, !(on && !params_.force3DQueue));
    setDirty(true);
}

void MaterialObj2D::setDepthTestEnabled(bool on) {
    if (bool(params_.depthTestEnabled) == on) return;
    params_.depthTestEnabled = on;
    // In the 3D queue the bit stays set even with the test off, so the state is still applied.
    setStateFlag(0x8, params_.force3DQueue || on);
    setDirty(true);
}

void MaterialObj2D::setForceDepthWrite(bool on) {
    if (bool(params_.forceDepthWrite) == on) return;
    params_.forceDepthWrite = on;
    setStateFlag(0x10, params_.force3DQueue || on);
    setDirty(true);
}

void MaterialObj2D::setByte(uint8_t& field, bool on) {
    if (bool(field) == on) return;
    field = on;
    bumpParams();
}

void MaterialObj2D::setCustomShader(ShaderState* state, bool enableBatchDraw) {
    // Batch drawing counts only together with a shader.
    const uint8_t batch = state && enableBatchDraw;
    if (state == customShader_ && params_.batchDraw == batch && bool(flags_ & kEffectCustomShader) == bool(state))
        return;
    // A custom shader replaces the built-in effects, so their flags and values are wiped before
    // its own flag is set. This happens when the shader is taken away, too.
    if (flags_ != kEffectNone) {
        flags_ = kEffectNone;
        effects_ = MaterialEffectParams{};
    }
    setFlag(kEffectCustomShader, state != nullptr);
    replaceRetained(customShader_, state);
    params_.batchDraw = batch;
    setDirty(true);
}

void MaterialObj2D::transferShaderStateUniforms(ShaderState* state) {
    if (state == uniformSource_) return;
    replaceRetained(uniformSource_, state);
    bumpParams();
}

void MaterialObj2D::setNextMaterialObj(MaterialObj2D* next) {
    replaceRetained(next_, next);
    // The counters are taken at linking time, so earlier changes of next do not count as news
    // later; the link itself marks this material dirty.
    seenNextShader_ = next ? next->shaderCounter() : 0;
    seenNextParams_ = next ? next->paramCounter() : 0;
    setDirty(true);
}

// Copies parameters, flags and effect values. Shader, code, palette, instances and the next link
// are not carried over.
MaterialObj2D* MaterialObj2D::clone() const {
    MaterialObj2D* copy = create();
    copy->params_ = params_;
    copy->flags_ = flags_;
    copy->effects_ = effects_;
    return copy;
}

void MaterialObj2D::clearMode(uint32_t keep) {
    // The kEffectNone bit is put back whatever keep says, so the flags never fall below it.
    const uint32_t flags = (flags_ & keep) | kEffectNone;
    if (flags == flags_) return;
    flags_ = flags;
    effects_.clearExcept(keep);
    setDirty(true);
}

void MaterialObj2D::setInstanceMatrices(const std::vector<Mat4>& matrices, bool drawSelf) {
    noteSharedDrawStateChange();
    // An empty list ends instancing, even with drawSelf set.
    if (matrices.empty()) {
        instances_.reset();
        instanceRender_ = false;
        return;
    }
    if (!instances_) instances_ = std::make_unique<std::vector<Mat4>>();
    instances_->clear();
    // The identity matrix stands for the sprite itself and comes first: three matrices with
    // drawSelf make four instances.
    if (drawSelf) instances_->push_back(Mat4::identity());
    instances_->insert(instances_->end(), matrices.begin(), matrices.end());
}

void MaterialObj2D::foldChainCounters() {
    // Iterative over the chain (a script may build long ones), tail first.
    std::vector<MaterialObj2D*> chain;
    for (MaterialObj2D* m = this; m && m->next_; m = m->next_) {
        // For a ring A, B, A the walk stops with A and B gathered. Materials without a next one
        // are not gathered, so next_ is set in the loop below.
        if (std::find(chain.begin(), chain.end(), m) != chain.end()) break;  // a ring: stop once round
        chain.push_back(m);
    }
    // Tail first, because bumping a material moves its own counter, which the one before it
    // compares next. One call thus brings a change at the tail up to the head.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        MaterialObj2D* m = *it;
        if (m->next_->shaderCounter() != m->seenNextShader_) {
            m->seenNextShader_ = m->next_->shaderCounter();
            m->setDirty(true);
        }
        if (m->next_->paramCounter() != m->seenNextParams_) {
            m->seenNextParams_ = m->next_->paramCounter();
            m->bumpParams();
        }
    }
}

}  // namespace engine

namespace engine {

void MaterialObj2D::setCustomShaderCode(ShaderCodeContainer* container) {
    if (container == code_) return;
    replaceRetained(code_, container);
    // The flag follows the container, so a null one switches custom code off; either way the
    // program has to be chosen again.
    setFlag(kEffectCustomCode, container != nullptr);
    setDirty(true);
}

}  // namespace engine
