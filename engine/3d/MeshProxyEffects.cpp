// The render side of a mesh's effects: each operation keeps its state in the twin's effect
// settings and marks the twin dirty, so the next draw's rebuild makes programs with the new
// feature codes; the extra passes (ground shadow, bloom mask, shadow cast) are made here.
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/3d/Pass.h"
#include "engine/3d/VertexAttribBinding.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/PostProcessRouting.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShadowTextureProxy.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

// Switches mesh effects on and off for drawing. Many of the calls only write fields in the shared
// effect settings and set dirty_, while the ground shadow, bloom mask and shadow cast passes are
// built on the spot. rebuildEffectPrograms later turns the stored fields into a program and gives
// it the values a new program lacks; setDynamicEffectUniforms supplies the animated ones and
// queueBloomHooks hands commands to the bloom chain. The shadow receiver is shared state too: its
// setters raise changed flags, which setShadowUniforms reads to send only what differs.
constexpr const char* kSource = "engine\\3d\\CCMesh";
constexpr std::uint32_t kHolderNeedsEye = 0x80;

// Falls back to an empty string so that the %s in the log formats gets a valid pointer for a null
// mesh.
const char* nameOf(const Mesh* mesh) { return mesh ? mesh->getName().c_str() : ""; }

void setVec4(GLProgramState* state, const char* name, const dmath::Vec4& v) {
    state->setUniformVec4(name, v.x, v.y, v.z, v.w);
}

void setGroundShadowUniforms(GLProgramState* state, const dmath::Vec4& colour, const Vec3& dir, float height,
                             std::int16_t offsetX, std::int16_t offsetZ) {
    setVec4(state, "u_shadowColor", colour);
    state->setUniformVec3("u_lightDir", dir.x, dir.y, dir.z);
    state->setUniformVec3("u_heightAndOffset", height, float(offsetX), float(offsetZ));
}

// The extra pass's material: one program state, depth tested, alpha blended.
Material* effectPassMaterial(GLProgramState* state, bool depthWrite, const char* name) {
    Material* material = Material::createWithGLProgramState(state);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    StateBlock* block = pass->getStateBlock();
    block->setDepthTest(true);
    // The callers differ here: the bloom mask writes depth, while the ground shadow only tests
    // against it and leaves the depth buffer as it was.
    block->setDepthWrite(depthWrite);
    block->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    block->setBlend(true);
    material->setName(name);
    return material;
}

// The slot owns a reference, so a swap must go through assignRetained rather than a plain
// assignment. Null empties the slot, and an unchanged texture is left alone.
void replaceTexture(Texture2DProxy*& slot, Texture2DProxy* texture) {
    if (slot != texture) assignRetained(slot, texture);
}

// Accepts a null state, which is what the effect pass has after its last effect was turned off.
// The presence of u_overlayColor serves as the test for whether the program contains the overlay
// code at all.
void setOverlayUniforms(GLProgramState* state, const ZqEffect& zq) {
    if (!state || !state->getGLProgram()->getUniform("u_overlayColor")) return;
    state->setUniformVec4("u_overlayColor", zq.overlayColor[0], zq.overlayColor[1], zq.overlayColor[2],
                          zq.overlayColor[3]);
    state->setUniformVec4("u_overlayParam", zq.overlayParam[0], zq.overlayParam[1], zq.overlayParam[2],
                          zq.overlayParam[3]);
    if (zq.overlayAlphaCulling) state->setUniformFloat("u_overlayAlphaCullingValue", zq.overlayAlphaCullingValue);
}

}  // namespace

// Describes the mesh by the attributes it really has. Paired attributes count only together: blend
// weights without blend indices leave skinned false, and tangents without binormals leave
// hasTangents false. The result steers which program type is requested.
MeshVertexLayout MeshProxy::vertexLayout() const {
    MeshVertexLayout layout;
    layout.hasTexCoord = hasVertexAttrib(kAttribTexCoord);
    layout.skinned = hasVertexAttrib(kAttribBlendWeight) && hasVertexAttrib(kAttribBlendIndex);
    layout.hasNormal = hasVertexAttrib(kAttribNormal);
    layout.hasTangents = hasVertexAttrib(kAttribTangent) && hasVertexAttrib(kAttribBinormal);
    layout.hasSecondUV = hasVertexAttrib(kAttribTexCoord1);
    return layout;
}

// The first holder's own albedo wins over the texture in the diffuse usage slot. holders_ must
// have at least one entry. The result can be null, so callers test it before use.
Texture2DProxy* MeshProxy::getDiffuseTextureProxy() const {
    const MaterialHolderRT& main = *holders_.front()->material;
    return main.albedo ? main.albedo : getTextureProxy(kUsageDiffuse);
}

// Null while shadow casting is off, and also after enableShadowMeshCommand could not build a pass.
GLProgramState* MeshProxy::getShadowGLProgramState() const { return castPass_ ? castPass_->getGLProgramState() : nullptr; }

