// Applying the mod extension to a 3D sprite: the mod itself, the timed effects, and the second
// UV layers as custom shader code with their own uniform state.
#include "effects/Effect3D.h"
#include "engine/3d/Mesh.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "modfiles/ModApply.h"
#include "modfiles/ModCache.h"
#include "modfiles/ModEx.h"
#include "modfiles/ModReader.h"
#include "modfiles/PeeTextures.h"
#include "modfiles/UniformState.h"
#include "sprite3d/AttachNode.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

// One set of GLSL pieces for the extra UV layer. The key names the set in the shader code cache,
// where addLayers stores it and then looks it up again, so each row needs a key of its own.
struct LayerCode {
    const char* key;
    const char* vertCode;
    const char* fragDeclarations;
    const char* fragCode;
};

// Shared by all rows of kLayerCodes, so the first row declares the varying without using it. The
// rows that read it in the fragment code declare it there again, and the two declarations must
// keep the same type.
constexpr const char* kLayerVertDeclarations =
    "uniform MEDIUMP vec2 u_uvAniBias2;\n"
    "uniform MEDIUMP vec2 u_uvRepeat2;\n"
    "varying MEDIUMP vec2 v_uvAniTexCoord2;\n";

// Without textures the layer only shifts the coordinates; with a mask it also masks the colour;
// with both it blends the animated colour in where the mask is.
constexpr LayerCode kLayerCodes[] = {
    {"ModExtraUV0", "TextureCoordOut = TextureCoordOut*u_uvRepeat2 + u_uvAniBias2;\n", "", ""},
    {"ModExtraUV1",
     "v_uvAniTexCoord2 = TextureCoordOut;\nTextureCoordOut = TextureCoordOut*u_uvRepeat2 + u_uvAniBias2;\n",
     "varying MEDIUMP vec2 v_uvAniTexCoord2;\nuniform sampler2D u_uvAniMaskTex2;\n",
     "vec4 maskColor2 = texture2D(u_uvAniMaskTex2, v_uvAniTexCoord2);\noutColor = outColor * maskColor2;\n"},
    {"ModExtraUV2", "v_uvAniTexCoord2 = TextureCoordOut*u_uvRepeat2 + u_uvAniBias2;\n",
     "varying MEDIUMP vec2 v_uvAniTexCoord2;\n"
     "uniform sampler2D u_uvAniMaskTex2;\n"
     "uniform sampler2D u_uvAniColorTex2;\n"
     "uniform MEDIUMP vec2 u_uvAniBias2;\n"
     "uniform int u_uvAniSpace2;\n"
     "uniform float u_uvAniBlend2;\n",
     "vec2 uvAniCoord2 = v_uvAniTexCoord2;\n"
     "if (u_uvAniSpace2 != 0) uvAniCoord2 = gl_FragCoord.xy / vec2(512.0, 512.0) + vec2(u_uvAniBias2.x, -u_uvAniBias2.y);\n"
     "vec4 uvAniColor2 = texture2D(u_uvAniColorTex2, uvAniCoord2);\n"
     "float uvAniMask2 = texture2D(u_uvAniMaskTex2, TextureCoordOut).r;\n"
     "float uvAniKeep2 = 1.0 - u_uvAniBlend2 * uvAniMask2;\n"
     "#ifdef USE_PREMULTIPLIED_ALPHA\n"
     "uvAniColor2.rgb *= outColor.a;\n"
     "#endif\n"
     "outColor.rgb = outColor.rgb * uvAniKeep2 + uvAniColor2.rgb * uvAniColor2.a * uvAniMask2;\n"},
};

