/*
 * Runs full-screen effects as a chain over the rendered picture and holds the drawing helpers they
 * share. For each effect checkNeedRender decides whether it draws for the current camera, and
 * render then ends the manager's current view, samples it and writes either into a fresh view or
 * to the camera's target. The new view becomes the current one, still open for drawing, and the
 * next effect ends it in turn. Programs and the depth view are retained by the effects, while
 * colour views go back to the pool after each step.
 */
#include "spritex/PostProcess.h"

#include <cstring>

#include "engine/2d/CameraRecords.h"
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GlobalEffectParams.h"
#include "engine/renderer/MaterialProgramAssembly.h"
#include "engine/renderer/MaterialShaderSources.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TargetContents.h"
#include "engine/renderer/Texture2DProxy.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcessManager.h"
#include "spritex/PostProcessShaders.h"

namespace engine {

namespace post_process {

// Returns null when the program cannot be made, which callers have to check.
GLProgramState* createEffectState(const char* fragment, const std::string& defines) {
    GLProgram* program = GLProgram::createWithByteArrays(shaders::Shader3DFullScreen_vert().c_str(), fragment, defines);
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (state) state->setUniformInt("u_flipY", 0);
    return state;
}

GLProgramState* createCopyState() {
    if (!Configuration::getInstance()->isGammaCorrect())
        return createEffectState(post_process_shaders::kCopyFragment);
    GLProgramState* state =
        createMaterialProgramState(kMaterialFullScreen, false, false, false, nullptr, nullptr, false);
    if (state) {
        state->setUniformInt("u_flipY", 0);
        state->setUniformVec4("u_color", 1, 1, 1, 1);
    }
    return state;
}

GLProgramState* createFxaaState(float width, float height, bool texelGrid) {
    GLProgram* program = GLProgram::createWithByteArrays(post_process_shaders::kFxaaVertex,
                                                         post_process_shaders::kFxaaFragment,
                                                         texelGrid ? "FXAA_TEXEL_GRID" : "");
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state) return nullptr;
    state->setUniformVec2("u_rtSize", width, height);
    state->setUniformInt("u_searchSteps", 5);
    return state;
}

// The renderer's matrix already contains the view, the inverse of the camera's world matrix, so
// multiplying by world cancels it and leaves the bare projection.
DepthProjection DepthProjection::current() {
    const RenderCameraState& camera = renderCameraState();
    return {Renderer::getInstance()->getProjectionMatrix() * camera.world, camera.cameraType == 2};
}

// A bitwise compare may call 0 and -0 different, which costs no more than pushing the uniforms
// once more.
bool DepthProjection::sameAs(const DepthProjection& other) const {
    return orthographic == other.orthographic &&
           std::memcmp(matrix.m.data(), other.matrix.m.data(), sizeof(float) * 16) == 0;
}

// The vector (x, y, z, w) stands for distance = (x + y*d) / (z + w*d). With near 1 and far 100 a
// perspective matrix has m[14] = -2.0202 and m[10] = -1.0202: d = -1 gives -2.0202 / -2.0202 = 1,
// and d = 1 gives -2.0202 / -0.0202, about 100. The linear case moves d from the denominator to
// the numerator with its sign turned.
void setDepthToZ(GLProgramState* state, const dmath::Mat4& projection, bool linearDepth) {
    state->setUniformVec4("u_depthToZ", projection.m[14], linearDepth ? -1.0f : 0.0f, projection.m[10],
                          linearDepth ? 0.0f : 1.0f);
}

std::uint16_t currentCameraFlag() { return renderCameraState().cameraFlag; }

void setQuadState(bool blend, bool depthTest, bool depthWrite) {
    setGLBlend(blend);
    setGLDepthTest(depthTest);
    setGLDepthWrite(depthWrite);
}

bool blitIntoViewport(FrameBufferProxy* source, unsigned mask) {
    if (!source || !Configuration::getInstance()->isGL3() || !glBlitFramebuffer) return false;
    // Pending attachments must be in place before the frame buffer is read.
    if (source->isDirty() && !source->isDefault()) source->attachTargets();
    const ViewportRect v = Renderer::getInstance()->getViewport();
    const auto width = static_cast<GLint>(source->getWidth()), height = static_cast<GLint>(source->getHeight());
    // Binding the read side alone leaves the current target as the draw side, which makes it the
    // destination. GL_NEAREST is the one filter GL accepts when the mask includes depth or
    // stencil.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source->getFBO());
    glBlitFramebuffer(0, 0, width, height, v.x, v.y, v.x + v.width, v.y + v.height, mask, GL_NEAREST);
    // The cache still holds the bound frame buffer for both sides.
    glBindFramebuffer(GL_FRAMEBUFFER, GL::getBoundFramebuffer());
    return glGetError() == GL_NO_ERROR;
}

bool blitPicture(RenderTargetView* view) {
    // With gamma correction the copy program sends colours through the gamma curve, which a blit
    // would bypass.
    if (Configuration::getInstance()->isGammaCorrect()) return false;
    FrameBufferProxy* source = view->texture->getFrameBuffer();
    Texture2DProxy* picture = view->texture->getTexture();
    if (!source || !picture) return false;
    const ViewportRect viewport = Renderer::getInstance()->getViewport();
    // A viewport of another size would make the blit scale with nearest sampling: a 1280x720
    // picture under a 640x360 viewport is left to the caller's quad.
    if (viewport.x != 0 || viewport.y != 0 || viewport.width != picture->getPixelsWide() ||
        viewport.height != picture->getPixelsHigh())
        return false;
    return blitIntoViewport(source, GL_COLOR_BUFFER_BIT);
}

Underlay underlayHere() {
    // Channels past 0 and 1 are clamped as the clear stored them.
    float colour[4] = {};
    // A clear to (0, 0, 0, 0) is Transparent and (0, 0, 0, 1) is OpaqueBlack. Any colour above 0,
    // an alpha between 0 and 1, or a failed query gives Kept, the case that blends and so holds
    // for whatever is there.
    if (!target_contents::clearUnderViewport(colour) || colour[0] > 0 || colour[1] > 0 || colour[2] > 0)
        return Underlay::Kept;
    if (colour[3] <= 0) return Underlay::Transparent;
    return colour[3] >= 1 ? Underlay::OpaqueBlack : Underlay::Kept;
}

void presentPicture(RenderTargetView* view, GLProgramState* state, bool copies) {
    view->texture->setQuadProgramState(state);
    switch (PostProcessManager::getInstance()->getUnderlay()) {
        case Underlay::Transparent:
            setQuadState(false, false, false);
            // The blit is tried only for plain copies, and the quad is drawn whenever the blit
            // declines or fails.
            if (!copies || !blitPicture(view)) view->texture->drawQuad();
            break;
        case Underlay::OpaqueBlack:
            // The target's alpha stays 1.
            setQuadState(false, false, false);
            // Blending over alpha 1 would give a + 1 * (1 - a) = 1, so masking alpha writes has
            // the same result without a blend. The mask must be opened again afterwards, or later
            // draws and clears would leave alpha untouched too.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
            view->texture->drawQuad();
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            break;
        case Underlay::Kept:
            setQuadState(true, false, false);
            // The source colour is already multiplied by its alpha and therefore enters with
            // factor 1: 0.5 at alpha 0.5 over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0.
            GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            view->texture->drawQuad();
            break;
    }
    // Every case leaves blending on with factors that simply replace the target, so the next
    // drawer starts from one known state.
    setGLBlend(true);
    GL::blendFunc(GL_ONE, GL_ZERO);
}

}  // namespace post_process