StateBlock* MeshProxy::getShadowStateBlock() const { return castPass_ ? castPass_->getStateBlock() : nullptr; }

// Called after an effect's own flag has been cleared. If another effect is still on, the program
// has to be remade without the dropped feature, hence dirty_; if none is left, the pass simply
// loses its program and no rebuild is requested. The flag must be cleared first, or anyOn would
// still count it.
void MeshProxy::turnOffDynamicEffect() {
    ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
    if (!zq) return;
    if (zq->anyOn()) dirty_ = true;
    else zq->pass->setGLProgramState(nullptr);
}

// Here the on argument only steers the log message. The work is to remake the program of an extra
// pass from the main holder's material: the ground shadow pass if there is one, otherwise the cast
// pass.
void MeshProxy::enableAlphaTest(bool on, const dmath::Vec4& shadowColor, const Vec3& lightDir,
                                const std::string& diffusePath) {
    MaterialHolderRT& main = *getMainHolder().material;
    if (on && main.params.transparent)
        logResError(kSource, "engine::MeshProxy::enableAlphaTest", "ERROR_RES", "", kResOther,
                    "mesh:%s (whose tex is:%s) use Alpha Test, should not contain Transparency channel!",
                    nameOf(mesh), diffusePath.c_str());
    if (effectSettings_ && effectSettings_->findByFlag(MeshEffectPass::kGroundShadow)) {
        GLProgramState* state = createMaterialProgramState(kMaterialGroundShadow, vertexLayout().skinned, false, false,
                                                           effectSettings_.get(), &main, false);
        // Height and offsets come from the values the last enableGroundShadowPass call stored, so
        // the shadow stays where it was; colour and light direction are the caller's. The old pass
        // is removed inside this call, and a null state leaves the mesh without one.
        enableGroundShadowPass(true, state, shadowColor, lightDir, false, effectSettings_->groundShadowHeight,
                               effectSettings_->groundShadowOffsetX, effectSettings_->groundShadowOffsetZ);
        return;
    }
    if (castPass_) enableShadowMeshCommand(true, nullptr);
}

// A non-null overlay turns the effect on or changes it, and marks the twin dirty even if nothing
// differs. A null overlay turns it off, and the other arguments are then ignored.
void MeshProxy::enableOverlay(Texture2DProxy* overlay, Texture2DProxy* alphaCulling, float blend, bool edge,
                              bool modulate) {
    if (overlay) {
        ZqEffect* zq = ensureEffectSettings()->ensureZqEffect();
        zq->overlay = 1;
        replaceTexture(zq->overlayTexture, overlay);
        zq->overlayBlend = blend;
        zq->overlayEdge = edge ? 1 : 0;
        replaceTexture(zq->overlayAlphaCulling, alphaCulling);
        zq->overlayModTransparent = modulate ? 1 : 0;
        dirty_ = true;
        return;
    }
    ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
    if (!zq || !zq->overlay) return;
    // The edge flag has to go as well: refreshZqEffect looks at it alone and would keep choosing a
    // type with normals while another effect is on.
    zq->overlay = zq->overlayEdge = 0;
    replaceTexture(zq->overlayTexture, nullptr);
    replaceTexture(zq->overlayAlphaCulling, nullptr);
    turnOffDynamicEffect();
}

// Does nothing unless an overlay is on. The values go into the effect record first because
// setOverlayUniforms reads them from there; if the pass has no program yet, they are just stored.
void MeshProxy::setOverlayParams(const dmath::Vec4& colour, const dmath::Vec4& params, float cullingValue) {
    ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
    if (!zq || !zq->overlay) return;
    const float c[4] = {colour.x, colour.y, colour.z, colour.w}, p[4] = {params.x, params.y, params.z, params.w};
    std::copy(c, c + 4, zq->overlayColor);
    std::copy(p, p + 4, zq->overlayParam);
    if (zq->overlayAlphaCulling) zq->overlayAlphaCullingValue = cullingValue;
    setOverlayUniforms(zq->pass->getGLProgramState(), *zq);
}

namespace {

// Speeds, limits, offset and repeat are taken and the clock starts again.
void restartUVAnimation(ZqEffect& zq, const Vec2& speed, const Vec2& loopLimits, const Vec2& offset,
                        const Vec2& repeat) {
    zq.uvSpeed = speed;
    zq.loopLimits = loopLimits;
    zq.uvOffset = offset;
    zq.uvRepeat[0] = repeat.x, zq.uvRepeat[1] = repeat.y;
    // Bias, loop counters and clock return to zero together, so that no progress made under the
    // old speed and limits carries over.
    zq.uvBias = {0, 0};
    zq.loopCounters = {0, 0};
    zq.time = zq.timeTarget = zq.lastTarget = 0;
}

}  // namespace

