// The render side of a mesh's frame: program rebuilds of the holder chain, the render state of
// each holder, one queued command per holder, and the light arrays the programs read.
#include <algorithm>
#include <cstring>

#include "engine/2d/CameraRecords.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshEffectServices.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/3d/Pass.h"
#include "engine/3d/Sprite3DFrameData.h"
#include "engine/3d/VertexAttribBinding.h"
#include "engine/base/Log.h"
#include "engine/renderer/DirtyRefRT.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GlobalEffectParams.h"
#include "engine/renderer/MaterialProgramAssembly.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShadowTextureProxy.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/Texture2DProxy.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {

// Bits of a holder's typeFlags. Outline and ground shadow choose the program and the path through
// draw; a rebuild sets the two eye bits and each draw reads them to decide whether the program
// needs the camera position.
constexpr std::uint32_t kHolderOutline = 4;
constexpr std::uint32_t kHolderGroundShadow = 8;
constexpr std::uint32_t kHolderNeedsEyeWhenLit = 0x40;
constexpr std::uint32_t kHolderNeedsEye = 0x80;
constexpr std::uint32_t kHolderStencilOutline = 0x100;
constexpr std::uint32_t kOutlineKeyStep = 4000;
constexpr int kOrthographicCamera = 2;
// Belongs to the flags argument of draw, not to typeFlags.
constexpr std::uint32_t kDrawFlagCameraChanged = 4;

// A twin can outlive its mesh or never have one, hence the substitute name. The pointer is into
// the mesh's own string, so it must not be kept.
const char* meshName(const Mesh* mesh) { return mesh ? mesh->getName().c_str() : "unknown"; }

// Elements 12 to 14 are the translation of the column-major camera matrix, which is the camera's
// position in the world.
void setEyePosition(GLProgramState* state) {
    const dmath::Mat4& world = renderCameraState().world;
    state->setUniformVec3("u_eyeWorldPos", world.m[12], world.m[13], world.m[14]);
}

// The scene's fog; linear fog under an orthographic camera is given in its clip-space depth.
// Unless forced, a state already holding this camera's fog is left alone.
void setFogUniforms(GLProgramState* state, MeshHolder::FogSet& set, bool force) {
    const GlobalEffectParamsRT& params = globalEffectParamsRT();
    const FogParams& fog = params.fog;
    float start = fog.start, end = fog.end;
    // Distances become depths through the matrix's z terms. With m[10] = -0.02 and m[14] = -1, a
    // start of 10 becomes 0.2 - 1 = -0.8 and an end of 50 becomes 0. Other equations are logged
    // and keep their distances unconverted.
    if (renderCameraState().cameraType == kOrthographicCamera) {
        if (fog.equation != 0) {
            logError("Error:ORTHOGRAPHIC not support fog effect of fogEquation:%d", fog.equation);
        } else {
            const dmath::Mat4 m = Renderer::getInstance()->getProjectionMatrix() * renderCameraState().world;
            start = -start * m.m[10] + m.m[14];
            end = -end * m.m[10] + m.m[14];
        }
    }
    // Start and end are compared after conversion, since two orthographic cameras can give
    // different values for the same fog. Colour, equation and density are not compared, so a
    // change to them must come with a new fogVersion or with force.
    if (!force && set.state == state && set.version == params.fogVersion && set.start == start && set.end == end)
        return;
    set = {state, params.fogVersion, start, end};
    state->setUniformVec3("u_fogColor", fog.colour[0], fog.colour[1], fog.colour[2]);
    state->setUniformInt("u_fogEquation", fog.equation);
    state->setUniformFloat("u_fogStart", start);
    state->setUniformFloat("u_fogEnd", end);
    state->setUniformFloat("u_fogDensity", fog.density);
}

bool fogChangedThisFrame() {
    const DirtyRefRT* flag = globalEffectParamsRT().fogDirty;
    return flag && flag->isDirty();
}

}  // namespace

