/*
 * Filters a texture into an off-screen frame buffer: a game-side object owns the buffer, and its
 * render-thread twin owns the quad and program state that draw into it. Setting a blur, HSL or
 * custom shader posts a task that sets up the twin; drawing a texture writes a record into the
 * command buffer, whose handler calls the twin. initWithWidthAndHeight has to succeed before a
 * shader is set or a texture rendered, and getTexture gives the result.
 */
#include "spritex/PostProcessObj.h"

#include <cstdio>

#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/ShaderState.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/FboTexture.h"
#include "spritex/MaterialShaderVariant.h"

namespace engine {

namespace {

// Record 138: render a texture through the twin's filter (registered at run time).
struct PostProcessObjRenderRecord {
    // Two 8-byte pointers start at byte 4: 4 + 8 = 12 for the texture, 12 + 8 = 20 for the end.
    // renderFromTexture2D writes and renderRecord reads at these offsets.
    static constexpr std::uint16_t kId = 138;
    static constexpr std::uint32_t kProxy = 4;    // CustomFBPostProcess*
    static constexpr std::uint32_t kTexture = 12;  // Texture2DProxy*
    static constexpr std::uint32_t kSize = 20;
};
static_assert(PostProcessObjRenderRecord::kSize % 4 == 0);

// The plain full-screen vertex program: the corners follow the texture coordinates, which the
// screen quad and a full-screen sprite alike span 0..1 over the target, wherever their
// vertices were placed.
constexpr const char* kQuadVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_texCoord * 2.0 - 1.0, 0.0, 1.0);
    v_fragmentColor = vec4(1.0);
    v_texCoord = a_texCoord;
}
)";

// A tent-weighted box of SAMPLE_LOOPCOUNT x SAMPLE_LOOPCOUNT taps over blurRadius pixels.
constexpr const char* kBlurFragment = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
uniform int u_isETC;
vec4 sampleAt(vec2 p) {
    vec4 c = texture2D(CC_Texture0, p);
    if (u_isETC == 1) c.a = texture2D(CC_Texture0, p + vec2(0.0, 0.5)).r;
    return c;
}
void main() {
    vec4 centre = sampleAt(v_texCoord);
    if (centre.a == 0.0) {
        gl_FragColor = centre * v_fragmentColor;
        return;
    }
    vec4 colour = centre;
    if (blurRadius > 0.0 && sampleNum > 1.0) {
        float r = blurRadius;
        vec2 unit = 1.0 / resolution;
        vec4 sum = vec4(0.0);
        float total = 0.0;
        for (int x = 0; x < SAMPLE_LOOPCOUNT; ++x) {
            for (int y = 0; y < SAMPLE_LOOPCOUNT; ++y) {
                float fx = -r + float(x) * r / sampleNum;
                float fy = -r + float(y) * r / sampleNum;
                float w = (r - abs(fx)) * (r - abs(fy));
                sum += sampleAt(v_texCoord + vec2(fx, fy) * unit) * w;
                total += w;
            }
        }
        if (total > 0.0) colour = sum / total;
    }
    gl_FragColor = vec4(colour.rgb, centre.a) * v_fragmentColor;
}
)";

void postRender(std::function<void()> task) { ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

GLProgram* cachedProgram(const std::string& key, const std::string& fragment, const std::string& defines) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // On a hit the sources are not looked at, so key must name everything that changes them. A
    // program that failed to build is not stored and is tried again at the next call.
    if (GLProgram* program = cache->getGLProgram(key)) return program;
    GLProgram* program = GLProgram::createWithByteArrays(kQuadVertex, fragment.c_str(), defines);
    if (program) cache->addGLProgram(program, key);
    return program;
}

std::uint32_t renderRecord(const std::uint8_t* record) {
    auto* twin = readCommandField<CustomFBPostProcess*>(record, PostProcessObjRenderRecord::kProxy);
    auto* texture = readCommandField<Texture2DProxy*>(record, PostProcessObjRenderRecord::kTexture);
    if (twin) twin->renderTexture(texture);
    return PostProcessObjRenderRecord::kSize;
}

}  // namespace

const char* fullScreenVertexSource() { return kQuadVertex; }

// ---- the twin ----

CustomFBPostProcess::~CustomFBPostProcess() {
    if (frameBuffer) frameBuffer->release();
    if (quad) quad->release();
}