// Calling this while the animation is already on only restarts its motion. The mask and maskFlag
// are taken on the change from off to on, so a different mask needs a disable first; in return, a
// new speed or offset costs no program rebuild.
void MeshProxy::enableUVAnimation(bool on, bool maskFlag, Texture2DProxy* mask, const Vec2& speed,
                                  const Vec2& loopLimits, const Vec2& offset, const Vec2& repeat) {
    if (!on) {
        ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
        if (!zq || !zq->uvAnimation) return;
        zq->uvAnimation = 0;
        // maskTexture is one slot shared with enableMaskUVAnimation, so switching off either
        // animation empties it for both.
        replaceTexture(zq->maskTexture, nullptr);
        turnOffDynamicEffect();
        return;
    }
    ZqEffect* zq = ensureEffectSettings()->ensureZqEffect();
    if (!zq->uvAnimation) {
        zq->uvAnimation = 1;
        zq->uvAnimationMask = maskFlag ? 1 : 0;
        replaceTexture(zq->maskTexture, mask);
        dirty_ = true;
    }
    restartUVAnimation(*zq, speed, loopLimits, offset, repeat);
}

// Switching on needs both textures: if one is missing, the call logs it and leaves the settings
// untouched. The textures, uvSpace and uvBlend are taken only on the change from off to on; a
// repeated call replaces the motion values and restarts the clock.
void MeshProxy::enableMaskUVAnimation(bool on, const Vec2& speed, Texture2DProxy* colour, Texture2DProxy* mask,
                                      int uvSpace, float uvBlend, const Vec2& loopLimits, const Vec2& offset,
                                      const Vec2& repeat) {
    if (!on) {
        ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
        if (!zq || !zq->maskUVAnimation) return;
        zq->maskUVAnimation = 0;
        replaceTexture(zq->colorTexture, nullptr);
        replaceTexture(zq->maskTexture, nullptr);
        turnOffDynamicEffect();
        return;
    }
    if (!colour) {
        logError("maskUVAni colorTex not exist");
        return;
    }
    if (!mask) {
        logError("maskUVAni maskTex not exist");
        return;
    }
    ZqEffect* zq = ensureEffectSettings()->ensureZqEffect();
    if (!zq->maskUVAnimation) {
        zq->maskUVAnimation = 1;
        replaceTexture(zq->colorTexture, colour);
        replaceTexture(zq->maskTexture, mask);
        zq->uvSpace = uvSpace;
        zq->uvBlend = uvBlend;
        dirty_ = true;
    }
    restartUVAnimation(*zq, speed, loopLimits, offset, repeat);
}

// Without reset the target only moves forward: with a target of 5, a time of 3 is ignored and 7 is
// taken. With reset it may jump backwards too, and lastTarget is set to the same value so that the
// two start out equal.
void MeshProxy::setUVAnimationTime(float time, bool reset) {
    ZqEffect* zq = ensureEffectSettings()->ensureZqEffect();
    if (reset) zq->timeTarget = zq->lastTarget = time;
    else if (time > zq->timeTarget) zq->timeTarget = time;
}

// Creates the effect record if needed, so this may be called before an animation is enabled;
// restartUVAnimation does not touch the setting, so it survives that later call.
void MeshProxy::setUVAnimationManual(bool on) { ensureEffectSettings()->ensureZqEffect()->manualTime = on; }

void MeshProxy::setModExtraUVEnabled(bool on) { ensureEffectSettings()->ensureZqEffect()->modExtraUV = on; }

void MeshProxy::setHSL(bool on, int hue, int saturation, int lightness, bool variant2D) {
    if (!on) {
        ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
        if (!zq || !zq->hsl) return;
        zq->hsl = zq->hsl2DPalette = 0;
        turnOffDynamicEffect();
        return;
    }
    MeshRenderEffects* settings = ensureEffectSettings();
    // A rebuild is needed only if HSL was off or the 2D palette variant changes, since those
    // select shader code. A missing record counts as different. New values alone reach the shader
    // through setDynamicEffectUniforms.
    const bool same = settings->zq && settings->zq->hsl && (settings->zq->hsl2DPalette != 0) == variant2D;
    ZqEffect* zq = settings->ensureZqEffect();
    if (!same) {
        zq->hsl = 1;
        zq->hsl2DPalette = variant2D ? 1 : 0;
        dirty_ = true;
    }
    // Hue is scaled by 360 and the other two by 100, without clamping: 180, 50, -20 becomes (0.5,
    // 0.5, -0.2). The divisors must stay floats, or integer division would drop the fraction.
    zq->hslValue = {hue / 360.0f, saturation / 100.0f, lightness / 100.0f};
}

void MeshProxy::enableSpecular(bool on, float intensity, float power, Texture2DProxy* texture) {
    if (!on) {
        if (effectSettings_ && effectSettings_->specular) {
            effectSettings_->specular = 0;
            dirty_ = true;
        }
        return;
    }
    MeshRenderEffects* settings = ensureEffectSettings();
    settings->specular = 1;
    // A null texture leaves the specular usage slot as it was; it is specularTexture, cleared on
    // the next line, that records that this call gave no map.
    if (texture) setTextureProxy(texture, kUsageSpecular, false);
    settings->specularTexture = texture ? 1 : 0;
    settings->specularIntensity = intensity;
    settings->specularPower = power;
    dirty_ = true;
}