// Bits 24-25 of a key hold the band and the bits above them the prior draw order. In band 0 the
// key drops by 4000 and stops at 0 instead of wrapping: 5000 gives 1000, 3000 gives 0. Other bands
// move down by one: key 0x0E001234 (band 2) with order 3 gets the top byte 1 | 3 << 2 = 0x0D,
// giving 0x0D001234.
std::uint32_t transparentOutlineKey(std::uint32_t key, std::uint8_t priorDrawOrder) {
    const std::uint32_t band = (key >> 24) & 3;
    if (band == 0) return key > kOutlineKeyStep ? key - kOutlineKeyStep : 0;
    // The top byte has six bits for the order, so only orders up to 63 survive the mask.
    const std::uint32_t top = ((band - 1) | std::uint32_t(priorDrawOrder) << 2) & 0xFF;
    return (key & 0x00FFFFFF) | top << 24;  // bits 24-25 cleared before the new band goes in
}

// The pass must already carry its texture, because the source blend factor is derived from it; the
// rebuild therefore sets the texture first.
void applyHolderRenderState(const MaterialHolderRT& holder, Pass* pass, const dmath::Vec4& colour) {
    StateBlock* block = pass ? pass->getStateBlock() : nullptr;
    if (!block) return;
    const MaterialParamData& p = holder.params;
    block->setDepthTest(p.depthTest != 0, false);
    block->setDepthFunction(p.depthFunc, false);
    // A draw colour with alpha below 1 makes an otherwise opaque material translucent. Translucent
    // surfaces leave depth unwritten unless forced, so that they do not hide what is drawn behind
    // them later.
    const bool translucent = colour.w < 1.0f || p.transparent;
    block->setDepthWrite(!translucent || p.forceDepthWrite, false);
    block->setCullFace(p.cullFaceEnabled != 0, false);
    block->setCullFaceSide(p.cullFaceMode, false);
    // Here blending is always on, and the factors already in the block are left as they are.
    if (p.blendFuncOmitPremultipliedAlpha) {
        block->setBlend(true, false);
        return;
    }
    block->setBlend(p.force2DQueue || translucent, false);
    block->setBlendFunc({meshBlendSource(p, pass->getTexture()), p.blendDst}, false);
}