// Repeating when its sizes are powers of two; otherwise reported and clamped.
Texture2D* layerTexture(const std::string& path, const char* line) {
    Texture2D* texture = loadStraightAlphaTexture(path);
    if (!texture) return nullptr;
    // OpenGL ES 2 repeats only power-of-two textures. A coordinate that runs past 1 therefore
    // tiles on a 256x256 texture but sticks to the edge pixels on a 300x200 one.
    if (isPowerOfTwoSize(*texture)) {
        setRepeatingLinear(*texture);
    } else {
        logError(line, path.c_str(), texture->getPixelsWide(), texture->getPixelsHigh());
        texture->setTexParameters(TexParams{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    }
    return texture;
}

}  // namespace

// The weak reference is taken before the readiness test, so a call that returns early still leaves
// the sprite remembered. While sprite_ is set, a call with another target adds effects and layers
// to that target but does not replace the remembered one.
void ZQModEx::apply(Sprite3D* target) {
    if (!sprite_ && target) {
        sprite_ = target->getWeakRef();
        sprite_->retain();
    }
    if (!isReady()) return;
    // Set even when there is no target; appliedToSprite_ tells the two cases apart.
    applied_ = true;
    if (!target) return;
    appliedToSprite_ = true;
    CModReader* mod = ModManager::getInstance()->LoadModWithPkgPath(modPath_);
    if (mod) applyModInternal(*target, *mod, modPath_);
    // Without a mod the version counts as 0, so addEffects sets no global z order, while the
    // effects and layers already parsed are still added.
    const int version = mod ? mod->version : 0;
    addEffects(*target, rootEffects_, version);
    addEffects(*target, boneEffects_, version);
    addLayers(*target);
    target->setMeshesModExtraUVEnabled(true);
    // The effects above were only just created, so a pause set before this call has not reached
    // them and is repeated here for the scheduler entry, the timed effects and the sprite.
    if (paused_) {
        if (scheduler_) scheduler_->pauseTarget(this);
        for (ZQModExTimedEffect& timed : timedEffects_) timed.effect->setPause(true, true);
        pauseSprite(true);
    }
}

// Serves both lists: a record without a bone name hangs on the sprite itself, one with a name on
// that bone's attach node. A record whose node or effect cannot be had is skipped and the rest
// still go on.
void ZQModEx::addEffects(Sprite3D& target, const std::vector<ZQModExEffect>& records, int modVersion) {
    for (const ZQModExEffect& record : records) {
        Node* parent = &target;
        if (!record.boneName.empty()) {
            AttachNode* node = target.getAttachNode(record.boneName);
            if (!node) continue;
            parent = node;
        }
        Eff3D::Effect3D* effect =
            addModEffect(target, *parent, record.effectFile, record.scale, record.rotation, record.position);
        if (!effect) continue;
        if (record.startTime > 0) effect->setEnabled(false, false);
        // Start 1.5 begins disabled and goes into the timed list; start 0 begins enabled and goes
        // in too. A negative start with an end of zero or more, such as -1 and 4, stays out of the
        // list, so the pause loop in apply does not touch that effect.
        if (record.startTime >= 0 || record.endTime < 0) {
            // The list stores a plain pointer, so it takes its own reference, which has to be
            // released when the entry goes.
            effect->retain();
            timedEffects_.push_back({effect, record.startTime, record.endTime});
        }
        // Without the key the effect keeps the node's own order.
        if (modVersion > 7 && record.hasGlobalZ) effect->setGlobalZOrder(record.globalZ);
    }
}

// Gives each layer its own uniform state, shared by all the meshes that match the mode's name, and
// records it in activeLayers_ together with a copy of the layer's settings.
void ZQModEx::addLayers(Sprite3D& target) {
    for (const ZQModExUVMode& mode : uvModes_) {
        for (const ZQModExUVLayer& layer : mode.layers) {
            const bool colour = !layer.colourTexture.empty(), mask = !layer.maskTexture.empty();
            // The row follows from the number of textures: none gives 0, a mask alone 1, colour
            // and mask 2.
            const LayerCode& code = kLayerCodes[int(colour) + int(mask)];
            Texture2D* colourTexture = nullptr;
            Texture2D* maskTexture = nullptr;
            if (colour && mask)
                colourTexture = layerTexture(
                    layer.colourTexture, "ERROR_RES: ZQModEx::apply--uvAniColorTex: %s is not POT texture! width:%d, height:%d");
            if (mask)
                maskTexture = layerTexture(
                    layer.maskTexture, "ERROR_RES: ZQModEx::apply--uvAniMaskTex: %s is not POT texture! width:%d, height:%d");
            ShaderState* state = newUniformState();
            // Ends the whole pass, not just this layer; layers added before it stay active.
            if (!state) return;
            ShaderCodeContainer::addShaderCodesToCache(code.key, kLayerVertDeclarations, code.vertCode,
                                                       code.fragDeclarations, code.fragCode, state);
            ZQModExActiveLayer& active = activeLayers_.emplace_back();
            active.state = state;
            state->retain();
            active.layer = layer;
            active.meshName = mode.meshName;
            ShaderCodeContainer* container = ShaderCodeContainer::getShaderCodeFromCache(code.key);
            if (!container) logError("ERROR: do not exist shaderCode cache key:%s", code.key);
            const std::vector<Mesh*> meshes = meshesOf(&target, mode.meshName);
            for (Mesh* mesh : meshes)
                if (container) mesh->setCustomShaderCode(container);
            // The program state is touched on the render thread, so the uniforms are set in a
            // posted task. The layer is captured by value because the task may run after uvModes_
            // has changed, and the textures go in as their proxies.
            ThreadTaskManager::getInstance()->postRenderTask(
                [state, layer, colourTwin = colourTexture ? colourTexture->getProxy() : nullptr,
                 maskTwin = maskTexture ? maskTexture->getProxy() : nullptr] {
                    GLProgramState* program = state->getProgramState();
                    if (!program) return;
                    program->setUniformVec2("u_uvAniBias2", layer.offset.x, layer.offset.y);
                    if (maskTwin) program->setUniformTexture("u_uvAniMaskTex2", maskTwin);
                    if (colourTwin) {
                        // A non-zero uvSpace makes the shader take the coordinate from the screen:
                        // a fragment at x = 256 samples at 256 / 512 = 0.5 plus the bias, whatever
                        // the mesh's own UVs and repeat are.
                        program->setUniformTexture("u_uvAniColorTex2", colourTwin);
                        program->setUniformInt("u_uvAniSpace2", layer.uvSpace);
                    }
                    // With blendOff 0 and a mask value of 0.25 the base colour keeps 1 - 0.25 =
                    // 0.75 and the layer is mixed in at 0.25. Any other blendOff keeps the base at
                    // 1.0, so the layer is purely added.
                    program->setUniformFloat("u_uvAniBlend2", layer.blendOff == 0 ? 1.0f : 0.0f);
                    program->setUniformVec2("u_uvRepeat2", layer.repeat.x, layer.repeat.y);
                });
            for (Mesh* mesh : meshes) mesh->transferShaderStateUniforms(state);
        }
    }
}

}  // namespace engine