void MeshProxy::enableEnvTex(bool on, Texture2DProxy* reflection) {
    MeshRenderEffects* settings = ensureEffectSettings();
    if (on) {
        // Switching on with a null texture keeps the reflection state as it is, though the twin is
        // still marked dirty.
        if (reflection) {
            settings->reflectionTexture = 1;
            setTextureProxy(reflection, kUsageReflection, false);
        }
    } else {
        // The reflection code goes with it: a white reflection texture would read as full reflection.
        settings->reflectionTexture = 0;
        setTextureProxy(Renderer::getInstance()->getOrCreateWhiteTexProxy(), kUsageReflection, false);
    }
    dirty_ = true;
}

// Sets the blending for the main pass at once and stores the pair, so that rebuildEffectPrograms
// can put it on whichever pass is drawn after a rebuild.
void MeshProxy::setEffectBlendFunc(GLenum src, GLenum dst) {
    const Texture2DProxy* diffuse = getDiffuseTextureProxy();
    // Premultiplied colour already contains alpha, so GL_SRC_ALPHA would apply it twice: white at
    // alpha 0.5 is stored as 0.5 and would contribute 0.25. GL_ONE takes the stored 0.5 as it is.
    if (src == GL_SRC_ALPHA && diffuse && diffuse->hasPremultipliedAlpha()) src = GL_ONE;
    ZqEffect* zq = ensureEffectSettings()->ensureZqEffect();
    zq->ownBlend = true;
    zq->blendSrc = src, zq->blendDst = dst;
    MeshHolder& main = getMainHolder();
    StateBlock* block = main.pass->getStateBlock();
    // The record was written before this exit on purpose of order: even if the block already
    // matches, the pair is kept for the next rebuild.
    if (block->blendFunc.src == src && block->blendFunc.dst == dst) return;
    main.material->params.blendSrc = src, main.material->params.blendDst = dst;
    block->setBlendFunc({src, dst}, false);
    // The blend factors are part of what a material id is generated from, so the ids have to
    // follow the change.
    refreshMaterialIds();
}

// Puts a ready-made program on the main pass in place of one built from the settings. The program
// goes on first, because the textures, render state and material id that follow are set up on that
// pass. The pinned mark stays until setColorEffectTextures is called with a null state, and
// meanwhile removeShadowReceiver keeps the receiver.
void MeshProxy::pinMainProgram(GLProgramState* state, const dmath::Vec4& colour) {
    MeshHolder& main = getMainHolder();
    main.pass->setGLProgramState(state);
    refreshDiffuseTextureProxyForRenderpass(main.pass, main.material.get());
    bindUsageTextures(main.pass);
    applyHolderRenderState(*main.material, main.pass, colour);
    updateMaterialId(main.pass, main.command);
    main.material->pinned = true;
}

// A null state is ignored and does not undo an earlier custom effect; setColorEffectTextures with
// a null state clears the pinned mark.
void MeshProxy::setCustomEffect(GLProgramState* state, const dmath::Vec4& colour) {
    if (state) pinMainProgram(state, colour);
}

void MeshProxy::setColorEffectTextures(GLProgramState* state, Texture2DProxy* diffuse, Texture2DProxy* skin,
                                       Texture2DProxy* tcolorTemplate, const dmath::Vec4& colour) {
    MeshRenderEffects* settings = ensureEffectSettings();
    if (!state) {
        // This also lifts a pin set through setCustomEffect, since both use the same mark on the
        // main holder.
        getMainHolder().material->pinned = false;
        settings->setColorEffect(nullptr);
        dirty_ = true;
        return;
    }
    pinMainProgram(state, colour);
    auto record = std::make_unique<MeshColorEffect>();
    if (skin) {
        record->setSkin(skin);
        state->setUniformTexture("s_texture", skin);
    }
    if (tcolorTemplate) {
        record->setTemplate(tcolorTemplate);
        state->setUniformTexture("s_ttexture", tcolorTemplate);
        state->setUniformInt("i_useTColor", 1);
    } else {
        // With no template, its sampler is given the skin, and i_useTColor 0 tells the program
        // that no template is in use.
        state->setUniformTexture("s_ttexture", skin);
        state->setUniformInt("i_useTColor", 0);
    }
    if (diffuse) {
        TexParams params = diffuse->getTexParameters();
        // Skin and template take over the diffuse texture's sampling parameters, so that they are
        // filtered and wrapped alike. If the skin is the diffuse texture itself, there is nothing
        // to copy.
        if (skin && skin != diffuse) skin->setTexParameters(params);
        if (tcolorTemplate) tcolorTemplate->setTexParameters(params);
    }
    settings->setColorEffect(std::move(record));
}