// Brings each holder's program, textures, uniforms and render state in line with its material. A
// pinned main holder stops the whole rebuild, further holders and effect programs included.
void MeshProxy::rebuildMaterialStates(const dmath::Vec4& colour) {
    const MeshVertexDataProxy* vertexData = indexData_ ? indexData_->getMeshVertexData() : nullptr;
    if (!vertexData || getMainHolder().material->pinned) return;
    MeshVertexLayout layout;
    layout.hasTexCoord = vertexData->hasVertexAttrib(kAttribTexCoord);
    // Skinning needs both weights and indices, and tangent space both tangent and binormal; half a
    // pair counts as none.
    layout.skinned = vertexData->hasVertexAttrib(kAttribBlendWeight) && vertexData->hasVertexAttrib(kAttribBlendIndex);
    layout.hasNormal = vertexData->hasVertexAttrib(kAttribNormal);
    layout.hasTangents = vertexData->hasVertexAttrib(kAttribTangent) && vertexData->hasVertexAttrib(kAttribBinormal);
    layout.hasSecondUV = vertexData->hasVertexAttrib(kAttribTexCoord1);
    MeshRenderEffects* settings = ensureEffectSettings();
    // New program states hold none of the fog values yet.
    settings->fogPending = true;
    const std::string name = meshName(mesh);

    // The index advances only at the end of the body: after an erase the next holder already sits
    // at position i.
    for (std::size_t i = 0; i < holders_.size();) {
        MeshHolder& h = *holders_[i];
        MaterialHolderRT* holder = h.material.get();
        const bool isMain = i == 0;
        const std::uint32_t kind = holder->typeFlags & (kHolderOutline | kHolderGroundShadow);
        // Further holders get a new program in every rebuild; the main one keeps its own unless
        // the twin is dirty or it has none.
        if (!isMain || dirty_ || !h.pass->getGLProgramState()) {
            GLProgramState* state = nullptr;
            bool drop = false;
            if (kind == kHolderOutline && !layout.hasNormal) {
                logError("ERROR:mesh:%s not exported with normal data for SetOutlineEffect!", name.c_str());
                drop = true;
            } else {
                if (kind == kHolderOutline || kind == kHolderGroundShadow)
                    state = createMaterialProgramState(kind == kHolderOutline ? kMaterialOutline : kMaterialGroundShadow,
                                                       layout.skinned, layout.hasTangents, layout.hasSecondUV, settings,
                                                       holder, false);
                // Also the fallback for an outline or ground shadow whose own program could not be
                // made.
                if (!state) state = createMeshProgramState(name, layout, shadowReceiver_ != nullptr, settings, holder);
                if (!state) {
                    logError("ERROR: Sprite3DMaterial::createProgramState/create3DProgramState failed!");
                    drop = true;
                }
            }
            // A further holder without a program is removed. The main holder has to stay, so it
            // gets a null state, which draw logs and skips.
            if (drop && !isMain) {
                holders_.erase(holders_.begin() + std::ptrdiff_t(i));
                continue;
            }
            h.pass->setGLProgramState(state);
        }
        // Read back from the pass so that a kept program is treated like a new one. The custom
        // code's uniforms are copied in each time, as a new state does not have them yet.
        GLProgramState* state = h.pass->getGLProgramState();
        if (state && holder->customCode && holder->customCode->getProgramState())
            holder->customCode->getProgramState()->copyUniformsTo(state);
        // Comes before the render state and the material id below, which both read the pass's
        // texture.
        refreshDiffuseTextureProxyForRenderpass(h.pass, holder);
        bindUsageTextures(h.pass);
        h.command.setStencilBufferFlag(holder->params.stencilFlag);
        if (kind == kHolderOutline) {
            if (auto* outline = dynamic_cast<MaterialHolderOutline*>(holder); outline && state) {
                // Colour bytes become fractions, so 128 gives about 0.502.
                state->setUniformVec4("u_outlineColor", outline->color[0] / 255.0f, outline->color[1] / 255.0f,
                                      outline->color[2] / 255.0f, outline->color[3] / 255.0f);
                state->setUniformFloat("u_outlineWidth", outline->width);
                // A starting value only; draw replaces it with the camera's near plane.
                if (outline->keepDisplayWidth) state->setUniformFloat("u_nearDist", 50.0f);
            }
            // An outline takes this fixed id instead of one derived from its texture and buffers,
            // and is kept out of batching.
            h.command.setMaterialID(0xFFFFFFFFu);
            h.command.setSkipBatching(true);
            applyHolderRenderState(*holder, h.pass, colour);
        } else if (kind == kHolderGroundShadow) {
            if (auto* ground = dynamic_cast<MaterialHolderGroundShadow*>(holder); ground && state)
                applyGroundShadowUniforms(*ground, state);
            applyHolderRenderState(*holder, h.pass, colour);
            updateMaterialId(h.pass, h.command);
        } else {
            applyHolderRenderState(*holder, h.pass, colour);
            // The main holder's refresh covers the bloom command too.
            if (isMain) refreshMaterialIds();
            else updateMaterialId(h.pass, h.command);
            // These bits are only added here; a later rebuild without the effect does not take
            // them away.
            if (settings->specular || settings->pbrUsed) holder->typeFlags |= kHolderNeedsEyeWhenLit;
            if (holder->params.hasEnvMap) holder->typeFlags |= kHolderNeedsEye;
        }
        ++i;
    }
    // Runs after the loop, when the main pass already has its program, textures and render state.
    rebuildEffectPrograms(colour);
}

