/*
 * Turns a batch's meshes, buffers and settings into render commands: for a mesh that can be drawn,
 * a main or a cast command, plus a ground-shadow command when that shadow is on. The setters mark
 * programs as out of date and leave the building to draw, so several changes between two draws
 * share a build. replaceBuffer and setPaletteRows keep the per-copy data, which setBatchData hands
 * to each command. A generation count shared by both buffers tells a command when its vertex array
 * object is stale. Nothing is drawn until setMeshProxies has supplied meshes and, with instancing,
 * replaceBuffer has supplied the instance matrices.
 */
#include "sprite3d/Sprite3DBatchNodeProxy.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/2d/CameraRecords.h"
#include "engine/3d/MeshCommand.h"
#include "engine/3d/MeshEffectServices.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/Pass.h"
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GlobalEffectParams.h"
#include "engine/renderer/MaterialParamData.h"
#include "engine/renderer/MaterialShaderSources.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/VertexBuffer.h"
#include "sprite3d/Sprite3DBatchShaders.h"

namespace engine {

namespace {

// Takes the slot by reference and leaves it null, so a second call on the same slot does nothing
// and an empty slot is fine.
template <class T>
void releaseHeld(T*& held) {
    if (held) held->release();
    held = nullptr;
}

// Runs while a main program is being built with fog on, so the state starts with the fog values
// current at that moment.
void setFogUniforms(GLProgramState& state) {
    const FogParams& fog = globalEffectParamsRT().fog;
    state.setUniformVec3("u_fogColor", fog.colour[0], fog.colour[1], fog.colour[2]);
    state.setUniformInt("u_fogEquation", fog.equation);
    state.setUniformFloat("u_fogStart", fog.start);
    state.setUniformFloat("u_fogEnd", fog.end);
    state.setUniformFloat("u_fogDensity", fog.density);
}

// A program of the sources behind the defines and its state, held; null when either fails.
GLProgramState* heldProgramState(const std::string& defines, const std::string& vertex, const std::string& fragment) {
    // Both texts stay in named strings because the c_str() pointers must remain valid through the
    // compile call.
    const std::string vertexText = defines + vertex, fragmentText = defines + fragment;
    GLProgram* program = GLProgram::createWithByteArrays(vertexText.c_str(), fragmentText.c_str());
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    // The caller owns this reference and gives it back with releaseHeld.
    if (state) state->retain();
    return state;
}

}  // namespace

Sprite3DBatchNodeProxy::Sprite3DBatchNodeProxy(Sprite3DBatchNode* owner) : ownerNode(owner) {}

Sprite3DBatchNodeProxy::~Sprite3DBatchNodeProxy() {
    releaseHeld(mainProgramState_);
    releaseHeld(groundShadowProgramState_);
    releaseHeld(depthProgramState_);
    releaseHeld(instanceMatrixBuffer_);
    releaseHeld(boneOffsetBuffer_);
    releaseHeld(settings_.specularTexture);
    releaseMeshProxies();
}

// The two releases match the two retains in setMeshProxies; changing one side alone leaks the mesh
// or frees it too early. The lists cleared here run parallel by mesh index, so they have to be
// emptied together.
void Sprite3DBatchNodeProxy::releaseMeshProxies() {
    for (MeshProxy* mesh : meshProxies_) {
        mesh->release();
        mesh->release();
    }
    for (GLProgramState*& state : meshStates_) releaseHeld(state);
    meshProxies_.clear();
    meshStates_.clear();
    commands_.clear();
    buffersSeen_.clear();
}

// Takes over the caller's reference: nothing is retained here, yet the slot is released later.
// Kind 1 is the instance matrix buffer and any other value lands in the bone offset slot. A null
// buffer empties the slot. Raising the generation makes each command drop its vertex array object
// the next time buffersChangedFor is asked about it.
void Sprite3DBatchNodeProxy::replaceBuffer(std::uint32_t kind, VertexBuffer* buffer) {
    VertexBuffer*& slot = kind == 1 ? instanceMatrixBuffer_ : boneOffsetBuffer_;
    releaseHeld(slot);
    slot = buffer;
    ++bufferGeneration_;
}

// Packs each 64-byte matrix into three rows, so matrix 2 fills rows 6, 7 and 8. A palette above
// the row limit is refused before anything is written, and the previous rows stay in use. A count
// of 0 empties the palette, after which setBatchData passes none.
bool Sprite3DBatchNodeProxy::setPaletteRows(const std::uint8_t* matrices, std::uint32_t count) {
    const std::uint64_t rows = 3 * std::uint64_t(count);
    if (rows > kMaxPaletteRows) {
        logError("ERROR: vertex uniform array size over UNIFORM_MAX_ARRAY");
        return false;
    }
    // Reassigning may move the storage, which makes earlier data() pointers stale; setBatchData
    // therefore fetches the pointer again for each draw.
    if (rows != paletteRows_.size()) paletteRows_.assign(rows, dmath::Vec4{0, 0, 0, 0});
    for (std::uint32_t i = 0; i < count; ++i) {
        float m[16];
        // Copied out because the source is a plain byte pointer that need not be aligned for
        // floats.
        std::memcpy(m, matrices + 64 * std::size_t(i), sizeof m);
        // The matrix is stored by columns, so row r is gathered in steps of four: row 0 takes
        // elements 0, 4, 8 and 12, with the x translation last. Elements 3, 7, 11 and 15, the
        // fourth row, are dropped.
        for (int r = 0; r < 3; ++r) paletteRows_[3 * i + r] = {m[r], m[r + 4], m[r + 8], m[r + 12]};
    }
    return true;
}

// The new meshes are retained before the old ones are released, since a mesh may be in both lists
// and could otherwise be destroyed in between. Each mesh is held twice, as releaseMeshProxies
// expects.
void Sprite3DBatchNodeProxy::setMeshProxies(std::vector<MeshProxy*> meshes) {
    for (MeshProxy* mesh : meshes) {
        mesh->retain();
        mesh->retain();
    }
    releaseMeshProxies();
    meshProxies_ = std::move(meshes);
    meshStates_.assign(meshProxies_.size(), nullptr);
    for (std::size_t i = 0; i < meshProxies_.size(); ++i) commands_.push_back(std::make_unique<MeshCommand>());
    // One slot per mesh and command kind, starting at the current generation, so only buffers
    // replaced from now on count as changed.
    buffersSeen_.assign(kCommandKinds * meshProxies_.size(), bufferGeneration_);
    // The new meshes have no cast commands or ground-shadow entries yet.
    if (settings_.castShadowMap || settings_.castGroundShadow) shadowProgramsDirty_ = true;
}

// Zero matters beyond the value itself: buildMainProgram then inserts no light code and draw
// applies no light uniforms, so the program has to be rebuilt when the mask changes.
void Sprite3DBatchNodeProxy::setLightMask(std::uint32_t mask) {
    settings_.lightMask = mask;
    markMainDirty();
}

void Sprite3DBatchNodeProxy::enableFog(bool on) {
    settings_.fog = on;
    markMainDirty();
}

void Sprite3DBatchNodeProxy::enableAlphaTest(bool on) {
    settings_.alphaTest = on;
    markMainDirty();
    shadowProgramsDirty_ = true;  // their fragments test alpha too
}

// The new texture is retained before the old one is released, so passing the texture already in
// use is harmless. Intensity and power are written as uniforms only during a build, which is why a
// change of these numbers alone also marks the program.
void Sprite3DBatchNodeProxy::enableSpecular(bool on, float intensity, float power, Texture2DProxy* texture) {
    settings_.specular = on;
    settings_.specularIntensity = intensity;
    settings_.specularPower = power;
    if (texture) texture->retain();
    releaseHeld(settings_.specularTexture);
    settings_.specularTexture = texture;
    markMainDirty();
}

void Sprite3DBatchNodeProxy::setCastShadow(bool shadowMap, bool groundShadow, float height, std::int16_t offsetX,
                                           std::int16_t offsetZ, const GroundShadowScene& scene) {
    // Must run before the settings are overwritten, because the stored flag is what tells that the
    // meshes still have ground-shadow passes to switch off.
    if (!groundShadow && settings_.castGroundShadow) removeGroundShadows();
    groundScene_ = scene;
    settings_.castShadowMap = shadowMap;
    settings_.castGroundShadow = groundShadow;
    settings_.groundHeight = height;
    settings_.shadowOffsetX = offsetX;
    settings_.shadowOffsetZ = offsetZ;
    shadowProgramsDirty_ = true;
}

namespace {

// The program sources before the defines: the material's lit sources (skinned over the batch
// palette when animated) for a lit batch whose meshes have normals, the batch's own otherwise.
std::pair<std::string, std::string> mainSources(bool lit, bool animated, std::uint32_t lightCounts, bool insertLights) {
    // An unlit batch ignores the light counts and the animated flag here; its animation is
    // selected by the USE_ANIMATION define alone.
    if (!lit) return {batchVertexSource(), kBatchFragmentSource};
    char counts[256];
    // The counts are packed one per byte, from the lowest: directional, point, spot. For example
    // 0x010203 gives 3 directional, 2 point and 1 spot light. A byte prints at most three digits,
    // so the text fits the buffer.
    std::snprintf(counts, sizeof counts,
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %u \n\n#define MAX_POINT_LIGHT_NUM %u \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %u \n",
                  lightCounts & 0xFF, (lightCounts >> 8) & 0xFF, (lightCounts >> 16) & 0xFF);
    std::string vertex = animated ? batchLitSkinnedVertexSource() : shaders::Shader3DPositionNormalTexture_vert();
    std::string fragment = shaders::Shader3DPositionNormalTexture_frag();
    if (insertLights) GLProgramCache::insertLightCode(lightCounts, vertex, fragment);
    // The counts come before the source, and heldProgramState puts the feature defines before
    // both.
    return {counts + vertex, counts + fragment};
}

}  // namespace

// Returns at once while a program is held and not marked, so draw can call it for mesh after mesh.
// The mesh that triggers the build decides for the whole batch: its normals select between the lit
// sources and the batch's own.
void Sprite3DBatchNodeProxy::buildMainProgram(MeshProxy& mesh, std::uint32_t lightCounts, bool hasNormal) {
    // The old program goes only after the new one exists: a new state at the old one's address
    // would pass for the program the mesh commands already set up.
    GLProgramState* old = nullptr;
    if (mainDirty_) {
        old = std::exchange(mainProgramState_, nullptr);
        for (GLProgramState*& state : meshStates_) releaseHeld(state);
        mainDirty_ = false;
    }
    if (mainProgramState_) return;
    // The destructor covers each later return, so the old program is also dropped when the build
    // fails.
    struct ReleaseLater {
        GLProgramState* state;
        ~ReleaseLater() { releaseHeld(state); }
    } releaseOld{old};
    std::string defines;
    if (useInstancing) defines += "\n#define USE_DRAW_INSTANCE 1 \n";
    if (animatedProxy) defines += "\n#define USE_ANIMATION 1 \n";
    if (settings_.alphaTest) defines += "\n#define USE_ALPHA_TEST 1 \n";
    if (settings_.fog) defines += "\n#define USE_FOG 1 \n";
    if (settings_.specular) defines += "\n#define USE_SPECULAR 1 \n";
    if (settings_.specularTexture) defines += "\n#define USE_SPECULAR_TEX 1 \n";
    const auto [vertexSource, fragmentSource] =
        mainSources(proxyLit && hasNormal, animatedProxy, lightCounts, settings_.lightMask != 0);
    mainProgramState_ = heldProgramState(defines, vertexSource, fragmentSource);
    if (!mainProgramState_) return;
    ++mainProgramBuilds_;
    mesh.bindVertexAttribs(mainProgramState_);
    if (settings_.fog) setFogUniforms(*mainProgramState_);
    if (settings_.specular) {
        mainProgramState_->setUniformFloat("u_specIntensity", settings_.specularIntensity);
        mainProgramState_->setUniformFloat("u_specPower", settings_.specularPower);
    }
}

// Drops the batch's program and switches off the pass in each mesh; both are needed because the
// meshes were given clones of their own.
void Sprite3DBatchNodeProxy::removeGroundShadows() {
    releaseHeld(groundShadowProgramState_);
    for (MeshProxy* mesh : meshProxies_) mesh->enableGroundShadowPass(false, nullptr, {}, {}, false, 0, 0, 0);
}

// Builds only while no program is held, so a caller that wants a new one must release the old one
// first. Each mesh receives its own clone, along with the scene's colour and light direction.
void Sprite3DBatchNodeProxy::buildGroundShadowProgram() {
    if (groundShadowProgramState_) return;
    std::string defines;
    if (useInstancing) defines += "\n#define USE_DRAW_INSTANCE 1 \n";
    if (animatedProxy) defines += "\n#define USE_ANIMATION 1 \n";
    if (settings_.alphaTest) defines += "\n#define USE_ALPHA_TEST 1 \n";
    // An animated batch skins by its own palette, in place of the material's skinning.
    groundShadowProgramState_ = heldProgramState(
        defines, batchPassVertexSource(animatedProxy, shaders::Shader3DGndShadow_vert(),
                                       shaders::Shader3DSkinGndShadow_vert()),
        shaders::Shader3DGndShadow_frag());
    if (!groundShadowProgramState_) return;
    for (MeshProxy* mesh : meshProxies_)
        mesh->enableGroundShadowPass(settings_.castGroundShadow, groundShadowProgramState_->clone(), groundScene_.colour,
                                     groundScene_.lightDir, true, groundShadowHeight(), settings_.shadowOffsetX,
                                     settings_.shadowOffsetZ);
}

// FLT_MIN means that no height was given. With a scene height of 5 it yields 6, while an explicit
// height of 0 yields 1.
float Sprite3DBatchNodeProxy::groundShadowHeight() const {
    // Lifted off the ground plane by one unit.
    return (settings_.groundHeight == FLT_MIN ? groundScene_.height : settings_.groundHeight) + 1.0f;
}

// Packs what the depth program's defines depend on into one value. draw compares it with the key
// of the last build, so a change of any of these inputs is noticed even if no setter marked the
// shadow programs.
std::uint32_t Sprite3DBatchNodeProxy::depthProgramKey() const {
    return (useInstancing ? kDepthInstanced : 0u) |
           (Configuration::getInstance()->supportsDepthTexture() ? kDepthTexture : 0u) |
           (animatedProxy ? kDepthAnimated : 0u) | (settings_.alphaTest ? kDepthAlphaTest : 0u);
}

void Sprite3DBatchNodeProxy::buildDepthProgram() {
    // As with the main program, the old one goes only after the meshes hold clones of the new.
    struct ReleaseLater {
        GLProgramState* state;
        ~ReleaseLater() { releaseHeld(state); }
    } releaseOld{std::exchange(depthProgramState_, nullptr)};
    // Stored before compiling, so a failed build is not tried again on each draw while the inputs
    // stay the same. The defines below are read from the stored key and so always agree with it.
    depthProgramKey_ = depthProgramKey();
    std::string defines;
    if (depthProgramKey_ & kDepthInstanced) defines += "\n#define USE_DRAW_INSTANCE 1 \n";
    if (depthProgramKey_ & kDepthTexture) defines += "#define USE_DEPTH_TEXTURE 1 \n";
    if (depthProgramKey_ & kDepthAnimated) defines += "\n#define USE_ANIMATION 1 \n";
    if (depthProgramKey_ & kDepthAlphaTest) defines += "\n#define USE_ALPHA_TEST 1 \n";
    depthProgramState_ = heldProgramState(
        defines, batchPassVertexSource(animatedProxy, shaders::Shader3DShadowCast_vert(),
                                       shaders::Shader3DSkinShadowCast_vert()),
        shaders::Shader3DShadowCast_frag());
    if (!depthProgramState_) return;
    for (MeshProxy* mesh : meshProxies_) {
        mesh->enableShadowMeshCommand(true, depthProgramState_);
        // The clone may sit where the last one did; its vertex array would pass for this one's.
        if (MeshCommand* cast = mesh->getShadowMeshCommand()) cast->releaseVAO();
    }
}

// Asking also records the answer: after a buffer is replaced, the first call for a mesh and kind
// returns true and the next returns false. Call it only where a true result leads to the vertex
// array object being released.
bool Sprite3DBatchNodeProxy::buffersChangedFor(std::size_t mesh, CommandKind kind) {
    std::uint32_t& seen = buffersSeen_[kCommandKinds * mesh + kind];
    const bool changed = seen != bufferGeneration_;
    seen = bufferGeneration_;
    return changed;
}

// With instancing the matrix buffer must exist, since it is dereferenced unchecked; draw returns
// early without it. The palette goes only to skinned meshes of an animated batch, and only when it
// has rows.
void Sprite3DBatchNodeProxy::setBatchData(MeshCommand& command, int instanceCount, bool skinned) const {
    if (useInstancing) command.setInstancing(instanceMatrixBuffer_->getVBO(), instanceCount, true, true);
    if (boneOffsetBuffer_) command.setBoneOffsetBuffer(boneOffsetBuffer_->getVBO());
    if (animatedProxy && skinned && !paletteRows_.empty()) {
        command.setMatrixPaletteSize(getPaletteRowCount());
        command.setMatrixPalette(paletteRows_.data());
    }
}

// Does nothing for a mesh without a ground-shadow entry. The command belongs to that entry, not to
// commands_, so its vertex array object is tracked under its own kind.
void Sprite3DBatchNodeProxy::queueGroundShadow(MeshProxy& mesh, Texture2DProxy* diffuse, const dmath::Mat4& modelView,
                                               std::uint32_t flags, int instanceCount, bool skinned, bool releaseVAO) {
    MeshRenderEffects* effects = mesh.getEffectSettings();
    MeshEffectPass* entry = effects ? effects->findByFlag(MeshEffectPass::kGroundShadow) : nullptr;
    if (!entry) return;
    Pass* pass = entry->material->getTechnique()->getPassByIndex(0);
    MeshCommand& command = entry->command;
    if (releaseVAO) command.releaseVAO();
    setBatchData(command, instanceCount, skinned);
    command.init(globalZ, diffuse->getName(), pass->getGLProgramState(), pass->getStateBlock(), mesh.getDrawRange(),
                 modelView, flags);
    // White, so the batch's display colour does not tint the shadow.
    command.setDisplayColor({1, 1, 1, 1});
    // A new shadow colour or light reaches the entries with the scene's height: the batch keeps its own.
    pass->getGLProgramState()->setUniformVec3("u_heightAndOffset", groundShadowHeight(), float(settings_.shadowOffsetX),
                                              float(settings_.shadowOffsetZ));
    meshEffectServices().addCommandToStencilCmdsHolder(&command, MaterialParamData::kStencilGroundShadow);
}

// With instancing all meshes share the main state. Otherwise each mesh gets a clone on first use,
// bound to its own vertex layout and retained until the main program is rebuilt or the meshes are
// replaced. The result is null when there is no main program or cloning fails, and draw then skips
// the mesh in the main pass.
GLProgramState* Sprite3DBatchNodeProxy::programFor(std::size_t mesh) {
    if (useInstancing) return mainProgramState_;
    GLProgramState*& own = meshStates_[mesh];
    if (!own && mainProgramState_) {
        own = mainProgramState_->clone();
        if (own) {
            own->retain();
            meshProxies_[mesh]->bindVertexAttribs(own);
        }
    }
    return own;
}

// Brings marked programs up to date first, then walks the meshes and queues a command for each one
// that has what it needs. In a shadow-map pass the mesh's own cast command and state are used;
// otherwise the command comes from commands_.
void Sprite3DBatchNodeProxy::draw(const dmath::Mat4& modelView, std::uint32_t flags, int instanceCount,
                                  const dmath::Vec4& colour, bool lightSetChanged, bool lightDataChanged,
                                  std::uint32_t lightCounts) {
    // The matrix buffer can be absent, before the first upload for example, and setBatchData would
    // dereference it.
    if (useInstancing && !instanceMatrixBuffer_) return;
    // The light camera's pass draws each mesh's cast command into the shadow map.
    if (settings_.castShadowMap && renderCameraState().depthOnlyPass) flags |= MeshProxy::kFlagShadowMapPass;
    const bool shadowPass = (flags & MeshProxy::kFlagShadowMapPass) != 0;
    // Records carry the counts only when the lights were gathered; a rebuild for a changed
    // setting needs the last ones.
    if (lightSetChanged || lightDataChanged) lightCounts_ = lightCounts;
    // A failed build waits for the next change.
    if (settings_.castShadowMap && (shadowProgramsDirty_ || depthProgramKey() != depthProgramKey_)) {
        shadowProgramsDirty_ = false;
        buildDepthProgram();
    }
    if (settings_.castGroundShadow && shadowProgramsDirty_) {
        shadowProgramsDirty_ = false;
        releaseHeld(groundShadowProgramState_);
        buildGroundShadowProgram();
    }
    // Like a plain mesh's, the ground shadow draws while the render side is in the ground mode.
    const ShadowSettingsSource* shadowSettings = getShadowSettingsSource();
    const bool groundShadows = settings_.castGroundShadow && groundShadowProgramState_ && shadowSettings &&
                               shadowSettings->shadowType() == 2;
    for (std::size_t i = 0; i < meshProxies_.size(); ++i) {
        MeshProxy& mesh = *meshProxies_[i];
        // A mesh without its texture is left out; the others still draw.
        Texture2DProxy* diffuse = mesh.getTextureProxy(MeshProxy::kUsageDiffuse);
        if (!diffuse || !mesh.getMeshIndexDataProxy()) continue;
        const bool skinned = mesh.hasVertexAttrib(kAttribBlendIndex);
        const bool hasNormal = mesh.hasVertexAttrib(kAttribNormal);
        if (!mainProgramState_ || lightSetChanged || mainDirty_) buildMainProgram(mesh, lightCounts_, hasNormal);
        // Has to follow buildMainProgram, which drops the old clones and supplies the state that
        // new ones are copied from.
        GLProgramState* state = programFor(i);
        // The uniforms point at the mesh twin's light arrays, which a lights record may move.
        if (state && settings_.lightMask && hasNormal) mesh.applyLightUniforms(state, lightCounts_);
        MeshCommand* cast = shadowPass ? mesh.getShadowMeshCommand() : nullptr;
        if (shadowPass) {
            // A mesh without its cast pass ends the batch's cast for this draw.
            state = mesh.getShadowGLProgramState();
            if (!state || !cast) break;
        }
        if (!state) continue;
        MeshCommand& command = cast ? *cast : *commands_[i];
        // The vertex array object holds the program's locations and the buffers' names.
        const bool buffersChanged = buffersChangedFor(i, cast ? kCastCommand : kMainCommand);
        if (lightSetChanged || buffersChanged || command.getGLProgramState() != state) command.releaseVAO();
        if (groundShadows && !shadowPass)
            queueGroundShadow(mesh, diffuse, modelView, flags, instanceCount, skinned,
                              lightSetChanged || buffersChangedFor(i, kGroundShadowCommand));
        setBatchData(command, instanceCount, skinned);
        // The cast pass blends nothing: the packed depth of a colour map must stand as written.
        StateBlock* block = cast ? mesh.getShadowStateBlock() : mesh.getStateBlock();
        // The block belongs to the mesh, so these calls replace whatever it held and are repeated
        // for each draw.
        block->setDepthTest(true);
        block->setDepthWrite(true);
        block->setCullFace(true);
        const MeshDrawRange range = mesh.getDrawRange();
        // The main factors suit premultiplied alpha: a source alpha of 0.25 leaves 0.75 of the
        // destination and adds the source colour as it is.
        command.genMaterialID(diffuse->getName(), state, range.vertexBuffer, range.indexBuffer, GL_ONE,
                              cast ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);
        command.init(globalZ, diffuse->getName(), state, block, range, modelView, flags);
        command.setDisplayColor(colour);
        command.setDepth(drawOrderKey);
        // The command is passed by address, and releaseMeshProxies destroys the main commands, so
        // the meshes must not be replaced while a queue still holds them.
        RenderQueues::getInstance()->addCommand(&command);
    }
}

}  // namespace engine
