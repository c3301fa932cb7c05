/*
 * Holds a material's render settings, the textures and shader code it uses, and a chain of further
 * passes linked through next_. Most setters store into params_ and mark the material dirty, while
 * uniform changes raise uniformsVersion_ instead. Outline and ground shadow are chain entries
 * marked autoPass_, made on first use and later found by their type bit; ordinary next materials
 * share the same chain, so code walking it has to check that mark. Each filled slot and each next_
 * link owns one reference. propagateChainChanges() carries changes from the tail of the chain up
 * to its head.
 */
#include "engine/3d/MaterialObj.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCube.h"

namespace engine {

namespace {

std::uint8_t flag(bool enable) { return enable ? 1 : 0; }

}  // namespace

std::atomic<std::uint64_t> MaterialObj::s_changeEpoch{1};

// Only setting the mark is noted as a change; clearing it passes through quietly.
void MaterialObj::setDirty(bool dirty) {
    DirtyRef::setDirty(dirty);
    if (dirty) noteChange();
}

// Gives back one reference per filled slot. Shader code goes through releaseOnMainThread(), unlike
// the textures. Releasing next_ may destroy it, and its destructor then releases its own next_, so
// a chain nobody else holds unwinds from the head.
MaterialObj::~MaterialObj() {
    for (Texture2D* texture : {albedoTexture_, metallicTexture_, roughnessTexture_, normalTexture_, secUVTexture_,
                               envParaboloidMap_, static_cast<Texture2D*>(envCubeMap_)}) {
        if (texture) texture->release();
    }
    if (uniformSource_) uniformSource_->release();
    for (ShaderCodeContainer* code : {customShaderCode_, secUVShaderCode_})
        if (code) code->releaseOnMainThread();
    if (next_) next_->release();
}

// Retains before releasing, so putting the same code into its slot again cannot free it on the
// way. A null code empties the slot.
void MaterialObj::replaceCode(ShaderCodeContainer*& slot, ShaderCodeContainer* code) {
    if (code) code->retain();
    if (slot) slot->releaseOnMainThread();
    slot = code;
}

template <class T>
void MaterialObj::replaceTexture(T*& slot, T* texture) {
    // Retain first: the new texture may be the one already in the slot.
    if (texture) texture->lruRetain();
    if (slot) slot->release();
    slot = texture;
}

void MaterialObj::setDiffuseMode(std::uint8_t mode) {
    // pbrUsed_ is part of the test because the first call must get through even when the mode
    // already matches: it still has to set pbrUsed_ and mark the material dirty.
    if (params_.diffuseMode == mode && pbrUsed_) return;
    params_.diffuseMode = mode;
    pbrUsed_ = 1;
    setDirty(true);
}

void MaterialObj::setSpecularMode(std::uint8_t mode) {
    if (params_.specularMode == mode && pbrUsed_) return;
    params_.specularMode = mode;
    pbrUsed_ = 1;
    setDirty(true);
}

// Unlike the metallic and roughness setters this leaves pbrUsed_ as it is, so an albedo change
// alone does not turn that mark on.
void MaterialObj::setAlbedoParams(bool useModelTex, Texture2D* texture, const Rgba8& color) {
    params_.albedoUseModelTex = flag(useModelTex);
    params_.albedoColor = color;
    replaceTexture(albedoTexture_, texture);
    setDirty(true);
}

void MaterialObj::setMetallicParams(float metallic, float specular, Texture2D* texture, const Rgba8& channel) {
    params_.metallic = metallic;
    params_.specular = specular;
    params_.metallicChannel = channel;
    replaceTexture(metallicTexture_, texture);
    pbrUsed_ = 1;
    setDirty(true);
}

void MaterialObj::setRoughnessParams(float roughness, Texture2D* texture, const Rgba8& channel) {
    params_.roughness = roughness;
    params_.roughnessChannel = channel;
    replaceTexture(roughnessTexture_, texture);
    pbrUsed_ = 1;
    setDirty(true);
}

void MaterialObj::setEnvDualParaboloidMap(Texture2D* texture, float envMix, const std::string& scriptStack) {
    params_.envMix = envMix;
    // A null texture is reported but still carried out: the mix is stored and both environment
    // slots end up empty.
    if (!texture) {
        logError("ERORR:You set a null tex in MaterialObj::setEnvDualParaboloidMap. Should fix it!\nif you use "
                 "skyBox.GetRadianceMap() for this tex, make sure perform skyBox.GenRadianceMap(...)!!!\n py "
                 "stack:\n: %s",
                 scriptStack.c_str());
    }
    replaceTexture(envParaboloidMap_, texture);
    // The two environment maps exclude each other, so filling one slot clears the other. The cast
    // gives the template a pointer type to deduce, which a bare nullptr would not.
    replaceTexture(envCubeMap_, static_cast<TextureCube*>(nullptr));
    setDirty(true);
}

void MaterialObj::setEnvCubeMap(TextureCube* texture, float envMix) {
    params_.envMix = envMix;
    replaceTexture(envCubeMap_, texture);
    replaceTexture(envParaboloidMap_, static_cast<Texture2D*>(nullptr));
    setDirty(true);
}

void MaterialObj::enableEnvAffectAmbient(bool enable, float contribution) {
    if (params_.envAffectAmbient == flag(enable) && params_.envAmbientContribution == contribution) return;
    params_.envAffectAmbient = flag(enable);
    params_.envAmbientContribution = contribution;
    setDirty(true);
}

void MaterialObj::setNormalTexture(Texture2D* texture, float mix, bool useModelTex) {
    params_.normalMix = mix;
    params_.normalUseModelTex = flag(useModelTex);
    replaceTexture(normalTexture_, texture);
    setDirty(true);
}

// An empty key means no special code and is silent. A key missing from the cache is logged. In
// both cases the code slot is cleared, and the texture and light amount are still stored.
void MaterialObj::setSecUVTexture(Texture2D* texture, float lightAmount, const std::string& codeCacheKey) {
    ShaderCodeContainer* code = nullptr;
    if (!codeCacheKey.empty()) {
        code = ShaderCodeContainer::getShaderCodeFromCache(codeCacheKey);
        if (!code)
            logError("ERROR: MaterialObj::setSecUVTexture do not exist shaderCode cache key:%s", codeCacheKey.c_str());
    }
    replaceCode(secUVShaderCode_, code);
    replaceTexture(secUVTexture_, texture);
    params_.lightAmount = lightAmount;
    setDirty(true);
}

// An empty or unknown key logs an error and then clears the custom code; the previous code is not
// kept.
void MaterialObj::setCustomShaderCode(const std::string& key) {
    ShaderCodeContainer* code = key.empty() ? nullptr : ShaderCodeContainer::getShaderCodeFromCache(key);
    if (!code) logError("do not exist shaderCode cache key:%s", key.c_str());
    setCustomShaderCodeContainer(code);
}

void MaterialObj::setCustomShaderCodeContainer(ShaderCodeContainer* code) {
    replaceCode(customShaderCode_, code);
    setDirty(true);
}

void MaterialObj::transferShaderStateUniforms(ShaderState* state) {
    if (!state) return;
    if (state != uniformSource_) {
        state->retain();
        if (uniformSource_) uniformSource_->release();
        uniformSource_ = state;
    }
    // Raised even when the same state is handed over again, since the values inside it may differ.
    // The material is not marked dirty; chain owners learn of it by comparing uniformsVersion_.
    ++uniformsVersion_;
    noteChange();
}

void MaterialObj::enableAlphaTest(bool enable) { storeDirtyOnChange(params_.alphaTest, flag(enable)); }
void MaterialObj::enableFog(bool enable) { storeDirtyOnChange(params_.fog, flag(enable)); }
void MaterialObj::setDepthTestEnabled(bool enable) { storeDirtyOnChange(params_.depthTest, flag(enable)); }
void MaterialObj::setForceDepthWrite(bool enable) { storeDirtyOnChange(params_.forceDepthWrite, flag(enable)); }
void MaterialObj::setCullFaceEnabled(bool enable) { storeDirtyOnChange(params_.cullFaceEnabled, flag(enable)); }

// 1 culls front faces, 2 culls both sides, and other values fall back to back faces. A mode of 7
// is thus stored as back and read as 0 by getCullFaceMode().
void MaterialObj::setCullFaceMode(std::uint8_t mode) {
    const std::uint32_t face = mode == 1   ? MaterialParamData::kGlFront
                               : mode == 2 ? MaterialParamData::kGlFrontAndBack
                                           : MaterialParamData::kGlBack;
    storeDirtyOnChange(params_.cullFaceMode, face);
}

std::uint8_t MaterialObj::getCullFaceMode() const {
    if (params_.cullFaceMode == MaterialParamData::kGlBack) return 0;
    return params_.cullFaceMode == MaterialParamData::kGlFront ? 1 : 2;
}

void MaterialObj::setBlendFuncOmitPremultipliedAlpha(bool enable) {
    params_.blendFuncOmitPremultipliedAlpha = flag(enable);
}

void MaterialObj::setBlendFunc(std::uint32_t src, std::uint32_t dst) {
    if (params_.blendSrc == src && params_.blendDst == dst) return;
    params_.blendSrc = src;
    params_.blendDst = dst;
    setDirty(true);
}

// Opens or shuts the gate that setTransparent() checks; the current transparent value stays.
void MaterialObj::enableTransparentSetting(bool enable) { params_.transparentSettingEnabled = flag(enable); }

void MaterialObj::setTransparent(bool enable) {
    if (!params_.transparentSettingEnabled) {
        logError("Can not SetTransparent to this Material because is Not Enabled TransparentSetting!");
        return;
    }
    storeDirtyOnChange(params_.transparent, flag(enable));
}

// Does the same store as setTransparent() but skips its gate, so it also works while the setting
// is not enabled.
void MaterialObj::syncTransparent(bool enable) { storeDirtyOnChange(params_.transparent, flag(enable)); }
void MaterialObj::setForce2DQueue(bool enable) { storeDirtyOnChange(params_.force2DQueue, flag(enable)); }

void MaterialObj::enablePriorDraw(std::uint32_t order) {
    // Only the low byte is kept: 257 becomes 1 and 256 becomes 0.
    storeDirtyOnChange(params_.priorDrawOrder, static_cast<std::uint8_t>(order & 0xff));
}

void MaterialObj::setStencilBufferFlag(bool enable) {
    storeDirtyOnChange(params_.stencilFlag, enable ? MaterialParamData::kStencilScript : MaterialParamData::kStencilNone);
}

// Replaces the whole set of type bits, where addTypeFlags() adds to it. The remainder keeps the
// shift below the width of the type: 35 sets bit 3.
void MaterialObj::setMaterialType(std::uint32_t n) { typeFlags_ = 1u << (n % 32); }

void MaterialObj::addTypeFlags(std::uint32_t flags) { storeDirtyOnChange(typeFlags_, typeFlags_ | flags); }

// Searches the entire chain, also past ordinary materials, and returns the first match without
// retaining it.
MaterialObj* MaterialObj::findAutoPass(std::uint32_t typeBit) const {
    for (MaterialObj* entry = next_; entry; entry = entry->next_) {
        if (entry->autoPass_ && (entry->typeFlags_ & typeBit)) return entry;
    }
    return nullptr;
}

// Takes over the reference the caller got from new: the chain retains the pass, giving 2, and the
// release brings it back to 1. Callers must not release it themselves.
void MaterialObj::attachAutoPass(MaterialObj* pass) {
    pass->autoPass_ = 1;
    setNextMaterialObj(pass);
    pass->release();  // the chain holds it now
}

void MaterialObj::removeAutoPasses(std::uint32_t typeBit) {
    MaterialObj* previous = this;
    while (MaterialObj* entry = previous->next_) {
        // Only the run of automatic passes at the front is searched; the first ordinary material
        // ends the walk.
        if (!entry->autoPass_) break;
        if (!(entry->typeFlags_ & typeBit)) {
            previous = entry;
            continue;
        }
        previous->next_ = entry->next_;
        // The entry's destructor releases its own next_, so the link just moved to previous needs
        // a reference of its own first. previous does not advance after a removal, which lets a
        // matching neighbour be removed as well.
        if (entry->next_) entry->next_->retain();
        entry->release();
        previous->setDirty(true);
    }
}

void MaterialObj::setOutlineEffect(bool enable, float width, const Rgba8& color, bool depthTest,
                                   bool keepDisplayWidth, std::uint8_t type) {
    if (!enable) {
        removeAutoPasses(kTypeOutline);
        // Keeps only the lowest bit of the stencil mode, so 3 becomes 1 and 2 becomes 0.
        storeDirtyOnChange(params_.stencilFlag, static_cast<std::uint8_t>(params_.stencilFlag & 1));
        // The outline's stencil mode goes with it, or the stencil would stay in keep-content mode.
        typeFlags_ &= ~kTypeStencilOutline;
        return;
    }
    // The cast is valid only as long as kTypeOutline is carried by no automatic pass other than a
    // MaterialObjOutline.
    auto* outline = static_cast<MaterialObjOutline*>(findAutoPass(kTypeOutline));
    if (outline) {
        // Must compare before the new values are stored below, otherwise no difference would be
        // left to find.
        if (outline->outlineWidth != width || outline->outlineColor != color || outline->outlineType != type ||
            outline->keepDisplayWidth != flag(keepDisplayWidth) || outline->params_.depthTest != flag(depthTest)) {
            outline->setDirty(true);
        }
    } else {
        outline = new MaterialObjOutline();
        if (type == 1) {
            storeDirtyOnChange(params_.stencilFlag, MaterialParamData::kStencilOutlineMask);
            typeFlags_ |= kTypeStencilOutline;
            outline->params_.stencilFlag = MaterialParamData::kStencilOutlineMask;
        }
        outline->setCullFaceEnabled(true);
        // Culls front faces, so the outline pass draws the back faces.
        outline->setCullFaceMode(1);
        outline->setForceDepthWrite(true);
        outline->setBlendFunc(MaterialParamData::kGlSrcAlpha, MaterialParamData::kGlOneMinusSrcAlpha);
        attachAutoPass(outline);
    }
    outline->outlineWidth = width;
    outline->outlineColor = color;
    outline->outlineType = type;
    outline->keepDisplayWidth = flag(keepDisplayWidth);
    outline->params_.depthTest = flag(depthTest);
    if (outline->isDirty()) {
        // Alpha decides how the pass is drawn: 200 makes it transparent without forced depth
        // write, 255 makes it opaque with it. This replaces the depth write chosen at creation.
        outline->storeDirtyOnChange(outline->params_.transparent, flag(color[3] < 255));
        outline->params_.forceDepthWrite = flag(color[3] == 255);
    }
}

void MaterialObj::setGroundShadow(bool enable, const float color[4], const float lightDir[3], float groundHeight,
                                  std::int16_t offsetX, std::int16_t offsetZ) {
    if (!enable) {
        removeAutoPasses(kTypeGroundShadow);
        return;
    }
    auto* shadow = static_cast<MaterialObjGroundShadow*>(findAutoPass(kTypeGroundShadow));
    if (!shadow) {
        shadow = new MaterialObjGroundShadow();
        // Stored directly because setTransparent() refuses unless transparentSettingEnabled is
        // set.
        shadow->params_.transparent = 1;
        shadow->params_.stencilFlag = MaterialParamData::kStencilGroundShadow;
        shadow->setDepthTestEnabled(true);
        shadow->setForceDepthWrite(false);
        shadow->setBlendFunc(MaterialParamData::kGlSrcAlpha, MaterialParamData::kGlOneMinusSrcAlpha);
        shadow->params_.blendFuncOmitPremultipliedAlpha = 1;
        attachAutoPass(shadow);
    }
    // Runs for a new and an existing pass alike; the render state above is set up only once.
    shadow->setLight(color, lightDir);
    shadow->groundHeight = groundHeight;
    shadow->offsetX = offsetX;
    shadow->offsetZ = offsetZ;
}

// Updates an existing shadow pass and never creates one; without a pass the call does nothing.
void MaterialObj::updateGroundShadowLight(const float color[4], const float lightDir[3]) {
    auto* shadow = static_cast<MaterialObjGroundShadow*>(findAutoPass(kTypeGroundShadow));
    if (shadow) shadow->setLight(color, lightDir);
}

// The sizes come from the member arrays, because array parameters are only pointers. Callers must
// pass at least that many floats.
void MaterialObjGroundShadow::setLight(const float color[4], const float direction[3]) {
    std::memcpy(shadowColor, color, sizeof(shadowColor));
    std::memcpy(lightDir, direction, sizeof(lightDir));
}

// Steps over leading automatic passes and stops at the last of them or at the first ordinary
// material. With an outline and a ground shadow in the chain, the new entry goes behind the ground
// shadow.
void MaterialObj::setNextMaterialObj(MaterialObj* material) {
    MaterialObj* attach = this;
    while (attach->next_) {
        attach = attach->next_;
        if (!attach->autoPass_ || !attach->next_) break;
    }
    // Retained before the old link is released, as both may be the same object.
    if (material) material->retain();
    if (attach->next_) attach->next_->release();
    attach->next_ = material;
    // The dirty mark goes to the entry whose link changed, which need not be this one;
    // propagateChainChanges() brings it up to the head.
    attach->setDirty(true);
}

MaterialObj* MaterialObj::getNextMaterialObj() const {
    for (MaterialObj* entry = next_; entry; entry = entry->next_) {
        if (!entry->autoPass_) return entry;
    }
    return nullptr;
}

// The copy shares textures and shader code, with a reference of its own for each. Automatic passes
// are rebuilt as new objects, so changing the copy's outline leaves the source's alone. Ordinary
// next materials, the uniform source and the version counters are not carried over.
MaterialObj* MaterialObj::clone() const {
    auto* copy = new MaterialObj();
    copy->autorelease();
    copy->params_ = params_;
    copy->pbrUsed_ = pbrUsed_;
    copy->typeFlags_ = typeFlags_;
    replaceTexture(copy->albedoTexture_, albedoTexture_);
    replaceTexture(copy->metallicTexture_, metallicTexture_);
    replaceTexture(copy->roughnessTexture_, roughnessTexture_);
    replaceTexture(copy->normalTexture_, normalTexture_);
    replaceTexture(copy->secUVTexture_, secUVTexture_);
    replaceTexture(copy->envParaboloidMap_, envParaboloidMap_);
    replaceTexture(copy->envCubeMap_, envCubeMap_);
    replaceCode(copy->customShaderCode_, customShaderCode_);
    replaceCode(copy->secUVShaderCode_, secUVShaderCode_);
    for (MaterialObj* entry = next_; entry; entry = entry->next_) {
        if (!entry->autoPass_) continue;
        if (entry->typeFlags_ & kTypeOutline) {
            const auto* source = static_cast<const MaterialObjOutline*>(entry);
            auto* pass = new MaterialObjOutline();
            pass->params_ = source->params_;
            pass->typeFlags_ = source->typeFlags_;
            pass->outlineWidth = source->outlineWidth;
            pass->outlineColor = source->outlineColor;
            pass->outlineType = source->outlineType;
            pass->keepDisplayWidth = source->keepDisplayWidth;
            // Each pass is appended behind those already copied, which keeps their order, and the
            // copy's chain takes over the reference from new.
            copy->attachAutoPass(pass);
        } else if (entry->typeFlags_ & kTypeGroundShadow) {
            const auto* source = static_cast<const MaterialObjGroundShadow*>(entry);
            auto* pass = new MaterialObjGroundShadow();
            pass->params_ = source->params_;
            pass->typeFlags_ = source->typeFlags_;
            std::memcpy(pass->shadowColor, source->shadowColor, sizeof(pass->shadowColor));
            std::memcpy(pass->lightDir, source->lightDir, sizeof(pass->lightDir));
            pass->groundHeight = source->groundHeight;
            pass->offsetX = source->offsetX;
            pass->offsetZ = source->offsetZ;
            copy->attachAutoPass(pass);
        }
    }
    return copy;
}

void MaterialObj::bumpUniformsVersion(bool bump) {
    if (!bump) return;
    ++uniformsVersion_;
    noteChange();
}

void MaterialObj::propagateChainChanges() {
    if (!next_) return;
    // The tail goes first so that one call is enough. In a chain A, B, C a change in C marks B
    // dirty, and A then sees B's count move. This rests on setDirty(true) raising that count.
    next_->propagateChainChanges();
    if (next_->getChangeCount() != seenNextChangeCounter_) {
        seenNextChangeCounter_ = next_->getChangeCount();
        setDirty(true);
    }
    // Tracked apart from the dirty count, so a change of uniforms alone moves up the chain without
    // marking its owners dirty.
    if (next_->uniformsVersion_ != seenNextUniformsVersion_) {
        seenNextUniformsVersion_ = next_->uniformsVersion_;
        bumpUniformsVersion(true);
    }
}

}  // namespace engine