// Palette and effect time come first, then a rebuild if one is due, then the commands in holder
// order, main first. A shadow-map visit handles the main holder alone, with the cast pass and cast
// command, and leaves rebuilding and the clearing of change marks to an ordinary visit.
void MeshProxy::draw(float globalZ, const dmath::Mat4& transform, std::uint32_t flags, bool lit, bool lightsChanged,
                     const dmath::Vec4& colour, std::uint32_t drawOrderKey, float frameTime, bool renderingToTexture) {
    if (!indexData_) return;
    // The shadow-map visit draws only the cast command.
    const bool shadowPass = (flags & kFlagShadowMapPass) != 0;
    if (shadowPass && !castCommand_) return;
    MeshHolder& main = getMainHolder();
    if (sharedPalette_) {
        // Both commands are given the shared frame's rows again on every draw, replacing a palette
        // set through setMatrixPalette.
        for (MeshCommand* command : {&main.command, castCommand_.get()}) {
            if (!command) continue;
            command->setMatrixPaletteSize(sharedPalette_->getRowCount());
            command->setMatrixPalette(sharedPalette_->getRows());
        }
    }
    ZqEffect* zq = effectSettings_ ? effectSettings_->zq.get() : nullptr;
    // A caster's shadow-map draw comes first in the frame and is the one handed the frame time.
    if (zq) zq->advanceTime(frameTime);
    const bool hideOutlines = effectSettings_ && (effectSettings_->noOutline ||
                                                  (zq && zq->overlayAlphaCulling && zq->overlayAlphaCullingValue > 0.01f));
    dmath::Vec4 display = colour;
    bool rebuilt = false;
    // Programs built for the last lights given would draw an unlit mesh with no light at all.
    if (!lit && effectSettings_ && effectSettings_->lightMask) {
        effectSettings_->lightMask = 0;
        dirty_ = true;
    }
    // lightsChanged exists only for this call, so it is folded into dirty_. A shadow-map visit
    // leaves the marks set, and the next ordinary visit still rebuilds.
    if (dirty_ || lightsChanged || materialApplied_) {
        if (lightsChanged) dirty_ = true;
        rebuilt = true;
        if (!shadowPass) {
            rebuildMaterialStates(display);
            dirty_ = materialApplied_ = false;
        }
    }
    // Fetched after the rebuild, which may have changed the effect's pass or program.
    Pass* effectPass = effectSettings_ && effectSettings_->dynamicEffectOn() ? zq->pass : nullptr;
    const bool normals = hasVertexAttrib(kAttribNormal);
    const std::uint32_t lightCounts = effectSettings_ ? effectSettings_->lightMask : 0;
    const RenderCameraState& camera = renderCameraState();
    const MeshDrawRange range = getDrawRange();
    std::uint32_t key = drawOrderKey;
    const MeshCommand* first = nullptr;
    RenderQueues* queues = RenderQueues::getInstance();
    MeshEffectServices& services = meshEffectServices();
    // New fog, or new program states, set it; the program state holds one camera's fog, so a
    // pass of another camera (the camera-changed draw flag) gives it that camera's.
    const bool fogForced = fogChangedThisFrame() || (effectSettings_ && effectSettings_->fogPending);
    const bool fogOn = fogForced || (flags & kDrawFlagCameraChanged);
    // When rendering to a texture each holder gets a fresh command, so that its own one, which may
    // be queued for another view in the same frame, is not overwritten.
    const bool temporary = renderingToTexture && !shadowPass;
    const bool groundShadowsAllowed = getShadowSettingsSource() && getShadowSettingsSource()->shadowType() == 2;

    for (std::size_t i = 0; i < holders_.size(); ++i) {
        const bool isMain = i == 0;
        if (shadowPass && !isMain) break;
        MeshHolder& h = *holders_[i];
        const MaterialParamData& p = h.material->params;
        const std::uint32_t kind = h.material->typeFlags & (kHolderOutline | kHolderGroundShadow);
        if (kind == kHolderOutline && hideOutlines) continue;
        const bool transparent = p.transparent || display.w < 1.0f;
        // The cast pass serves the shadow map, the dynamic effect's pass stands in for the main
        // holder only, and other holders use their own.
        Pass* pass = shadowPass ? castPass_ : (isMain && effectPass ? effectPass : h.pass);
        GLProgramState* state = pass->getGLProgramState();
        if (!state) {
            if (mesh) logError("procProgramState should not be nullptr in mesh:%s", mesh->getName().c_str());
            continue;
        }
        MeshCommand* command = shadowPass ? castCommand_.get() : &h.command;
        if (temporary) {
            command = new MeshCommand();
            // A new command lacks what the rebuild stored on the holder's command, so these three
            // values are carried over.
            command->setStencilBufferFlag(h.command.getStencilBufferFlag());
            command->setMaterialID(h.command.getMaterialID());
            command->setSkipBatching(h.command.isSkipBatching());
        }
        command->init(globalZ, pass, range, transform, flags);
        command->setTransparent(transparent);
        StateBlock* block = pass->getStateBlock();
        // Kept destination alpha only holds while blending is on.
        if (!p.blendFuncOmitPremultipliedAlpha)
            block->setBlend(p.force2DQueue || transparent || GL::isKeepDestinationAlpha(), false);
        bool depthWrite = true;
        if (transparent) {
            // The low 26 bits stay and the prior order goes above them: key 0x01000010 with order
            // 2 becomes 0x09000010. The variable outlives the loop pass, so later holders start
            // from the changed key.
            key = (key & 0x3FFFFFF) | std::uint32_t(p.priorDrawOrder) << 26;
            // A transparent caster still writes depth in the shadow-map pass, since depth is what
            // that pass is for.
            depthWrite = shadowPass || p.forceDepthWrite != 0;
            // Depth-writing transparent draws must keep their queue order among equal depths.
            if (depthWrite) RenderQueues::setStableSortTransparent(true);
        }
        command->setWireframe(drawLine_);
        command->setDisplayColor(display);
        // setMatrixPalette fills only the main and cast commands, so further holders borrow the
        // rows of the first command drawn.
        if (first && first->getMatrixPalette()) command->setMatrixPalette(first->getMatrixPalette());
        // Where the command goes instead of the queue: a stencil holder's reference, or a stencil write.
        int holderReference = -1, writeReference = -1;
        if (kind == kHolderOutline) {
            // Unlike other transparent draws, a transparent outline writes depth even if its
            // material does not force it.
            if (transparent) {
                depthWrite = true;
                RenderQueues::setStableSortTransparent(true);
            }
            // These uniforms stay in the program state, so they are set again only when one of the
            // low three draw flags is up or a rebuild was due.
            if ((flags & 0x7) || rebuilt) {
                state->setUniformInt("u_isOrthoCam", camera.cameraType == kOrthographicCamera ? 1 : 0);
                const auto* outline = dynamic_cast<const MaterialHolderOutline*>(h.material.get());
                if (outline && outline->keepDisplayWidth) {
                    setEyePosition(state);
                    state->setUniformFloat("u_nearDist", camera.nearPlane);
                }
            }
            const auto* outline = dynamic_cast<const MaterialHolderOutline*>(h.material.get());
            // An outline of type 1 is handed to the stencil holder and gets no sort key. Others
            // are sorted with their mesh, or below it when transparent.
            if (outline && outline->outlineType == 1) holderReference = MaterialParamData::kStencilOutlineMask;
            else command->setDepth(transparent ? transparentOutlineKey(key, p.priorDrawOrder) : key);
        } else {
            command->setDepth(key);
            bool holderLit = lit;
            // An allowed ground shadow is drawn in white and unlit, so the mesh's tint and lights
            // do not alter the shadow colour. With another shadow type it goes through the queue
            // like an ordinary holder.
            if (kind == kHolderGroundShadow && groundShadowsAllowed) {
                command->setDisplayColor({1, 1, 1, 1});
                holderReference = MaterialParamData::kStencilGroundShadow;
                holderLit = false;
            } else if (kind != kHolderGroundShadow && p.stencilFlag) {
                writeReference = p.stencilFlag;
            }
            if (effectSettings_ && !shadowPass) {
                // Needed only after a rebuild or new lights, because the uniforms are bound to the
                // light arrays by pointer and the program state keeps that binding.
                if (holderLit && rebuilt && lightCounts && normals) applyLightUniforms(state, lightCounts);
                if (!h.material->pinned) {
                    const bool alwaysEye = h.material->typeFlags & kHolderNeedsEye;
                    // A lit holder needs the eye position for either bit, the second one only with
                    // normals and lights present. An unlit holder needs it only for
                    // kHolderNeedsEye, and only with normals.
                    const bool litEye = normals && lightCounts && (h.material->typeFlags & kHolderNeedsEyeWhenLit);
                    // Without normals no light can be computed per vertex, so ambient light tints
                    // the display colour instead: 0.8 under an ambient of 0.5 gives 0.4. Alpha is
                    // left alone.
                    if (holderLit && !normals && lightData_)
                        command->setDisplayColor({display.x * lightData_->ambient.x, display.y * lightData_->ambient.y,
                                                  display.z * lightData_->ambient.z, display.w});
                    if (holderLit ? (alwaysEye || litEye) : (alwaysEye && normals)) setEyePosition(state);
                    if (isMain) setDynamicEffectUniforms(state);
                    setShadowUniforms(state, false, (flags & 0x3) != 0);
                    if (fogOn && p.fog) setFogUniforms(state, h.fogSet, fogForced);
                }
            }
        }
        // Set once the branches above have settled the value; it replaces what the rebuild put in
        // the block.
        block->setDepthWrite(depthWrite, false);
        if (!first) first = command;
        // Called before the main command itself is handed on below.
        if (isMain && !shadowPass && !h.material->pinned) queueBloomHooks(*command, globalZ, transform, flags);
        // Each command takes one of three ways: held back under a stencil reference, drawn with a
        // stencil write, or put in the normal queue.
        if (holderReference >= 0) services.addCommandToStencilCmdsHolder(command, std::uint8_t(holderReference));
        else if (writeReference >= 0)
            services.addStencilWriteCommand(command, std::uint8_t(writeReference),
                                            (h.material->typeFlags & kHolderStencilOutline) ? 1 : 0);
        else queues->addCommand(command);
        if (temporary) queues->addTempCommand(command, nullptr);
    }
    // Leaves pending fog and the receiver's change marks in place, so the ordinary visit can still
    // upload them.
    if (shadowPass) return;
    // Cleared only after the loop, so that every holder has seen the mark.
    if (fogOn && effectSettings_) effectSettings_->fogPending = false;
    if (shadowReceiver_) shadowReceiver_->colourChanged = shadowReceiver_->focusChanged = shadowReceiver_->matrixChanged = false;
}

