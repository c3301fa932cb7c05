// Depth of field: a horizontal and a vertical half-size pass, composited over the picture by the
// alpha the blur computes. The medium and high kernels' taps read their shares from a texture
// drawn first, one share per depth texel.

#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GlobalEffectParams.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2DProxy.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcess.h"
#include "spritex/PostProcessManager.h"
#include "spritex/PostProcessShaders.h"

namespace engine {

namespace {

// The blur radius is squared and divided by the kernel's own factor.
float radiusDivisor(int quality) { return quality == 1 ? 10.0f : quality == 2 ? 20.0f : 4.0f; }

// The last draw may have left another unit (the depth texture's) active; the texture stays bound
// on unit 0.
void setFiltering(Texture2DProxy* texture, GLint filter) {
    // Callers pass a target's getTexture() unchecked, so null is let through as nothing to do.
    // Clamping makes taps beyond the border repeat the edge texel.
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
    // Both passes share one program, so the direction must be set before each draw: (1, 0) across,
    // then (0, 1) down.
    state->setUniformVec2("u_dofDir", dx, dy);
    source->texture->setQuadProgramState(state);
    post_process::setQuadState(false, false, false);
    GL::blendFunc(GL_ONE, GL_ZERO);
    source->texture->drawQuad();
}

// The kernels whose taps weigh their own depth.
bool tapsReadDepth(int quality) { return quality == 1 || quality == 2; }

}  // namespace

// Point-sampled where the taps would sample the depth, so it keeps the depth's size and wrapping.
class DofEffect::ShareTexture : public Texture2DProxy {
public:
    // Deletes just the frame buffer made here; the texture name was passed to the base class by
    // adoptName.
    ~ShareTexture() override {
        if (frameBuffer_) glDeleteFramebuffers(1, &frameBuffer_);
    }
    // Made again at another size; false when it cannot be drawn into.
    bool fit(int width, int height) {
        // The usual case in a steady view: nothing is made again while the depth keeps its size.
        if (width == width_ && height == height_) return true;
        GLuint name = 0;
        glGenTextures(1, &name);
        // Adopted before setFiltering, which binds the texture through getName.
        adoptName(name);
        setFiltering(this, GL_NEAREST);
        // One float channel, as each texel holds a single share.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, width, height, 0, GL_RED, GL_FLOAT, nullptr);
        if (!frameBuffer_) glGenFramebuffers(1, &frameBuffer_);
        // The caller's binding is put back whether or not the new attachment turns out complete.
        const GLuint bound = GL::getBoundFramebuffer();
        GL::bindFramebuffer(frameBuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        GL::bindFramebuffer(bound);
        // After a failure the stored size is 0 by 0, so the next call with a real size tries again
        // instead of taking the early return.
        width_ = complete ? width : 0;
        height_ = complete ? height : 0;
        return complete;
    }
    GLuint frameBuffer() const { return frameBuffer_; }

private:
    GLuint frameBuffer_ = 0;
    int width_ = 0, height_ = 0;
};

DofEffect::~DofEffect() {
    if (copyState) copyState->release();
    if (shareState) shareState->release();
    // Balances the new in init, where no retain is made.
    if (shares_) shares_->release();
}

// Symmetric kernels of 5, 11 and 21 taps with the centre in the middle. Each sums to about 1, so
// an evenly coloured area keeps its brightness. The lists are static, so the returned reference
// stays valid.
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

// Builds the list of semicolon-ended switches the shader is compiled with. A quality other than 1
// or 2 falls back to low, as it does in weights and radiusDivisor; the three must agree, since the
// kernel, its weights and its radius belong together.
std::string DofEffect::defines(int quality, bool farBlur, bool nearBlur) {
    std::string text = quality == 1 ? "DOF_QUALITY_MEDIUM;" : quality == 2 ? "DOF_QUALITY_HIGH;" : "DOF_QUALITY_LOW;";
    if (farBlur) text += "DOF_FAR_BLUR;";
    if (nearBlur) text += "DOF_NEAR_BLUR;";
    return text;
}

// Safe to repeat with the same options, which keeps the programs. It returns false when a program
// or the depth view is missing, and in that case the camera mask is left as it was.
bool DofEffect::init(std::uint16_t mask, bool far, bool near, int wantedQuality) {
    const auto q = static_cast<std::uint8_t>(wantedQuality);
    // Quality and the two blur switches are compiled in, so changing one needs new programs.
    if (!programState || q != quality || far != farBlur || near != nearBlur) {
        quality = q, farBlur = far, nearBlur = near;
        const std::string text = defines(quality, farBlur, nearBlur);
        const bool shared = tapsReadDepth(quality);
        // The same fragment source is built twice for medium and high: once to read the shares,
        // once to write them. The low kernel needs a single program, and a share program left from
        // an earlier quality is let go.
        setProgramState(post_process::createEffectState(post_process_shaders::kDofFragment,
                                                        shared ? text + "DOF_SHARE_TEX;" : text));
        assignRetained(shareState, shared ? post_process::createEffectState(post_process_shaders::kDofFragment,
                                                                             text + "DOF_SHARE_PASS;")
                                           : nullptr);
        if (programState) {
            const std::vector<float>& w = weights(quality);
            // The weights depend on the quality alone, so they are set once per program and not
            // with the frame's parameters.
            programState->setUniformFloatv("u_weights", static_cast<int>(w.size()), w.data());
            if (shared) {
                // Made without a size; fit gives it one in drawShares, when the depth's dimensions
                // are known.
                if (!shares_) shares_ = new ShareTexture();
                programState->setUniformTexture("u_shareTex", shares_);
            }
        }
    }
    if (!copyState && (copyState = post_process::createCopyState())) copyState->retain();
    // A missing share program counts as an error just for the kernels that use one; for low it is
    // null on purpose.
    if (!programState || !copyState || (tapsReadDepth(quality) && !shareState)) {
        logError("ERROR: DOF Effect init error!");
        return false;
    }
    if (!prepareTargets()) return false;
    cameraMask = mask;
    // Fresh programs hold none of the distances, radii or projection yet, so render must push them
    // even if the global version has not moved.
    paramsDirty = true;
    return true;
}

bool DofEffect::prepareTargets() {
    // The share pass reads the scene's depth, so its program is pointed at the depth texture each
    // time the view is taken. With the low kernel there is no such program to set.
    if (takeDepthView()) {
        Texture2DProxy* depth = depthTexture();
        if (depth && shareState) shareState->setUniformTexture("u_depthTex", depth);
        return true;
    }
    logError("ERROR: DOF Effect RTV with Depth Texture got failed!");
    return false;
}

bool DofEffect::checkNeedRender(bool* needsDepth) {
    // The camera flag is tested as a bit: with mask 5, a camera of flag 4 is blurred and one of
    // flag 2 is not. A match answers true even for the last effect, while otherwise the answer
    // depends on whether another effect follows.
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

// The blur and the share pass both turn depth into distance, so they must get the same projection
// or the shares would not fit the blur.
void DofEffect::setProjectionUniforms(const post_process::DepthProjection& projection) {
    post_process::setDepthToZ(programState, projection.matrix, projection.orthographic);
    if (shareState) post_process::setDepthToZ(shareState, projection.matrix, projection.orthographic);
}

// Fills the share texture at the depth's own size. The source lends its quad for the draw. A false
// return comes before any binding or viewport is changed, so the caller has nothing to undo.
bool DofEffect::drawShares(RenderTargetView* source) {
    Texture2DProxy* depth = depthTexture();
    if (!depth || !shares_->fit(depth->getPixelsWide(), depth->getPixelsHigh())) return false;
    Renderer* renderer = Renderer::getInstance();
    // The viewport and frame buffer are saved here and restored after the draw, since the passes
    // that follow and the final showing rely on them.
    const ViewportRect viewport = renderer->getViewport();
    const GLuint bound = GL::getBoundFramebuffer();
    GL::bindFramebuffer(shares_->frameBuffer());
    renderer->setViewport(0, 0, depth->getPixelsWide(), depth->getPixelsHigh());
    source->texture->setQuadProgramState(shareState);
    post_process::setQuadState(false, false, false);
    source->texture->drawQuad();
    GL::bindFramebuffer(bound);
    renderer->setViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    return true;
}

void DofEffect::render() {
    const GlobalEffectParamsRT& params = globalEffectParamsRT();
    // The global parameters carry a version; a difference from the last one pushed means they
    // changed since.
    if (params.dofVersion != pushedVersion_) paramsDirty = true;
    const post_process::DepthProjection projection = post_process::DepthProjection::current();
    // If the camera is outside the mask or the depth is missing, paramsDirty stays set and the
    // push waits for a frame that can use it.
    if (paramsDirty && (post_process::currentCameraFlag() & cameraMask) && programState && depthRtv) {
        const DofParams& dof = params.dof;
        const float k = radiusDivisor(quality);
        for (GLProgramState* state : {programState, shareState}) {
            if (!state) continue;
            state->setUniformFloat("u_dofFarBegin", dof.farBegin);
            // The far range grows away from the camera and the near range towards it: a far begin
            // of 100 with range 50 ends at 150, a near begin of 20 with range 5 ends at 15.
            state->setUniformFloat("u_dofFarEnd", dof.farBegin + dof.farRange);
            state->setUniformFloat("u_dofNearBegin", dof.nearBegin);
            state->setUniformFloat("u_dofNearEnd", dof.nearBegin - dof.nearRange);
        }
        // A radius of 10 becomes 100 / 4 = 25 for low, 100 / 10 = 10 for medium and 100 / 20 = 5
        // for high.
        programState->setUniformFloat("u_dofFarRadius", dof.farRadius * dof.farRadius / k);
        programState->setUniformFloat("u_dofNearRadius", dof.nearRadius * dof.nearRadius / k);
        setProjectionUniforms(projection);
        lastProjection = projection;
        pushedVersion_ = params.dofVersion;
        paramsDirty = false;
    }
    if (!renderThisFrame || !programState || !depthRtv) return;
    // An orthographic camera reads the same matrix's depths linearly.
    if (!projection.sameAs(lastProjection)) {
        setProjectionUniforms(projection);
        lastProjection = projection;
    }
    PostProcessManager* manager = PostProcessManager::getInstance();
    RenderTargetView* source = manager->currentRtv;
    if (!source) return;
    // Ended before it is sampled: a target cannot be drawn into and read from at the same time.
    source->texture->end();
    RenderTargetView* h = manager->getScaledColorRtv(2);
    RenderTargetView* v = h ? manager->getScaledColorRtv(2) : nullptr;
    // The order of the tests matters: the shares are drawn only once both targets are in hand, and
    // before the first blur pass reads them.
    if (!h || !v || (shareState && !drawShares(source))) {
        logError(!h ? "ERROR:DofEffect can not get dsRtvH"
                    : !v ? "ERROR:DofEffect can not get dsRtvV" : "ERROR:DofEffect can not draw the tap shares");
        // On failure whatever was obtained goes back and the source is begun again, so the code
        // below finds it in the same state as after a blur and the picture is shown sharp.
        if (h) h->recycle();
        if (v) v->recycle();
        source->texture->begin();
    } else {
        h->texture->setUseOwnViewport(true);
        v->texture->setUseOwnViewport(true);
        h->texture->begin();
        Texture2DProxy* sourceTexture = source->texture->getTexture();
        // The first pass reads exact texels of the picture; linear filtering is put back right
        // after it for whoever samples the picture next.
        setFiltering(sourceTexture, GL_NEAREST);
        drawBlurPass(source, programState, 1, 0);
        setFiltering(sourceTexture, GL_LINEAR);
        h->texture->end();
        v->texture->begin();
        setFiltering(h->texture->getTexture(), GL_LINEAR);
        drawBlurPass(h, programState, 0, 1);
        v->texture->end();
        // Can go back as soon as the second pass has read it.
        h->recycle();
        // The blurred picture covers the sharp one by its alpha.
        source->texture->begin();
        v->texture->setQuadProgramState(copyState);
        post_process::setQuadState(true, false, false);
        // With a blur alpha of 0.25 the pixel becomes a quarter blurred and three quarters sharp.
        // This call also tells the state cache about the change, so that the reset after the draw
        // is not taken for a repeat of GL_ONE, GL_ZERO and skipped.
        GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The picture keeps its own coverage for its showing.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        v->texture->drawQuad();
        GL::blendFunc(GL_ONE, GL_ZERO);
        v->recycle();
    }
    // With another effect to come, the source stays begun and current for it.
    if (hasNext) return;
    source->texture->end();
    // Shown at its own size every pixel samples a texel's centre, where a point fetch gives what
    // the filtered one does for less.
    Texture2DProxy* picture = source->texture->getTexture();
    const ViewportRect viewport = Renderer::getInstance()->getViewport();
    // Both dimensions must match exactly; at another size the picture is scaled and needs the
    // linear filter.
    const bool texelGrid = picture && viewport.width == picture->getPixelsWide() &&
                           viewport.height == picture->getPixelsHigh();
    if (texelGrid) setFiltering(picture, GL_NEAREST);
    post_process::presentPicture(source, copyState, true);
    // Restored before the target is recycled, as its next user may expect linear filtering.
    if (texelGrid) setFiltering(picture, GL_LINEAR);
    source->recycle();
    // The target belongs to the pool again, so the manager must not keep pointing at it.
    manager->currentRtv = nullptr;
}

}  // namespace engine