// Takes ownership of the record; a null record just clears the colour effect. No program is passed
// in, so unlike setColorEffectTextures with a state, this relies on dirty_ to get a matching one
// built.
void MeshProxy::setColorEffectEx(std::unique_ptr<MeshColorEffect> record, Texture2DProxy* tcolorTemplate) {
    MeshRenderEffects* settings = ensureEffectSettings();
    if (record) {
        settings->setColorEffect(nullptr);
        record->setTemplate(tcolorTemplate);
        if (Texture2DProxy* diffuse = getTextureProxy(kUsageDiffuse)) {
            if (tcolorTemplate) {
                TexParams params = diffuse->getTexParameters();
                tcolorTemplate->setTexParameters(params);
            }
        } else {
            // A missing diffuse texture is only logged: the record is still installed below, and
            // the template keeps its own sampling parameters.
            logResError(kSource, "engine::MeshProxy::setColorEffectEx", "ERROR_RES", "", kResOther,
                        "mesh:%s can not get diffuse texture!", nameOf(mesh));
        }
        // Without a template, the white texture replaces whatever skin the record came with.
        if (!tcolorTemplate) record->setSkin(Renderer::getInstance()->getOrCreateWhiteTexProxy());
    }
    settings->setColorEffect(std::move(record));
    dirty_ = true;
}

// Repeating the call with the same texture returns early and costs nothing. Switching off drops
// both the command and the texture reference.
void MeshProxy::enableBloom(bool on, Texture2DProxy* texture) {
    if (on) {
        MeshRenderEffects* settings = ensureEffectSettings();
        if (!settings->bloom) settings->bloom = std::make_unique<MeshBloomSettings>();
        MeshBloomSettings& bloom = *settings->bloom;
        if ((bloom.flags & MeshBloomSettings::kOn) && bloom.texture == texture) return;
        bloom.flags |= MeshBloomSettings::kOn;
        replaceTexture(bloom.texture, texture);
        // Only a separate texture calls for a separate command; otherwise queueBloomHooks queues
        // the mesh's main command. Once made, the command stays even if a later call passes no
        // texture, and queueBloomHooks then uses the main pass's texture with it.
        if (texture && !bloom.command) bloom.command = std::make_unique<MeshCommand>();
        refreshMaterialIds();
        return;
    }
    MeshBloomSettings* bloom = effectSettings_ ? effectSettings_->bloom.get() : nullptr;
    if (!bloom || !bloom->flags) return;
    bloom->flags &= ~MeshBloomSettings::kOn;
    bloom->command.reset();
    replaceTexture(bloom->texture, nullptr);
}