// Each row is four floats, so values must hold rows * 4 of them.
void MeshProxy::setMatrixPalette(int rows, const float* values) {
    MeshCommand& command = getMainHolder().command;
    command.setMatrixPaletteSize(rows);
    command.copyMatrixPalette(reinterpret_cast<const dmath::Vec4*>(values));
    if (castCommand_) {
        castCommand_->setMatrixPaletteSize(rows);
        // The cast command points at the main command's copy, so it is set after the copying and
        // must be set again whenever that copy is replaced.
        castCommand_->setMatrixPalette(command.getMatrixPalette());
    }
}

// The arrays follow one another without gaps, directional, point, then spot, and kinds with a
// count of 0 take no room. Counts of 0x0101 mean one directional and one point light: 6 floats for
// the first and 3 + 3 + 1 = 7 for the second, 13 in all.
void MeshProxy::setLights(std::uint32_t packedCounts, const float* ambient, const float* arrays) {
    if (packedCounts == 0) {
        // No light reaches the mesh now (all gone, or over their limits): the programs built
        // next hold no light code, and nothing tints a mesh without normals.
        if (effectSettings_) effectSettings_->lightMask = 0;
        if (lightData_) lightData_->ambient = {1, 1, 1};
        return;
    }
    ensureEffectSettings()->lightMask = packedCounts;
    if (!lightData_) lightData_ = std::make_unique<MeshLightData>();
    const LightCounts n = LightCounts::unpack(packedCounts);
    MeshLightData& data = *lightData_;
    // Must come before the copies, which write straight into the vectors' storage and do not grow
    // them.
    data.resize(n.directional, n.point, n.spot);
    // Captures the read pointer by reference, so each copy moves it on. The order of the calls
    // below is therefore the layout of the record and cannot be changed alone.
    auto copyVec3 = [&arrays](std::vector<Vec3>& out, unsigned count) {
        copyBytes(out.data(), arrays, count * sizeof(Vec3));
        arrays += count * 3;
    };
    auto copyFloat = [&arrays](std::vector<float>& out, unsigned count) {
        copyBytes(out.data(), arrays, count * sizeof(float));
        arrays += count;
    };
    if (n.directional) copyVec3(data.dirColor, n.directional), copyVec3(data.dirDirection, n.directional);
    if (n.point) {
        copyVec3(data.pointColor, n.point), copyVec3(data.pointPosition, n.point);
        copyFloat(data.pointRangeInverse, n.point);
    }
    if (n.spot) {
        copyVec3(data.spotColor, n.spot), copyVec3(data.spotPosition, n.spot), copyVec3(data.spotDirection, n.spot);
        copyFloat(data.spotInnerCos, n.spot), copyFloat(data.spotOuterCos, n.spot);
        copyFloat(data.spotRangeInverse, n.spot);
    }
    // With no ambient light in the counts, the white set by resize stays.
    if (n.ambient) data.ambient = {ambient[0], ambient[1], ambient[2]};
}