namespace {

// Draws the view's picture with the state into whatever is bound: no blending, no depth.
void drawOpaque(RenderTargetView* view, GLProgramState* state) {
    view->texture->setQuadProgramState(state);
    post_process::setQuadState(false, false, false);
    view->texture->drawQuad();
    setGLBlend(true);
}

}  // namespace

// ---- RenderTargetView ----

RenderTargetView::~RenderTargetView() {
    if (texture) texture->release();
}

bool RenderTargetView::hasPixelSize(int width, int height) const {
    const FrameBufferProxy* frameBuffer = texture ? texture->getFrameBuffer() : nullptr;
    return frameBuffer && static_cast<int>(frameBuffer->getWidth()) == width &&
           static_cast<int>(frameBuffer->getHeight()) == height;
}

void RenderTargetView::recycle() {
    // The texture is kept for the next user of the view; only the effect's program state is let
    // go.
    inUse = false;
    if (texture) texture->setQuadProgramState(nullptr);
}

// ---- PostProcess ----

PostProcess::~PostProcess() {
    if (programState) programState->release();
    // This effect's own reference goes first, so that it does not count as a share when the
    // manager decides whether to drop the view.
    if (depthRtv) depthRtv->release();
    depthRtv = nullptr;
    PostProcessManager::getInstance()->dropDepthRtvIfUnshared();
}

