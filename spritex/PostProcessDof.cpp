// Depth of field: a horizontal and a vertical half-size pass, composited over the picture by the
// alpha the blur computes.
#include <cstring>

#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GlobalEffectParams.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2DProxy.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcess.h"
#include "spritex/PostProcessManager.h"
#include "spritex/PostProcessShaders.h"

namespace engine {

namespace {

// The blur radius is squared and divided by the kernel's own factor.
float radiusDivisor(int quality) { return quality == 1 ? 10.0f : quality == 2 ? 20.0f : 4.0f; }

// The last draw may have left another unit (the depth texture's) active.
void setFiltering(Texture2DProxy* texture, GLint filter) {
    if (!texture) return;
    GL::bindTexture2DForUpdate(texture->getName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The blur writes every pixel of its half-size target as it is: no blending, and the target
// needs no clear first.
void drawBlurPass(RenderTargetView* source, GLProgramState* state, float dx, float dy) {
    state->setUniformVec2("u_dofDir", dx, dy);
    source->texture->setQuadProgramState(state);
    post_process::setQuadState(false, false, false);
    GL::blendFunc(GL_ONE, GL_ZERO);
    source->texture->drawQuad();
}

}  // namespace

DofEffect::~DofEffect() {
    if (copyState) copyState->release();
}

const std::vector<float>& DofEffect::weights(int quality) {
    static const std::vector<float> low = {0.153388f, 0.221461f, 0.250301f, 0.221461f, 0.153388f};
    static const std::vector<float> medium = {0.055037f, 0.072806f, 0.090506f, 0.105726f, 0.116061f, 0.119726f,
                                              0.116061f, 0.105726f, 0.090506f, 0.072806f, 0.055037f};
    static const std::vector<float> high = {0.028174f, 0.032676f, 0.037311f, 0.041944f, 0.046421f, 0.050582f,
                                            0.054261f, 0.057307f, 0.059587f, 0.060998f, 0.061476f, 0.060998f,
                                            0.059587f, 0.057307f, 0.054261f, 0.050582f, 0.046421f, 0.041944f,
                                            0.037311f, 0.032676f, 0.028174f};
    return quality == 1 ? medium : quality == 2 ? high : low;
}

std::string DofEffect::defines(int quality, bool farBlur, bool nearBlur) {
    std::string text = quality == 1 ? "DOF_QUALITY_MEDIUM;" : quality == 2 ? "DOF_QUALITY_HIGH;" : "DOF_QUALITY_LOW;";
    if (farBlur) text += "DOF_FAR_BLUR;";
    if (nearBlur) text += "DOF_NEAR_BLUR;";
    return text;
}

bool DofEffect::init(std::uint16_t mask, bool far, bool near, int wantedQuality) {
    const auto q = static_cast<std::uint8_t>(wantedQuality);
    if (!programState || q != quality || far != farBlur || near != nearBlur) {
        quality = q, farBlur = far, nearBlur = near;
        setProgramState(post_process::createEffectState(post_process_shaders::kDofFragment,
                                                        defines(quality, farBlur, nearBlur)));
        if (programState) {
            const std::vector<float>& w = weights(quality);
            programState->setUniformFloatv("u_weights", static_cast<int>(w.size()), w.data());
        }
    }
    if (!copyState && (copyState = post_process::createCopyState())) copyState->retain();
    if (!programState || !copyState) {
        logError("ERROR: DOF Effect init error!");
        return false;
    }
    if (!prepareTargets()) return false;
    cameraMask = mask;
    paramsDirty = true;
    return true;
}

bool DofEffect::prepareTargets() {
    if (takeDepthView()) return true;
    logError("ERROR: DOF Effect RTV with Depth Texture got failed!");
    return false;
}

bool DofEffect::checkNeedRender(bool* needsDepth) {
    if ((farBlur || nearBlur) && (post_process::currentCameraFlag() & cameraMask)) {
        renderThisFrame = true;
        PostProcessManager* manager = PostProcessManager::getInstance();
        manager->needSceneTarget = true;
        manager->needDepthTexture = true;
        if (needsDepth) *needsDepth = true;
        return true;
    }
    renderThisFrame = false;
    return hasNext;
}

void DofEffect::setProjectionUniforms(const dmath::Mat4& projection) {
    post_process::setDepthToZ(programState, projection, post_process::orthographicCamera());
}

void DofEffect::render() {
    const GlobalEffectParamsRT& params = globalEffectParamsRT();
    if (params.dofVersion != pushedVersion_) paramsDirty = true;
    const dmath::Mat4 projection = post_process::cameraProjection();
    if (paramsDirty && (post_process::currentCameraFlag() & cameraMask) && programState && depthRtv) {
        const DofParams& dof = params.dof;
        const float k = radiusDivisor(quality);
        programState->setUniformFloat("u_dofFarBegin", dof.farBegin);
        programState->setUniformFloat("u_dofFarEnd", dof.farBegin + dof.farRange);
        programState->setUniformFloat("u_dofFarRadius", dof.farRadius * dof.farRadius / k);
        programState->setUniformFloat("u_dofNearBegin", dof.nearBegin);
        programState->setUniformFloat("u_dofNearEnd", dof.nearBegin - dof.nearRange);
        programState->setUniformFloat("u_dofNearRadius", dof.nearRadius * dof.nearRadius / k);
        setProjectionUniforms(projection);
        lastProjection = projection;
        pushedVersion_ = params.dofVersion;
        paramsDirty = false;
    }
    if (!renderThisFrame || !programState || !depthRtv) return;
    if (std::memcmp(projection.m.data(), lastProjection.m.data(), sizeof(float) * 16) != 0) {
        setProjectionUniforms(projection);
        lastProjection = projection;
    }
    PostProcessManager* manager = PostProcessManager::getInstance();
    RenderTargetView* source = manager->currentRtv;
    if (!source) return;
    source->texture->end();
    RenderTargetView* h = manager->getScaledColorRtv(2);
    RenderTargetView* v = h ? manager->getScaledColorRtv(2) : nullptr;
    if (!h || !v) {
        logError(h ? "ERROR:DofEffect can not get dsRtvV" : "ERROR:DofEffect can not get dsRtvH");
        if (h) h->recycle();
        source->texture->begin();
    } else {
        h->texture->setUseOwnViewport(true);
        v->texture->setUseOwnViewport(true);
        h->texture->begin();
        Texture2DProxy* sourceTexture = source->texture->getTexture();
        setFiltering(sourceTexture, GL_NEAREST);
        drawBlurPass(source, programState, 1, 0);
        setFiltering(sourceTexture, GL_LINEAR);
        h->texture->end();
        v->texture->begin();
        setFiltering(h->texture->getTexture(), GL_LINEAR);
        drawBlurPass(h, programState, 0, 1);
        v->texture->end();
        h->recycle();
        // The blurred picture covers the sharp one by its alpha.
        source->texture->begin();
        v->texture->setQuadProgramState(copyState);
        post_process::setQuadState(true, false, false);
        GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        v->texture->drawQuad();
        GL::blendFunc(GL_ONE, GL_ZERO);
        v->recycle();
    }
    if (hasNext) return;
    source->texture->end();
    source->texture->setQuadProgramState(copyState);
    post_process::setQuadState(false, false, false);
    source->texture->drawQuad();
    setGLBlend(true);
    source->recycle();
    manager->currentRtv = nullptr;
}

}  // namespace engine