// At most one mask pass is added here: a second enable finds the first and returns. The program is
// made at once, and if that fails the mesh simply has no mask pass.
void MeshProxy::enableBloomMask(bool on) {
    if (!on) {
        if (effectSettings_) effectSettings_->removeByFlag(MeshEffectPass::kBloomMask);
        return;
    }
    MeshRenderEffects* settings = ensureEffectSettings();
    if (settings->findByFlag(MeshEffectPass::kBloomMask)) return;
    GLProgramState* state =
        createMaterialProgramState(kMaterialBloomMask, vertexLayout().skinned, false, false, settings, nullptr, false);
    if (!state) return;
    Material* material = effectPassMaterial(state, true, "bloomMask");
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    // The binding joins the vertex layout to one particular program's attributes, so this pass
    // needs its own rather than the main pass's.
    if (indexData_) pass->setVertexAttribBinding(VertexAttribBinding::create(indexData_, state));
    pass->setTexture(getTextureProxy(kUsageDiffuse));
    auto& added = settings->passes.emplace_back(std::make_unique<MeshEffectPass>(material, MeshEffectPass::kBloomMask));
    // These factors must match the ones effectPassMaterial puts in the state block, or the id
    // would describe a different blend state from the one drawn with.
    added->command.genMaterialID(0, state, getVertexBuffer(), getIndexBuffer(), GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Replaces an existing ground shadow pass instead of updating it. With on false or a null state it
// only removes the pass, so a failed program creation can be passed straight in.
void MeshProxy::enableGroundShadowPass(bool on, GLProgramState* state, const dmath::Vec4& shadowColor,
                                       const Vec3& lightDir, bool bindAttributes, float height, std::int16_t offsetX,
                                       std::int16_t offsetZ) {
    if (!on || !state) {
        if (effectSettings_) effectSettings_->removeByFlag(MeshEffectPass::kGroundShadow);
        return;
    }
    setGroundShadowUniforms(state, shadowColor, lightDir, height, offsetX, offsetZ);
    // Meant for a state whose vertex attributes are not bound yet; enableAlphaTest passes false
    // for the state it gets from createMaterialProgramState.
    if (bindAttributes) bindVertexAttribs(state);
    MeshRenderEffects* settings = ensureEffectSettings();
    settings->removeByFlag(MeshEffectPass::kGroundShadow);
    Material* material = effectPassMaterial(state, false, "groundShadow");
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    if (indexData_) pass->setVertexAttribBinding(VertexAttribBinding::create(indexData_, state));
    if (Texture2DProxy* diffuse = getTextureProxy(kUsageDiffuse)) pass->setTexture(diffuse);
    // Kept for later calls: enableAlphaTest rebuilds the pass from all three values, and
    // updateGroundShadowUniforms sends the offsets again.
    settings->groundShadowHeight = height;
    settings->groundShadowOffsetX = offsetX, settings->groundShadowOffsetZ = offsetZ;
    auto& added =
        settings->passes.emplace_back(std::make_unique<MeshEffectPass>(material, MeshEffectPass::kGroundShadow));
    added->command.genMaterialID(0, state, getVertexBuffer(), getIndexBuffer(), GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Sends what the holder has stored, so changes to its fields must be made before this call.
void applyGroundShadowUniforms(const MaterialHolderGroundShadow& holder, GLProgramState* state) {
    const float* c = holder.shadowColor;
    setGroundShadowUniforms(state, {c[0], c[1], c[2], c[3]}, {holder.lightDir[0], holder.lightDir[1], holder.lightDir[2]},
                            holder.groundHeight, holder.offsetX, holder.offsetZ);
}

// Reaches both kinds of ground shadow: holders in the material chain and the extra pass in the
// effect settings. The height argument applies to the extra pass alone.
void MeshProxy::updateGroundShadowUniforms(const dmath::Vec4& shadowColor, const Vec3& lightDir, float height) {
    // A plain caster draws its ground shadow from its material chain, with its own height and offsets.
    for (const auto& h : holders_) {
        auto* ground = dynamic_cast<MaterialHolderGroundShadow*>(h->material.get());
        if (!ground) continue;
        float* c = ground->shadowColor;
        // Colour and direction are written to the holder even if its pass has no program yet, so a
        // later applyGroundShadowUniforms finds the new values.
        c[0] = shadowColor.x, c[1] = shadowColor.y, c[2] = shadowColor.z, c[3] = shadowColor.w;
        ground->lightDir[0] = lightDir.x, ground->lightDir[1] = lightDir.y, ground->lightDir[2] = lightDir.z;
        if (GLProgramState* state = h->pass->getGLProgramState()) applyGroundShadowUniforms(*ground, state);
    }
    const MeshEffectPass* pass = effectSettings_ ? effectSettings_->findByFlag(MeshEffectPass::kGroundShadow) : nullptr;
    if (!pass) return;
    GLProgramState* state = pass->material->getTechnique()->getPassByIndex(0)->getGLProgramState();
    if (state)
        setGroundShadowUniforms(state, shadowColor, lightDir, height, effectSettings_->groundShadowOffsetX,
                                effectSettings_->groundShadowOffsetZ);
}

// Drops the old pass before anything else, so calling it again with on true is the way to rebuild;
// enableAlphaTest does this. On failure castPass_ stays null.
void MeshProxy::enableShadowMeshCommand(bool on, GLProgramState* given) {
    if (castPass_) castPass_->release();
    castPass_ = nullptr;
    if (!on) {
        castCommand_.reset();
        return;
    }
    if (!indexData_) {
        logError("ERROR:mesh: enableShadowMeshCommand failed, please check");
        return;
    }
    GLProgramState* state = nullptr;
    if (given) {
        // A clone is used so that binding this mesh's attributes and textures does not alter the
        // caller's state.
        state = given->clone();
        bindVertexAttribs(state);
    } else {
        state = createMaterialProgramState(kMaterialShadowCast, vertexLayout().skinned, false, false,
                                           effectSettings_.get(), getMainHolder().material.get(), false);
    }
    if (!state) {
        logError("ERROR:enableShadowMeshCommand !_material or !programState in enableShadowMeshCommand");
        castCommand_.reset();
        return;
    }
    // The reference that comes with new belongs to castPass_ and is given back by the release at
    // the top of this method.
    castPass_ = new Pass();
    if (!castCommand_) castCommand_ = std::make_unique<MeshCommand>();
    castPass_->setGLProgramState(state);
    bindUsageTextures(castPass_);
    Texture2DProxy* diffuse = getTextureProxy(kUsageDiffuse);
    // GL_ONE with GL_ZERO means the source replaces the target, that is, no blending. A mesh
    // without a diffuse texture uses 0 as the texture part of the id.
    castCommand_->genMaterialID(diffuse ? diffuse->getName() : 0, state, getVertexBuffer(), getIndexBuffer(), GL_ONE,
                                GL_ZERO);
    if (!given) castCommand_->init(0, castPass_, getDrawRange(), dmath::Mat4(), 0);
}

void MeshProxy::setNoOutline(bool on) { ensureEffectSettings()->noOutline = on; }

// Builds the program that carries all the active effects and puts it on the effect pass. The
// vertex type follows the need: normals are asked for by an overlay edge, an environment map or
// lights. A mesh with texture coordinates and normals but none of those gets
// kMaterialPositionTexture; one light in the mask makes it kMaterialPositionNormalTexture.
void MeshProxy::refreshZqEffect() {
    MeshRenderEffects* settings = ensureEffectSettings();
    ZqEffect* zq = settings->ensureZqEffect();
    MeshHolder& main = getMainHolder();
    const Texture2DProxy* diffuse = getDiffuseTextureProxy();
    // Must be set before createMaterialProgramState below, which is given these settings.
    settings->premultipliedAlpha = diffuse && diffuse->hasPremultipliedAlpha() ? 1 : 0;
    const MeshVertexLayout layout = vertexLayout();
    // Only the low 24 bits count as lights: 0x000100 gives true, while 0x01000000 alone gives
    // false.
    const bool lights = (settings->lightMask & 0xFFFFFF) != 0;
    unsigned type;
    if (zq->overlayEdge) type = layout.hasTexCoord ? kMaterialPositionNormalTexture : kMaterialPositionNormal;
    else if (layout.hasTexCoord)
        type = layout.hasNormal && (main.material->params.hasEnvMap || lights) ? kMaterialPositionNormalTexture
                                                                                : kMaterialPositionTexture;
    else
        type = layout.hasNormal && lights ? kMaterialPositionNormal : kMaterialPosition;
    GLProgramState* state = createMaterialProgramState(type, layout.skinned, layout.hasTangents, layout.hasSecondUV,
                                                       settings, main.material.get(), true);
    // On failure the pass keeps the program it had, or none.
    if (!state) {
        logError("refresh ZqEffect create programState failed");
        return;
    }
    zq->pass->setGLProgramState(state);
    refreshDiffuseTextureProxyForRenderpass(zq->pass, main.material.get());
    bindUsageTextures(zq->pass);
}

// Builds the effect program if an effect is on, then restores what a new program has lost. A twin
// without effects still goes through here for the shadow values of its main program.
void MeshProxy::rebuildEffectPrograms(const dmath::Vec4& colour) {
    ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
    MeshHolder& main = getMainHolder();
    const bool built = zq && zq->anyOn();
    if (built) {
        refreshZqEffect();
        applyHolderRenderState(*main.material, zq->pass, colour);
        GLProgramState* state = zq->pass->getGLProgramState();
        // Values set on a custom shader live in that shader's own program state, so they have to
        // be copied to the newly made effect program.
        const ShaderCodeContainerProxy* code = main.material->customCode;
        if (state && code && code->getProgramState()) code->getProgramState()->copyUniformsTo(state);
    }
    // New programs hold none of the shadow values yet.
    setShadowUniforms(main.pass->getGLProgramState(), true, false);
    if (built) setShadowUniforms(zq->pass->getGLProgramState(), true, false);
    if (built && zq->overlay) main.material->typeFlags |= kHolderNeedsEye;
    // From here on the pair stored by setEffectBlendFunc is applied. It goes to the effect pass if
    // one was built and to the main pass otherwise, and main.command takes its material id from
    // the same pass.
    if (!zq || !zq->ownBlend) return;
    if (built) {
        zq->pass->getStateBlock()->setBlendFunc({zq->blendSrc, zq->blendDst}, true);
        updateMaterialId(zq->pass, main.command);
        setOverlayUniforms(zq->pass->getGLProgramState(), *zq);
    } else {
        main.pass->getStateBlock()->setBlendFunc({zq->blendSrc, zq->blendDst});
        updateMaterialId(main.pass, main.command);
    }
}

// state must not be null once UV animation or HSL is on. These values are sent as uniforms, so
// changing them needs no rebuild.
void MeshProxy::setDynamicEffectUniforms(GLProgramState* state) {
    ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
    if (!zq) return;
    if (zq->animatesUV()) {
        // Has to come before the uniform is set, or the program would get the previous bias. The
        // fixed offset is added on top: a bias of (0.25, 0) and an offset of (0.5, 0.1) give
        // (0.75, 0.1).
        zq->updateBias();
        state->setUniformVec2("u_uvAniBias", zq->uvBias.x + zq->uvOffset.x, zq->uvBias.y + zq->uvOffset.y);
    }
    if (zq->hsl) state->setUniformVec3("u_hsl", zq->hslValue.x, zq->hslValue.y, zq->hslValue.z);
}

// Does nothing unless the post-process chain exists and has its bloom bit on, so the settings can
// stay enabled while bloom is switched off globally.
void MeshProxy::queueBloomHooks(MeshCommand& main, float globalZ, const dmath::Mat4& transform, std::uint32_t flags) {
    PostProcessRouting* chain = PostProcessRouting::get();
    if (!effectSettings_ || !chain || !(chain->enabledFlags() & PostProcessRouting::kBloomBit)) return;
    if (MeshBloomSettings* bloom = effectSettings_->bloom.get(); bloom && (bloom->flags & MeshBloomSettings::kOn)) {
        if (MeshCommand* own = bloom->command.get()) {
            Pass* pass = getMainHolder().pass;
            Texture2DProxy* texture = bloom->texture ? bloom->texture : pass->getTexture();
            // The separate command shares the main pass's program and render state and differs in
            // its texture, falling back to the pass's own if bloom has none.
            own->init(globalZ, texture ? texture->getName() : 0, pass->getGLProgramState(), pass->getStateBlock(),
                      getDrawRange(), transform, flags);
            own->setDisplayColor(main.getDisplayColor());
            chain->addCommand(PostProcessRouting::kBloomSlot, own);
        } else {
            chain->addCommand(PostProcessRouting::kBloomSlot, &main);
        }
    }
    // Independent of the bloom above: a mesh can act as an occluder without glowing itself.
    if (MeshEffectPass* mask = effectSettings_->findByFlag(MeshEffectPass::kBloomMask)) {
        mask->command.init(globalZ, mask->material->getTechnique()->getPassByIndex(0), getDrawRange(), transform, flags);
        chain->addBloomOccluder(&mask->command);
    }
}

// Reuses an existing receiver, whose focus length and matrix then stay as they were.
void MeshProxy::setShadowReceiver(const float colour[3], float fade, FrameBufferProxy* lightFrameBuffer) {
    ShadowTextureProxy* receiver = shadowReceiver_ ? shadowReceiver_ : new ShadowTextureProxy();
    std::copy(colour, colour + 3, receiver->shadowColor);
    receiver->shadowFactor = fade;
    receiver->setFrameBuffer(lightFrameBuffer);
    if (receiver != shadowReceiver_) {
        assignRetained(shadowReceiver_, receiver);
        receiver->release();  // the twin's reference is the one left
    }
    // The changed flags would not be enough here: u_shadowMap is sent only in the full update that
    // rebuildEffectPrograms makes.
    dirty_ = true;
}

// While the main program is pinned the receiver is kept, so setShadowUniforms can go on feeding
// that program; the twin is still marked dirty.
void MeshProxy::removeShadowReceiver() {
    if (!getMainHolder().material->pinned && shadowReceiver_) {
        shadowReceiver_->release();
        shadowReceiver_ = nullptr;
    }
    dirty_ = true;
}

// This and the two setters after it do nothing until setShadowReceiver has created a receiver.
// They raise a changed flag instead of dirty_, so frequent updates cost a uniform and not a
// program rebuild.
void MeshProxy::setShadowColor(const float colour[3], float fade) {
    if (!shadowReceiver_) return;
    std::copy(colour, colour + 3, shadowReceiver_->shadowColor);
    shadowReceiver_->shadowFactor = fade;
    shadowReceiver_->colourChanged = true;
}

void MeshProxy::setShadowFocusLength(float focusLength) {
    if (!shadowReceiver_) return;
    shadowReceiver_->focusLength = focusLength;
    shadowReceiver_->focusChanged = true;
}

void MeshProxy::setShadowMatrix(const dmath::Mat4& lightPVM) {
    if (!shadowReceiver_) return;
    shadowReceiver_->lightPVMMatrix = lightPVM;
    shadowReceiver_->matrixChanged = true;
}

namespace {

// The shadow map: the light's depth texture, else the colour target its depth is packed into.
Texture2DProxy* shadowMapOf(const FrameBufferProxy* frameBuffer) {
    if (!frameBuffer) return nullptr;
    // A depth target without a texture cannot be sampled, so the search goes on to the colour
    // target. The result is null if neither has a texture.
    if (const RenderTargetBaseProxy* depth = frameBuffer->getDepthTextureStencilTarget(); depth && depth->getTexture())
        return depth->getTexture();
    const RenderTargetBaseProxy* colour = frameBuffer->getColorTarget();
    return colour ? colour->getTexture() : nullptr;
}

}  // namespace

// With all set, a program gets its values whatever the flags say, as a new one needs; otherwise
// just the changed ones are sent. The flags are read but not cleared, so one change can be sent to
// several programs.
void MeshProxy::setShadowUniforms(GLProgramState* state, bool all, bool transformMoved) const {
    const ShadowTextureProxy* r = shadowReceiver_;
    if (!state || !r) return;
    if (all || r->colourChanged) {
        state->setUniformVec3("u_shadowColor", r->shadowColor[0], r->shadowColor[1], r->shadowColor[2]);
        if (r->shadowFactor > 0.001f) state->setUniformFloat("u_shadowFactor", r->shadowFactor);
    }
    if (!all && r->focusChanged) state->setUniformFloat("u_shadowCamFocusLen", r->focusLength);
    // transformMoved forces the matrix out again even though the light's own matrix has not
    // changed.
    if (all || r->matrixChanged || transformMoved) state->setUniformMat4("u_lightPVMMatrix", r->lightPVMMatrix.m.data());
    if (!all) return;
    if (Texture2DProxy* map = shadowMapOf(r->getFrameBuffer())) state->setUniformTexture("u_shadowMap", map);
}

}  // namespace engine
