// Bloom: the glowing commands handed to slot 0 drawn into a reduced target, blurred vertically
// then horizontally with paired linear taps, and added to the picture by the amount.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcess.h"
#include "spritex/PostProcessManager.h"
#include "spritex/PostProcessShaders.h"

namespace engine {

namespace {

// Used twice in computeBlurWeights: a tap at or below this share is left out of the sum, and after
// normalising it is left out of the shader.
constexpr float kMinWeight = 0.02f;

// A float as a GLSL literal that reads back as the same float.
std::string literal(float value) {
    // Nine significant digits are enough to tell any two floats apart. A whole number prints bare,
    // and GLSL would read that as an int, so 0 becomes "0.0" while 0.5 stays as printed.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string out = text;
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// The list is processed in its own order and closed by one endBatch, before drawMasks changes the
// depth and blend state for what follows.
void processAll(std::vector<RenderCommand*>& commands) {
    RenderQueues* queues = RenderQueues::getInstance();
    for (RenderCommand* command : commands) queues->processRenderCommand(command);
    queues->endBatch();
}

// The masks' depth: the scene's, copied into the content target. A multisampled scene keeps its
// depth in the multisampled frame buffer (the resolved one has none), and a multisampled copy
// must keep its size, so it goes through a full-size single-sampled target first.
void copySceneDepth(RenderTargetView* source, FrameBufferProxy* content) {
    // A null source means the scene was drawn straight to the default frame buffer, whose depth is
    // then the one copied.
    FboTexture* scene = source ? source->texture : nullptr;
    if (!scene || !scene->isMultisample()) {
        blitFBO(scene ? scene->getFrameBuffer() : FrameBufferProxy::getDefaultFBOProxy(), content, GL_DEPTH_BUFFER_BIT,
                GL_NEAREST);
        return;
    }
    RenderTargetView* full = PostProcessManager::getInstance()->getColorRtv(false);
    if (!full) return;
    FrameBufferProxy* between = full->texture->getFrameBuffer();
    // The second copy runs only if the first succeeded, so content does not receive whatever depth
    // the borrowed target held before. A borrowed target that is itself multisampled is of no use
    // here and goes straight back.
    if (!full->texture->isMultisample() &&
        blitFBO(scene->getMultisampleFrameBuffer(), between, GL_DEPTH_BUFFER_BIT, GL_NEAREST))
        blitFBO(between, content, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    full->recycle();
}

// The blend factors are set just before the draw and put back to GL_ONE, GL_ZERO after it, so the
// caller's choice does not leak into later draws.
void drawWith(RenderTargetView* view, GLProgramState* state, GLenum source, GLenum destination) {
    view->texture->setQuadProgramState(state);
    post_process::setQuadState(true, false, false);
    GL::blendFunc(source, destination);
    view->texture->drawQuad();
    GL::blendFunc(GL_ONE, GL_ZERO);
}

}  // namespace

// These are the states retained by hand in init; programState is handled through setProgramState
// instead.
Bloom::~Bloom() {
    if (horizontalState) horizontalState->release();
    if (copyState) copyState->release();
    if (samplesState) samplesState->release();
}

// Each returned tap after the centre stands for two neighbouring texels read by one linear fetch.
// With taps 4 and spread 2, sigma is 2 and k 0.125: texels 1 and 2 give offset 1.407 and weight
// 0.745, texels 3 and 4 give 3.294 and 0.230. The total is 1.975, so the weights become about
// 0.506, 0.377 and 0.116.
std::vector<Bloom::Tap> Bloom::computeBlurWeights(int taps, float spread) {
    const int n = std::max(taps, 1);
    float sigma = static_cast<float>(n) / spread;
    // A huge spread would bring sigma close to 0 and make k blow up, so half the tap count stands
    // in.
    if (std::fabs(sigma) < 1e-6f) sigma = n * 0.5f;
    const double k = 1.0 / (2.0 * sigma * sigma);
    double total = 1.0;
    std::vector<Tap> raw = {{0.0f, 1.0f}};
    for (int i = 1; i <= n; i += 2) {
        const double a = std::exp(-double(i) * i * k);
        Tap tap;
        // With an odd count the last texel has no partner: for n = 5 the loop pairs 1 with 2 and 3
        // with 4, and takes 5 alone at its exact offset with its full weight.
        if (i == n) {
            tap = {static_cast<float>(i), static_cast<float>(a)};
        } else {
            const double b = std::exp(-double(i + 1) * (i + 1) * k);
            // The fetch lies between the two texels, nearer the heavier one. If both shares
            // underflow to 0 the offset is NaN, but the weight is 0 and the filter below drops the
            // tap.
            tap = {static_cast<float>(i + b / (a + b)), static_cast<float>((a + b) * 0.5)};
        }
        if (tap.weight > kMinWeight) total += tap.weight;
        raw.push_back(tap);
    }
    std::vector<Tap> out;
    for (const Tap& tap : raw) {
        const auto normalised = static_cast<float>(tap.weight / total);
        // The centre comes first and is kept whatever its share, so the result is never empty and
        // blurFragment can take entry 0 as the centre. No other raw weight exceeds the centre's 1,
        // so once the total reaches 50 the centre alone is left.
        if (normalised > kMinWeight || out.empty()) out.push_back({tap.offset, normalised});
    }
    return out;
}

// The taps' offsets along the step and their weights are constants of the program: the
// coordinates of each tap are one addition, as the uniforms' products gave them.
std::string Bloom::blurFragment(const std::vector<Tap>& taps, float stepX, float stepY) {
    // The centre is sampled once and each further tap twice, at minus and plus its offset. One of
    // the two steps is 0 for each pass, which leaves a blur along a single axis. An empty list
    // gives weight 1.0, a plain copy.
    std::string source = "varying vec2 TextureCoordOut;\nvoid main() {\n"
                         "    vec4 value = texture2D(CC_Texture0, TextureCoordOut) * " +
                         literal(taps.empty() ? 1.0f : taps[0].weight) + ";\n";
    for (std::size_t i = 1; i < taps.size(); ++i) {
        const std::string offset =
            "vec2(" + literal(stepX * taps[i].offset) + ", " + literal(stepY * taps[i].offset) + ")";
        const std::string weight = literal(taps[i].weight);
        for (const char* side : {" - ", " + "})
            source += "    value += texture2D(CC_Texture0, TextureCoordOut" + std::string(side) + offset + ") * " +
                      weight + ";\n";
    }
    return source + "    gl_FragColor = value;\n}\n";
}

// Can be called again with new settings: programs are rebuilt only when something written into
// their source has changed, and the copy states are kept. Returns false if a needed program or a
// reduced target cannot be had.
bool Bloom::init(float radius, float sigma, float newAmount, unsigned downScale) {
    Configuration* config = Configuration::getInstance();
    // The mode decides where the masks get their depth: 0 copies the scene's into the reduced
    // target, 1 attaches the scene's depth texture to a full-size target, 2 does without the
    // scene's depth.
    mode = config->isGL3() ? 0 : config->supportsDepthTexture() ? 1 : 2;
    // The divisor is even and at least 2 for small settings: downScale 0, 1 and 2 give 2, 4 and 6.
    divisor = downScale * 2 + 2;
    const dmath::Size visible = Director::getInstance()->getVisibleSize();
    const float scale = 1.0f / static_cast<float>(divisor);
    const float width = visible.width * scale, height = visible.height * scale;
    // A blur wider than the reduced picture adds only taps (2**31 of them made gigabytes of
    // weights): the count stops at its larger side. NaN or a negative radius counts as 0.
    const float r = radius > 0 ? radius / 100.0f : 0.0f;
    const double side = std::max(width, height);
    // Keeps the upper bound at 1 or more, which std::clamp needs, even for an empty or non-finite
    // view.
    const double limit = std::isfinite(side) && side > 1 ? side : 1.0;
    // Goes from 1 tap at radius 0 to a quarter of the larger side at radius 100. A 960 by 640 view
    // with divisor 2 has side 480, so radius 50 gives 60.5, cut to 60.
    const double wanted = double(r) * side * 0.25 + (1 - double(r));
    // An infinite radius makes infinity minus infinity above, which is NaN; clamping or casting
    // that would not give a usable count, so it takes the limit.
    const int taps = static_cast<int>(std::isnan(wanted) ? limit : std::clamp(wanted, 1.0, limit));
    const float s = sigma > 1 ? sigma : 1.0f;
    // One texel of the reduced target along each pass: the vertical pass first.
    const float texelX = 1.0f / std::max(width, 1.0f), texelY = 1.0f / std::max(height, 1.0f);
    // Tap count, spread and texel steps are baked into the shader text, so a change in one of them
    // drops both programs. The amount is not compared: render applies it through the blend colour.
    if (taps != tapCount || s != spread || texelX != texel[0] || texelY != texel[1]) {
        setProgramState(nullptr);
        assignRetained<GLProgramState>(horizontalState, nullptr);
    }
    tapCount = taps, spread = s, amount = newAmount, texel[0] = texelX, texel[1] = texelY;
    // Also true when an earlier attempt failed to make one of the programs, so the next init tries
    // again.
    if (!programState || !horizontalState) {
        const std::vector<Tap> weights = computeBlurWeights(taps, s);
        setProgramState(post_process::createEffectState(blurFragment(weights, 0.0f, texelY).c_str()));
        assignRetained(horizontalState,
                       post_process::createEffectState(blurFragment(weights, texelX, 0.0f).c_str()));
    }
    if (!copyState && (copyState = post_process::createCopyState())) copyState->retain();
    // A failure here does not fail init: readsSamples then answers false and the scene is resolved
    // in the usual way.
    if (mode == 0 && !samplesState && (samplesState = post_process::createEffectState(post_process_shaders::kSamplesCopyFragment)))
        samplesState->retain();
    if (!programState || !horizontalState || !copyState) return false;
    // Borrowed and given straight back, just to learn now rather than in mid-frame whether such a
    // target can be made.
    RenderTargetView* probe = PostProcessManager::getInstance()->getScaledColorRtv(divisor);
    if (!probe) {
        logError("ERROR:BloomEffect can not get tmpDsRTV");
        return false;
    }
    probe->recycle();
    return true;
}

bool Bloom::checkNeedRender(bool* needsDepth) {
    // In this mode the mask is not drawn by render but by an earlier renderMask call, so no scene
    // target is requested and renderThisFrame is left alone.
    if (mode == 2) return hasNext;
    if (commands.empty()) {
        // With nothing glowing the occluders hide nothing; dropping them keeps them out of a later
        // frame's mask.
        occluders.clear();
        renderThisFrame = false;
        return hasNext;
    }
    renderThisFrame = true;
    PostProcessManager* manager = PostProcessManager::getInstance();
    // blurMask gives up in modes 0 and 1 when there is no scene target, so it has to be asked for
    // here, before the scene is drawn.
    manager->needSceneTarget = true;
    if (mode == 1) {
        manager->needDepthTexture = true;
        if (needsDepth) *needsDepth = true;
    }
    return hasNext;
}

// Common way out of blurMask after the source has been ended: the source is begun again so drawing
// can go on, and this frame's commands are dropped so they are not drawn in a later one.
bool Bloom::failMask(RenderTargetView* source) {
    if (source) source->texture->begin();
    renderThisFrame = false;
    commands.clear();
    return false;
}

void Bloom::drawMasks(RenderTargetView* source, RenderTargetView* content) {
    FrameBufferProxy* contentFrameBuffer = content->texture->getFrameBuffer();
    FrameBufferProxy* sourceFrameBuffer = source ? source->texture->getFrameBuffer() : nullptr;
    RenderTargetDepthStencilProxy* detached = nullptr;
    if (mode == 0) {
        copySceneDepth(source, contentFrameBuffer);
    } else if (mode == 1 && sourceFrameBuffer) {
        detached = contentFrameBuffer->getDepthStencilTarget();
        // Held across the swap, since attaching null could let go of the last reference before the
        // buffer is put back below.
        if (detached) detached->retain();
        contentFrameBuffer->attachDepthStencil(nullptr);
        contentFrameBuffer->attachDepthTextureStencil(sourceFrameBuffer->getDepthTextureStencilTarget());
    }
    // The negative offset pulls fragments slightly nearer, so a surface drawn again at the depth
    // the scene stored is not lost to rounding. If the caller already has an offset enabled, its
    // values stay and it is not disabled afterwards.
    const bool offset = mode != 2 && !glIsEnabled(GL_POLYGON_OFFSET_FILL);
    if (offset) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.4f, -1.4f);
    }
    // Occluders go first and write depth, so glowing commands behind them fail the depth test.
    if (!occluders.empty()) {
        setGLBlend(true);
        setGLDepthTest(true);
        setGLDepthWrite(true);
        processAll(occluders);
        occluders.clear();
    }
    setGLBlend(true);
    setGLDepthTest(true);
    // Glowing commands are tested against depth but do not write it, so they do not hide one
    // another.
    setGLDepthWrite(false);
    processAll(commands);
    if (offset) glDisable(GL_POLYGON_OFFSET_FILL);
    // Undoes the swap under the same condition that made it, so the target returns to its pool
    // with its own depth buffer.
    if (mode == 1 && sourceFrameBuffer) {
        contentFrameBuffer->attachDepthTextureStencil(nullptr);
        contentFrameBuffer->attachDepthStencil(detached);
        if (detached) detached->release();
    }
}

// The blur writes every pixel of the target as it is, so the target needs no clear and no blending.
void Bloom::blurInto(RenderTargetView* from, RenderTargetView* to, int pass) {
    // The quad has to fill the reduced target, not the window's viewport. The two views must
    // differ, as one is sampled while the other is drawn.
    to->texture->setUseOwnViewport(true);
    to->texture->begin();
    from->texture->setQuadProgramState(pass == 0 ? programState : horizontalState);
    post_process::setQuadState(false, false, false);
    GL::blendFunc(GL_ONE, GL_ZERO);
    from->texture->drawQuad();
    to->texture->end();
}

void Bloom::renderMask() { blurMask(true, true); }

// Averaging samples per pixel works when one window pixel matches one texel, hence the exact size
// comparison.
bool Bloom::readsSamples(const FboTexture* scene) const {
    if (mode != 0 || !samplesState || !scene->isMultisample()) return false;
    const ViewportRect viewport = Renderer::getInstance()->getViewport();
    const FrameBufferProxy* picture = scene->getFrameBuffer();
    return viewport.width == picture->getWidth() && viewport.height == picture->getHeight();
}

// Draws the commands, blurs them and leaves the outcome in resultRtv, which render later adds and
// recycles. With resume the source is begun again; with resolve false its samples stay unresolved
// for the caller.
void Bloom::blurMask(bool resume, bool resolve) {
    if (commands.empty()) {
        renderThisFrame = false;
        return;
    }
    PostProcessManager* manager = PostProcessManager::getInstance();
    RenderTargetView* source = manager->currentRtv;
    if (source && resolve)
        source->texture->end();
    else if (source)
        source->texture->endUnresolved();
    else if (mode != 2)
        return;
    // The switch lasts until the next init, which picks the mode afresh.
    if (mode == 1 && source && !source->texture->getFrameBuffer()->getDepthTextureStencilTarget()) mode = 2;
    RenderTargetView* content = mode == 1 ? manager->getColorRtv(false) : manager->getScaledColorRtv(divisor);
    if (!content) {
        logError(mode == 1 ? "ERROR:BloomEffect can not get normal RTV for bloomContentRtv"
                           : "ERROR:BloomEffect can not get downScale RTV for bloomContentRtv");
        failMask(source);
        return;
    }
    if (mode != 1) content->texture->setUseOwnViewport(true);
    RenderTargetView* temporary = manager->getScaledColorRtv(divisor);
    if (!temporary) {
        logError("ERROR:BloomEffect can not get dsRtvV");
        content->recycle();
        failMask(source);
        return;
    }
    // Cleared before drawMasks brings in the scene's depth; a clear after that could wipe it.
    content->texture->beginWithClear(0, 0, 0, 0, true);
    drawMasks(source, content);
    content->texture->end();
    blurInto(content, temporary, 0);
    // Given back before the next request, so the pool can hand the same target out for the second
    // pass.
    content->recycle();
    RenderTargetView* result = manager->getScaledColorRtv(divisor);
    if (!result) {
        logError("ERROR:BloomEffect can not get dsRtvH");
        temporary->recycle();
        failMask(source);
        return;
    }
    blurInto(temporary, result, 1);
    temporary->recycle();
    resultRtv = result;
    setGLBlend(true);
    setGLDepthTest(false);
    renderThisFrame = true;
    commands.clear();
    if (source && resume) source->texture->begin();
}

void Bloom::render() {
    // The last effect of the chain shows the scene's target at once: the blurs leave it ended
    // rather than begun again and resolved a second time, and a multisampled scene on the
    // window's texel grid is not resolved at all: the copy averages its samples.
    PostProcessManager* manager = PostProcessManager::getInstance();
    const bool samples = !hasNext && manager->currentRtv && readsSamples(manager->currentRtv->texture);
    // Read before blurMask, which may turn mode 1 into 2 on the way. Testing mode again below
    // would then end the source a second time.
    const bool masksHere = mode != 2;
    if (masksHere) blurMask(hasNext, !samples);
    // resultRtv is checked as well, because blurMask's return without a source leaves
    // renderThisFrame as checkNeedRender set it.
    if (!renderThisFrame || !resultRtv) return;
    if (!hasNext && manager->currentRtv) {
        RenderTargetView* source = manager->currentRtv;
        // In mode 2 renderMask began the source again, so it is still open here; otherwise
        // blurMask has left it ended.
        if (!masksHere) source->texture->end();
        if (samples) samplesState->setUniformTexture("u_samples", source->texture->getMultisampleTexture());
        post_process::presentPicture(source, samples ? samplesState : copyState, !samples);
        source->recycle();
        manager->currentRtv = nullptr;
    }
    // The blend adds the mask times the amount to what is there: a mask of 0.4 at amount 0.5 over
    // 0.3 gives 0.5.
    glBlendColor(amount, amount, amount, amount);
    drawWith(resultRtv, copyState, GL_CONSTANT_ALPHA, GL_ONE);
    resultRtv->recycle();
    resultRtv = nullptr;
    renderThisFrame = false;
}

}  // namespace engine