bool PostProcess::checkNeedRender(bool*) {
    hasNext = false;
    renderThisFrame = false;
    return false;
}

void PostProcess::setProgramState(GLProgramState* state) { assignRetained(programState, state); }

// The view is fetched once and then kept, but the uniform is set on every call, so a replaced
// program gets its depth texture by calling this again. The program has to be set before the call
// for the binding to happen.
bool PostProcess::takeDepthView() {
    if (!depthRtv) assignRetained(depthRtv, PostProcessManager::getInstance()->getDepthRtv());
    if (!depthRtv) return false;
    Texture2DProxy* depth = depthTexture();
    if (depth && programState) programState->setUniformTexture("u_depthTex", depth);
    return true;
}

Texture2DProxy* PostProcess::depthTexture() const {
    FrameBufferProxy* frameBuffer = depthRtv ? depthRtv->texture->getFrameBuffer() : nullptr;
    RenderTargetBaseProxy* depth = frameBuffer ? frameBuffer->getDepthTextureStencilTarget() : nullptr;
    return depth ? depth->getTexture() : nullptr;
}

// ---- CustomEffect ----

bool CustomEffect::init(GLProgramState* state, std::uint16_t mask) {
    // A null state also replaces the previous one, so after a failed init the effect has no
    // program.
    setProgramState(state);
    if (!state) return false;
    cameraMask = mask;
    return true;
}

bool CustomEffect::checkNeedRender(bool* needsDepthOut) {
    if (needsDepthOut) *needsDepthOut = needsDepth;
    // The camera's flag is tested against the mask bit by bit: mask 6 accepts flag 2 but not flag
    // 8.
    if (post_process::currentCameraFlag() & cameraMask) {
        renderThisFrame = true;
        PostProcessManager::getInstance()->needSceneTarget = true;
        return true;
    }
    renderThisFrame = false;
    // hasNext is only read here and must be set beforehand; returning it keeps the chain going
    // past an effect that skips this camera.
    return hasNext;
}

void CustomEffect::render() {
    if (!renderThisFrame) return;
    PostProcessManager* manager = PostProcessManager::getInstance();
    RenderTargetView* source = manager->currentRtv;
    if (!source) return;
    // The source must stop being the render target before its texture can be sampled.
    source->texture->end();
    // The destination is taken while the source is still in use, so the pool cannot hand back the
    // picture about to be read. Without a destination the result is presented, even if another
    // effect was due.
    RenderTargetView* destination = hasNext ? manager->getColorRtv(false) : nullptr;
    // Its draw tests no depth, and nothing later in the chain tests this target's depth.
    if (destination) {
        destination->texture->beginToOverwrite();
        drawOpaque(source, programState);
    } else {
        post_process::presentPicture(source, programState);
    }
    // Recycling waits until the draw is done, since it clears the quad's program state. A null
    // current view then makes a following render return early.
    source->recycle();
    manager->currentRtv = destination;
}

// ---- FogEffect ----