// The counts must not exceed those last given to setLights, because they decide how much is read
// from the arrays. After setLights has refilled the arrays, a state bound earlier sees the new
// values through the same pointers.
void MeshProxy::applyLightUniforms(GLProgramState* state, std::uint32_t packedCounts) {
    if (!state || !lightData_) return;
    const LightCounts n = LightCounts::unpack(packedCounts);
    const MeshLightData& d = *lightData_;
    auto vec3v = [state](const char* name, const std::vector<Vec3>& values, unsigned count) {
        // Hands the vector over as a run of floats, which relies on Vec3 being exactly three of
        // them.
        state->setUniformVec3v(name, int(count), &values.data()->x);
    };
    auto floatv = [state](const char* name, const std::vector<float>& values, unsigned count) {
        state->setUniformFloatv(name, int(count), values.data());
    };
    if (n.directional) {
        vec3v("u_DirLightSourceColor", d.dirColor, n.directional);
        vec3v("u_DirLightSourceDirection", d.dirDirection, n.directional);
    }
    if (n.point) {
        vec3v("u_PointLightSourceColor", d.pointColor, n.point);
        vec3v("u_PointLightSourcePosition", d.pointPosition, n.point);
        floatv("u_PointLightSourceRangeInverse", d.pointRangeInverse, n.point);
    }
    if (n.spot) {
        vec3v("u_SpotLightSourceColor", d.spotColor, n.spot);
        vec3v("u_SpotLightSourcePosition", d.spotPosition, n.spot);
        vec3v("u_SpotLightSourceDirection", d.spotDirection, n.spot);
        floatv("u_SpotLightSourceInnerAngleCos", d.spotInnerCos, n.spot);
        floatv("u_SpotLightSourceOuterAngleCos", d.spotOuterCos, n.spot);
        floatv("u_SpotLightSourceRangeInverse", d.spotRangeInverse, n.spot);
    }
    // Ambient light alone, packed as 0x01000000, sets no uniform here; beside other lights its
    // absence counts as white.
    if (n.directional || n.point || n.spot) {
        const Vec3 ambient = n.ambient ? d.ambient : Vec3{1, 1, 1};
        state->setUniformVec3("u_AmbientLightSourceColor", ambient.x, ambient.y, ambient.z);
    }
}

// With normals the ambient colour reaches the program as a uniform, without them it is multiplied
// into colour. That happens on each call whatever update says, so the caller must pass a fresh
// colour and not the previous result.
void MeshProxy::applyLights(GLProgramState* state, bool update, std::uint32_t packedCounts, dmath::Vec4& colour,
                            bool hasNormals) {
    if (update && packedCounts && hasNormals) applyLightUniforms(state, packedCounts);
    if (!hasNormals && lightData_)
        colour = {colour.x * lightData_->ambient.x, colour.y * lightData_->ambient.y, colour.z * lightData_->ambient.z,
                  colour.w};
}

}  // namespace engine