std::string CustomFBPostProcess::blurDefines(float sampleNum) {
    // The loop count is fixed at compile time at twice sampleNum, cut to a whole number: 4 gives 8
    // taps a side. With radius 8 their offsets run from -8 in steps of 2 up to 6, and the weight
    // is 0 at -8 and 64 for the centre tap.
    char text[48];
    std::snprintf(text, sizeof text, "SAMPLE_LOOPCOUNT %d;", static_cast<int>(sampleNum * 2.0f));
    return text;
}

GLProgramState* CustomFBPostProcess::initWithBlur(float radius, float sampleNum, int width, int height) {
    const std::string defines = blurDefines(sampleNum);
    // The defines are part of the key because they change the compiled loop, while radius,
    // sampleNum and size are uniforms of this state. 4 and 4.2 therefore share a program, both
    // giving a count of 8. initWithParam refuses the null returned on failure.
    GLProgram* program = cachedProgram("Blur" + defines, kBlurFragment, defines);
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state) return nullptr;
    state->setUniformFloat("blurRadius", radius);
    state->setUniformFloat("sampleNum", sampleNum);
    state->setUniformVec2("resolution", static_cast<float>(width), static_cast<float>(height));
    state->setUniformInt("u_isETC", 0);
    return state;
}

bool CustomFBPostProcess::initWithHSL(FrameBufferProxy* target, int hue, int saturation, int lightness) {
    std::string fragment = kMaterialFragmentSource;
    InsertShaderCode(fragment, kMaterialHSLDeclarations, kMaterialVariantMarker);
    InsertShaderCode(fragment, kMaterialHSLCode, kMaterialColorMarker);
    GLProgram* program = cachedProgram("HSL", fragment, "");
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state) {
        logError("ERROR: CustomFBPostProcess initWithHSL can not build its program!");
        return false;
    }
    // Dividing by floats keeps the fractions: hue 90, saturation 50 and lightness -20 become 0.25,
    // 0.5 and -0.2.
    state->setUniformVec3("u_hsl", hue / 360.0f, saturation / 100.0f, lightness / 100.0f);
    return initWithParam(state, target);
}

bool CustomFBPostProcess::initWithParam(GLProgramState* state, FrameBufferProxy* target) {
    // A null state is refused before anything changes, so an earlier filter stays in use. Past
    // this point the old quad is let go first; if the new one can not be initialised, quad stays
    // null and renderTexture draws nothing.
    if (!state) return false;
    setProgramState(state);
    assignRetained(frameBuffer, target);
    assignRetained(quad, static_cast<ScreenQuad*>(nullptr));
    auto* made = new ScreenQuad();
    if (!made->init()) {
        made->release();
        return false;
    }
    quad = made;
    return true;
}

void CustomFBPostProcess::renderTexture(Texture2DProxy* texture) {
    // Without a completed set-up the call returns before the buffer is bound or cleared, so its
    // old contents stay.
    if (!texture || !frameBuffer || !quad || !programState) return;
    Renderer* renderer = Renderer::getInstance();
    frameBuffer->applyFBO();
    // The viewport is set to the whole buffer for this draw and put back at the end, so later
    // drawing does not inherit the buffer's size.
    const ViewportRect saved = renderer->getViewport();
    renderer->setViewport(0, 0, frameBuffer->getWidth(), frameBuffer->getHeight());
    const float clear[4] = {0, 0, 0, 0};
    frameBuffer->setClearValues(clear, 1.0f, 0);
    frameBuffer->clearFBO(false, true, true);
    post_process::setQuadState(true, false, false);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    quad->drawNow(programState, texture);
    frameBuffer->restoreFBO();
    renderer->setViewport(saved.x, saved.y, saved.width, saved.height);
}

// ---- the game-side object ----

PostProcessObj::~PostProcessObj() {
    if (frameBuffer_) frameBuffer_->release();
}

void PostProcessObj::initProxy() {
    // Posted tasks and records hold the bare twin pointer, so the old twin is handed to the render
    // thread for its release instead of being released here.
    if (proxy_) proxy_->releaseOnRenderThread();
    proxy_ = new CustomFBPostProcess();
}

void PostProcessObj::onRelease() {
    if (proxy_) proxy_->releaseOnRenderThread();
    proxy_ = nullptr;
    fence_.post();
}