bool FogEffect::useProgramFor(int equation) {
    // Equations 1 and 2 each select an exponential program; any other value, 0 and 3 included,
    // shares the linear one, so switching between those two builds nothing.
    const int kind = equation == 1 || equation == 2 ? equation : 0;
    if (programState && kind == programKind_) return true;
    GLProgramState* state = post_process::createEffectState(post_process_shaders::kFogFragment,
                                                            kind == 1 ? "FOG_EXP" : kind == 2 ? "FOG_EXP2" : "");
    // On failure the previous program and its kind stay in place.
    if (!state) return false;
    setProgramState(state);
    programKind_ = kind;
    // A new program has none of the fog uniforms yet.
    paramsDirty = true;
    // The new program reads the depth view too.
    return !depthRtv || takeDepthView();
}

bool FogEffect::init(std::uint16_t mask) {
    // The program comes first because prepareTargets binds the depth texture to it.
    if (!useProgramFor(globalEffectParamsRT().fog.equation) || !prepareTargets()) {
        logError("Fog Effect init error!");
        return false;
    }
    cameraMask = mask;
    paramsDirty = true;
    return true;
}

bool FogEffect::prepareTargets() {
    if (takeDepthView()) return true;
    logError("ERROR: FogEffect RTV with Depth Texture got failed!");
    return false;
}

bool FogEffect::checkNeedRender(bool* needsDepthOut) {
    if (needsDepthOut) *needsDepthOut = needsDepth;
    if (post_process::currentCameraFlag() & cameraMask) {
        renderThisFrame = true;
        PostProcessManager* manager = PostProcessManager::getInstance();
        manager->needSceneTarget = true;
        // Fog works from scene depth, so it asks for the depth texture whatever the needsDepth
        // member says.
        manager->needDepthTexture = true;
        if (needsDepthOut) *needsDepthOut = true;
        return true;
    }
    renderThisFrame = false;
    return hasNext;
}

void FogEffect::render() {
    // The parameters go again whenever they or the projection changed, not only at enable.
    const GlobalEffectParamsRT& params = globalEffectParamsRT();
    const post_process::DepthProjection projection = post_process::DepthProjection::current();
    // Two cameras with different projections drawn in turn each trigger a push, even when the fog
    // settings stay the same.
    if (params.fogVersion != pushedVersion_ || !projection.sameAs(pushedProjection_)) paramsDirty = true;
    // For a camera outside the mask the parameters stay dirty until one inside it is drawn.
    if (paramsDirty && (post_process::currentCameraFlag() & cameraMask) && programState) {
        const FogParams& fog = params.fog;
        // This may replace programState, so it has to run before any uniform is set.
        if (!useProgramFor(fog.equation)) logError("Fog Effect init error!");
        int equation = fog.equation;
        if (projection.orthographic) {
            if (equation == 0)
                equation = 3;
            else
                logError("Error:ORTHOGRAPHIC not support fog effect of fogEquation:%d", equation);
        }
        programState->setUniformVec3("u_fogColor", fog.colour[0], fog.colour[1], fog.colour[2]);
        programState->setUniformFloat("u_fogStart", fog.start);
        programState->setUniformFloat("u_fogEnd", fog.end);
        programState->setUniformFloat("u_fogDensity", fog.density);
        post_process::setDepthToZ(programState, projection.matrix, equation == 3);
        pushedVersion_ = params.fogVersion;
        pushedProjection_ = projection;
        // This also clears the flag that useProgramFor raises when it changes the program.
        paramsDirty = false;
    }
    CustomEffect::render();
}

// ---- CamRadialBlur ----

bool CamRadialBlur::init(std::uint16_t mask, float sampleDist, float sampleStrength, float centerX, float centerY) {
    // The program is built once; calling init again only updates the uniforms and the mask.
    if (!programState) setProgramState(post_process::createEffectState(post_process_shaders::kRadialBlurFragment));
    if (!programState) return false;
    programState->setUniformFloat("u_sampleDist", sampleDist);
    programState->setUniformFloat("u_sampleStrength", sampleStrength);
    programState->setUniformVec2("u_center", centerX, centerY);
    cameraMask = mask;
    return true;
}

}  // namespace engine