bool PostProcessObj::initWithWidthAndHeight(int width, int height) {
    if (!proxy_) initProxy();
    // A failed step makes the ones after it null, so the test of depth covers them all, including
    // sizes of 0 or less, and runs before frameBuffer is dereferenced. frameBuffer_ is replaced
    // only after success, so an earlier buffer survives a failed call.
    FrameBuffer* frameBuffer = width > 0 && height > 0 ? FrameBuffer::create(0, width, height) : nullptr;
    RenderTarget* colour = frameBuffer ? RenderTarget::create(width, height, PixelFormat::RGBA8888) : nullptr;
    RenderTargetDepthStencil* depth = colour ? RenderTargetDepthStencil::create(width, height, false) : nullptr;
    if (!depth || !frameBuffer->attachRenderTarget(colour)) {
        logError("PostProcessObj::initWithWidthAndHeight contain nullptr pointer!");
        return false;
    }
    frameBuffer->attachDepthStencilTarget(depth);
    assignRetained(frameBuffer_, frameBuffer);
    return true;
}

bool PostProcessObj::readyFor(const char* method) const {
    if (frameBuffer_ && proxy_) return true;
    logError("ERROR: PostProcessObj::%s should exec after initWithWidthAndHeight", method);
    logError("PostProcessObj::%s contain nullptr pointer!", method);
    return false;
}

bool PostProcessObj::setBlurShader(float radius, float sampleNum) {
    if (!readyFor("setBlurShader")) return false;
    // The task works on copies of the pointers and sizes and does not capture this object. The
    // true returned below means the task was posted; a failed build shows only in the log.
    CustomFBPostProcess* twin = proxy_;
    FrameBufferProxy* target = frameBuffer_->getProxy();
    const int width = static_cast<int>(frameBuffer_->getWidth()), height = static_cast<int>(frameBuffer_->getHeight());
    postRender([=] {
        if (!twin->initWithParam(CustomFBPostProcess::initWithBlur(radius, sampleNum, width, height), target))
            logError("CustomFBPostProcess initWithBlur failed!");
    });
    return true;
}

bool PostProcessObj::setHSLShader(int hue, int saturation, int lightness) {
    if (!readyFor("setHSLShader")) return false;
    CustomFBPostProcess* twin = proxy_;
    FrameBufferProxy* target = frameBuffer_->getProxy();
    postRender([=] { twin->initWithHSL(target, hue, saturation, lightness); });
    return true;
}

bool PostProcessObj::setCustomShaderState(ShaderState* state) {
    if (!state) {
        logError("PostProcessObj::setCustomShaderState contain nullptr pointer!");
        return false;
    }
    if (!readyFor("setCustomShaderState")) return false;
    CustomFBPostProcess* twin = proxy_;
    FrameBufferProxy* target = frameBuffer_->getProxy();
    // The state's own release task comes behind this one, so its program state is still there.
    postRender([=] {
        if (!twin->initWithParam(state->getProgramState(), target)) logError("CustomFBPostProcess initWithParam failed!");
    });
    return true;
}

void PostProcessObj::renderFromTexture2D(Texture2D* texture) {
    if (!texture) return;
    if (!frameBuffer_) {
        logError("ERROR: CPostProcessObj: You have not exec initWithWidthAndHeight before RenderFromTexture2D!!");
        return;
    }
    // The static command is shared by all objects of this class. Without an id or a record the
    // draw is dropped with no log line here.
    static RuntimeCommand command(PostProcessObjRenderRecord::kId, &renderRecord);
    ZQCommandBuffer& buffer = *Director::getInstance()->getCommandBuffer();
    const std::optional<std::uint16_t> id = command.acquire(buffer);
    if (!id) return;
    std::uint8_t* record = beginCommandRecord(buffer, PostProcessObjRenderRecord::kSize, *id, 0);
    if (!record) return;
    // The record names the twin and the texture's proxy, not this object; renderRecord skips a
    // null twin and renderTexture a null texture.
    writeCommandField(record, PostProcessObjRenderRecord::kProxy, proxy_);
    writeCommandField(record, PostProcessObjRenderRecord::kTexture, texture->getProxy());
}

Texture2D* PostProcessObj::getTexture() const {
    // The result is null until initWithWidthAndHeight has succeeded. After that, a recorded draw
    // reaches the texture's pixels only when the render thread runs the record.
    RenderTargetBase* colour = frameBuffer_ ? frameBuffer_->getRenderTarget() : nullptr;
    return colour ? colour->getTexture() : nullptr;
}

}  // namespace engine
