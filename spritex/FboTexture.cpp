/*
 * Draws into textures through frame buffers and builds dual-paraboloid environment maps that way.
 * The init methods end in initInPixels, which sets up a multisampled buffer with a resolve buffer
 * or falls back to a single plain one. A begin method applies the drawing target and can swap the
 * viewport; end copies multisampled colour into the resolve texture and puts the caller's target
 * and viewport back. Each begin needs its end before the next begin on the same object, because
 * there is one slot for the saved viewport. genEnvironmentMap uses a temporary FboTexture and
 * swaps the destination's mip levels in as its colour attachment.
 */
#include "spritex/FboTexture.h"

#include <algorithm>
#include <vector>

#include "engine/3d/MeshProxy.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/EnvironmentMap.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/window/GLView.h"

namespace engine {

namespace {

constexpr GLuint kSourceUnit = 3;

constexpr const char* kEnvironmentVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform int u_flipY;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
    v_texCoord = u_flipY == 1 ? vec2(a_texCoord.x, 1.0 - a_texCoord.y) : a_texCoord;
}
)";

// Dual paraboloid: the half being drawn covers one hemisphere (u_Zflip turns to z <= 0 with y
// negated); with roughness, 64 GGX importance samples around the direction.
constexpr const char* kEnvironmentFragment = R"(
#ifdef USE_SOURCE_PANORAMA
uniform sampler2D u_Env;
#else
uniform samplerCube u_Env;
#endif
uniform int u_Zflip;
#ifdef USE_ROUHNESS_ENV
uniform float u_roughness;
uniform sampler2D u_vdc_tex;
#endif
varying vec2 v_texCoord;
const float PI = 3.14159265359;

vec3 sourceAt(vec3 d) {
#ifdef USE_SOURCE_PANORAMA
    float s = atan(d.x, d.z);
    if (s < 0.0) s += 2.0 * PI;
    return texture2D(u_Env, vec2(s / (2.0 * PI), acos(clamp(d.y, -1.0, 1.0)) / PI)).rgb;
#else
    return textureCube(u_Env, d).rgb;
#endif
}

#ifdef USE_ROUHNESS_ENV
float radicalInverse(int k) {
#if defined(USE_VDC_BITSHIFT_CODE)
    uint bits = uint(k);
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
#elif defined(SUPPORT_FLOAT_TEXTURE)
    return texture2D(u_vdc_tex, vec2((float(k) + 0.5) / 512.0, 0.5)).r;
#else
    vec4 t = texture2D(u_vdc_tex, vec2((float(k) + 0.5) / 512.0, 0.5)) * (255.0 / 256.0);
    return t.r / 16777216.0 + t.g / 65536.0 + t.b / 256.0 + t.a;
#endif
}
#endif

void main() {
    vec2 xy = v_texCoord * 2.0 - 1.0;
    vec3 n = normalize(vec3(xy, 0.5 - 0.5 * dot(xy, xy)));
    if (u_Zflip != 0) {
        n.y = -n.y;
        n.z = -n.z;
    }
#ifndef USE_ROUHNESS_ENV
    gl_FragColor = vec4(sourceAt(n), 1.0);
#else
    float a = u_roughness * u_roughness;
    vec3 up = abs(n.z) < 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 tx = normalize(cross(up, n));
    vec3 ty = cross(n, tx);
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int k = 0; k < 64; ++k) {
        vec2 xi = vec2(float(k) / 64.0, radicalInverse(k));
        float phi = 2.0 * PI * xi.x;
        float cosTheta = sqrt((1.0 - xi.y) / (1.0 + (a * a - 1.0) * xi.y));
        float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
        vec3 h = tx * sinTheta * cos(phi) + ty * sinTheta * sin(phi) + n * cosTheta;
        vec3 l = normalize(2.0 * dot(n, h) * h - n);
        float w = clamp(dot(n, l), 0.0, 1.0);
        if (w > 0.0) {
            sum += sourceAt(h) * w;
            weight += w;
        }
    }
    gl_FragColor = vec4(sum / max(weight, 1e-6), 1.0);
#endif
}
)";

// A frame buffer whose colour target is the texture (autoreleased parts, each kept by its holder).
FrameBufferProxy* colourFrameBuffer(int w, int h, Texture2DProxy* texture, PixelFormat format) {
    // Both objects are autoreleased as soon as they exist, so the early null return leaks nothing.
    // A caller that wants the buffer beyond the current pool has to retain it, which keep does.
    auto* frameBuffer = new FrameBufferProxy();
    frameBuffer->autorelease();
    frameBuffer->init(w, h);
    auto* target = new RenderTargetProxy();
    target->autorelease();
    if (!target->init(w, h, texture, format)) {
        logError("ERROR:FboTexture:Create RenderTargetProxy error!");
        return nullptr;
    }
    frameBuffer->attachRenderTarget(target);
    return frameBuffer;
}

// Retains the new value before releasing the old one, so storing the object a slot already holds
// cannot free it. A null value just empties the slot; such calls must spell out the type, since it
// cannot be deduced from nullptr.
template <class T>
void keep(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace

// ---- ScreenQuad ----

ScreenQuad::~ScreenQuad() {
    if (quad_) quad_->release();
}

bool ScreenQuad::init() {
    if (quad_) return true;
    quad_ = new MeshProxy(nullptr);
    if (quad_->initAsScreenQuad()) return true;
    // A failed quad is dropped again, so a non-null quad_ means a usable one: drawNow does nothing
    // after a failure, and init can be called again.
    quad_->release();
    quad_ = nullptr;
    return false;
}

void ScreenQuad::drawNow(GLProgramState* state, Texture2DProxy* texture) {
    if (!quad_ || !state) return;
    quad_->setGLProgramState(state);
    quad_->setTextureProxy(texture, MeshProxy::kUsageDiffuse, false);
    // Has to run before the global state block is dereferenced below.
    RenderState::initialize();
    StateBlock* block = quad_->getStateBlock();
    block->copyValuesFrom(*StateBlock::_glState);
    // Overwrites the blend function just copied with the one GL reports, so the quad blends the
    // way the caller has set it at this moment.
    GL::getBlendFunc(block->blendFunc.src, block->blendFunc.dst);
    quad_->drawNow();
    block->bind();  // the caller's state again
}

// ---- FboTexture ----

FboTexture::~FboTexture() {
    if (quad_) quad_->release();
    if (quadState_) quadState_->release();
    if (frameBuffer_) frameBuffer_->release();
    if (multisampleFrameBuffer_) multisampleFrameBuffer_->release();
}

// Turns a size in design units into pixels, rounding down. With width 100, view scale 1.5 and
// content scale 2 the result is 300, or 512 where textures must have power-of-two sides. Without a
// GLView the view scale counts as 1.
void FboTexture::pixelSize(int width, int height, int& pixelWidth, int& pixelHeight) {
    auto* view = dynamic_cast<GLView*>(Director::getInstance()->getOpenGLView());
    const float scale = Director::getInstance()->getContentScaleFactor();
    pixelWidth = static_cast<int>(width * (view ? view->getScaleX() : 1.0f) * scale);
    pixelHeight = static_cast<int>(height * (view ? view->getScaleY() : 1.0f) * scale);
    if (!Configuration::getInstance()->supportsNPOT()) {
        pixelWidth = nextPowerOfTwo(pixelWidth);
        pixelHeight = nextPowerOfTwo(pixelHeight);
    }
}

bool FboTexture::initWithSize(int width, int height, PixelFormat format, bool depthStencil, bool useDepthTexture) {
    int w = 0, h = 0;
    pixelSize(width, height, w, h);
    return initWithPixelSize(w, h, format, depthStencil, useDepthTexture);
}

// Builds the multisampled buffer and its resolve buffer as locals and stores them only when every
// step has worked. On failure multisample_ stays false, the autoreleased locals go with the pool,
// and initInPixels takes the plain path.
bool FboTexture::initMultisample(int w, int h, Texture2DProxy* texture, PixelFormat format, bool depthStencil) {
    keep<FrameBufferProxy>(multisampleFrameBuffer_, nullptr);
    auto* frameBuffer = new FrameBufferProxy();
    frameBuffer->autorelease();
    frameBuffer->init(w, h);
    auto* colour = new RenderTargetMultiSampleProxy();
    colour->autorelease();
    if (!colour->init(w, h)) return false;
    frameBuffer->attachRenderTarget(colour);
    if (depthStencil) {
        auto* depth = new RenderTargetDepthStencilProxy();
        depth->autorelease();
        // Set before init, because GL accepts a frame buffer as complete only when its attachments
        // have the same number of samples, and the colour target is multisampled.
        depth->multisample = true;
        depth->init(w, h);
        frameBuffer->attachDepthStencilTarget(depth);
    }
    if (!frameBuffer->attachTargets()) return false;
    // A trial blit from the empty buffer shows whether this driver can resolve into the texture's
    // format. Finding out here still leaves the plain buffer as a way out; finding out in end
    // would not.
    FrameBufferProxy* resolve = colourFrameBuffer(w, h, texture, format);
    if (!resolve || !resolve->attachTargets() || !blitFBO(frameBuffer, resolve, GL_COLOR_BUFFER_BIT, GL_NEAREST))
        return false;
    keep(multisampleFrameBuffer_, frameBuffer);
    keep(frameBuffer_, resolve);
    multisample_ = true;
    return true;
}

bool FboTexture::initWithTexture2DProxy(int width, int height, Texture2DProxy* texture, PixelFormat format,
                                        bool depthStencil, bool useDepthTexture) {
    int w = 0, h = 0;
    pixelSize(width, height, w, h);
    return initInPixels(w, h, texture, format, depthStencil, useDepthTexture);
}

// The new texture is autoreleased and lives on through the render target built around it;
// getTexture reads it back from there.
bool FboTexture::initWithPixelSize(int width, int height, PixelFormat format, bool depthStencil, bool useDepthTexture) {
    auto* texture = new Texture2DProxy();
    texture->autorelease();
    return initInPixels(width, height, texture, format, depthStencil, useDepthTexture);
}

// Common end of the init methods; sizes are already in pixels. useDepthTexture counts only
// together with depthStencil and only on the plain path: a multisampled buffer gets an ordinary
// depth-stencil target.
bool FboTexture::initInPixels(int w, int h, Texture2DProxy* texture, PixelFormat format, bool depthStencil,
                              bool useDepthTexture) {
    // Cleared first because initMultisample only ever sets it to true; a repeated init would
    // otherwise keep the earlier mode.
    multisample_ = false;
    if (wantMultisample_ && glBlitFramebuffer && !initMultisample(w, h, texture, format, depthStencil))
        keep<FrameBufferProxy>(multisampleFrameBuffer_, nullptr);
    if (!multisample_) {
        keep<FrameBufferProxy>(multisampleFrameBuffer_, nullptr);
        // Dropping the old buffer before building the new one means a failed repeat leaves
        // frameBuffer_ null, and the begin and end methods then do nothing.
        keep<FrameBufferProxy>(frameBuffer_, nullptr);
        FrameBufferProxy* frameBuffer = colourFrameBuffer(w, h, texture, format);
        if (frameBuffer && depthStencil && useDepthTexture) {
            auto* depth = new RenderTargetDepthTextureStencilProxy();
            auto* depthTexture = new Texture2DProxy();
            if (depth->init(w, h, depthTexture)) {
                depth->autorelease();
                // glTexParameteri acts on the bound texture, so the bind must come first. Nearest
                // filtering makes a shader read stored depths, not a blend of neighbouring ones.
                GL::bindTexture2D(depthTexture->getName());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                // Clearing the local pointer is enough to give up: the frame buffer is
                // autoreleased and the pool frees it.
                if (!frameBuffer->attachDepthTextureStencilTarget(depth)) frameBuffer = nullptr;
            } else {
                depth->release();
                frameBuffer = nullptr;
            }
            // Drops the creator's own reference, on success and on failure alike.
            depthTexture->release();
        } else if (frameBuffer && depthStencil) {
            auto* depth = new RenderTargetDepthStencilProxy();
            depth->autorelease();
            depth->init(w, h);
            frameBuffer->attachDepthStencilTarget(depth);
        }
        keep(frameBuffer_, frameBuffer);
    }
    if (!frameBuffer_) return false;
    // The quad serves only drawQuad, so its failure does not fail the init. keep adds a reference
    // of its own, and the release below gives back the one from new, which also deletes a quad
    // that was not kept.
    auto* quad = new ScreenQuad();
    if (quad->init()) keep(quad_, quad);
    quad->release();
    return true;
}

// With multisampling this is the resolve texture, which receives the drawn picture only at end,
// not while drawing goes on.
Texture2DProxy* FboTexture::getTexture() const {
    RenderTargetBaseProxy* colour = frameBuffer_ ? frameBuffer_->getColorTarget() : nullptr;
    return colour ? colour->getTexture() : nullptr;
}

Texture2DProxy* FboTexture::getMultisampleTexture() const {
    // initMultisample sets the flag after storing the buffer, so a true multisample_ stands for a
    // non-null pointer.
    RenderTargetBaseProxy* colour = multisample_ ? multisampleFrameBuffer_->getColorTarget() : nullptr;
    return colour ? colour->getTexture() : nullptr;
}

// Needs a non-null frameBuffer_, which the callers check. The viewport is read before it is
// replaced, and finish puts it back under the same useOwnViewport_ test, so that flag must not
// change between begin and end.
void FboTexture::applyTarget() {
    (multisample_ ? multisampleFrameBuffer_ : frameBuffer_)->applyFBO();
    if (!useOwnViewport_) return;
    Renderer* renderer = Renderer::getInstance();
    const ViewportRect v = renderer->getViewport();
    savedViewport_[0] = v.x, savedViewport_[1] = v.y, savedViewport_[2] = v.width, savedViewport_[3] = v.height;
    renderer->setViewport(0, 0, frameBuffer_->getWidth(), frameBuffer_->getHeight());
}

void FboTexture::begin() {
    if (frameBuffer_) applyTarget();
}

void FboTexture::beginWithClear(float r, float g, float b, float a, bool clear) {
    if (!frameBuffer_) return;
    if (!clear) {
        applyTarget();
        return;
    }
    // The resolve texture is cleared as well, so it holds the clear colour, not an older picture,
    // if the drawing finishes with endUnresolved. Its buffer is restored before the multisampled
    // one is applied, so the two never nest.
    if (multisample_) {
        const float colour[4] = {r, g, b, a};
        frameBuffer_->applyFBO();
        frameBuffer_->setClearValues(colour, 1.0f, 0);
        frameBuffer_->clearFBO(false, true, true);
        frameBuffer_->restoreFBO();
    }
    beginWithDrawnClear(r, g, b, a);
}

void FboTexture::beginWithDrawnClear(float r, float g, float b, float a) {
    if (!frameBuffer_) return;
    applyTarget();
    const float colour[4] = {r, g, b, a};
    // The clear values must go to the buffer that was just applied, which is the multisampled one
    // when there is one.
    FrameBufferProxy* applied = multisample_ ? multisampleFrameBuffer_ : frameBuffer_;
    applied->setClearValues(colour, 1.0f, 0);
    applied->clearFBO(false, true, true);
}

// Begins without a clear when the drawing can reach every pixel, and returns true; otherwise
// clears to transparent black and returns false. For a 256 by 256 buffer under the caller's
// viewport, x 0 and width 200 leaves a strip untouched and is cleared, while x -10 and width 300
// reaches 290 and counts as covered. frameBuffer_ must not be null.
bool FboTexture::beginCovered() {
    const ViewportRect v = Renderer::getInstance()->getViewport();
    const bool whole = useOwnViewport_ || (v.x <= 0 && v.y <= 0 && v.x + v.width >= frameBuffer_->getWidth() &&
                                           v.y + v.height >= frameBuffer_->getHeight());
    if (multisample_ || !whole) {
        beginWithClear(0, 0, 0, 0, true);
        return false;
    }
    applyTarget();
    return true;
}

void FboTexture::beginToCover() {
    // False from beginCovered means the full clear has already been done, so the clear below runs
    // only on a plain buffer that the viewport covers.
    if (!frameBuffer_ || !beginCovered()) return;
    const float colour[4] = {0, 0, 0, 0};
    frameBuffer_->setClearValues(colour, 1.0f, 0);
    frameBuffer_->clearFBO(false, true, true, false);
}

// On a covered plain buffer nothing is cleared, so old pixels remain until drawn over. The caller
// has to write every pixel without blending to get rid of them.
void FboTexture::beginToOverwrite() {
    if (frameBuffer_) beginCovered();
}

void FboTexture::end() { finish(true); }

void FboTexture::endUnresolved() { finish(false); }

// The resolve comes before restoreFBO, so whatever the blit binds is replaced by the caller's
// target. Without resolve the texture keeps its previous content; on a plain buffer both ways of
// ending are the same.
void FboTexture::finish(bool resolve) {
    if (!frameBuffer_) return;
    if (multisample_) {
        if (resolve) blitFBO(multisampleFrameBuffer_, frameBuffer_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        multisampleFrameBuffer_->restoreFBO();
    } else {
        frameBuffer_->restoreFBO();
    }
    if (useOwnViewport_)
        Renderer::getInstance()->setViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
}

void FboTexture::drawQuad() {
    // Draws nothing until setQuadProgramState has supplied a state, since drawNow returns on a
    // null one.
    if (quad_) quad_->drawNow(quadState_, getTexture());
}

void FboTexture::setQuadProgramState(GLProgramState* state) { keep(quadState_, state); }

// ---- the environment-map generator ----

std::string FboTexture::environmentMapDefines(bool panorama, bool roughness) {
    // The names must match the shader's #ifdef lines letter for letter, odd spelling included. A
    // rough panorama on GL3 gives
    // "USE_DUAL_PARABOLOID;USE_SOURCE_PANORAMA;USE_ROUHNESS_ENV;USE_VDC_BITSHIFT_CODE;".
    std::string defines = "USE_DUAL_PARABOLOID;";
    if (panorama) defines += "USE_SOURCE_PANORAMA;";
    if (roughness) {
        defines += "USE_ROUHNESS_ENV;";
        // Chooses how the shader gets its radical inverse (1 gives 0.5, 2 gives 0.25, 3 gives
        // 0.75). The bit shifts need unsigned integers, which older GLSL lacks; there a table
        // texture is read, from a float channel or, with neither define, from a value packed into
        // four channels.
        if (Configuration::getInstance()->isGL3())
            defines += "USE_VDC_BITSHIFT_CODE;";
        else if (Configuration::getInstance()->supportsTextureFloat())
            defines += "SUPPORT_FLOAT_TEXTURE;";
    }
    return defines;
}

GLProgram* FboTexture::createEnvironmentProgram(bool panorama, bool roughness) {
    return GLProgram::createWithByteArrays(kEnvironmentVertex, kEnvironmentFragment,
                                           environmentMapDefines(panorama, roughness));
}

// Fills the destination with two square halves stacked vertically, one per hemisphere, at each mip
// level. levels is both input and output: the number wanted, then on success the number actually
// made, which can be smaller. On failure it keeps its value.
bool FboTexture::genEnvironmentMap(Texture2DProxy* destination, Texture2DProxy* source, int size, int& levels,
                                   Texture2DProxy* quadTexture, bool panorama, bool rgba, bool roughness) {
    if (!destination || size < 1 || levels < 1) return false;
    const PixelFormat format = rgba ? PixelFormat::RGBA8888 : PixelFormat::RGB565;
    std::vector<MipmapInfo> mips;
    // Size 64 with three levels gives 64x128, 32x64 and 16x32; sides stop at 1. The null data
    // pointers reserve storage only, and the loop below draws the content.
    for (int i = 0, w = size, h = 2 * size; i < levels; ++i, w = std::max(1, w / 2), h = std::max(1, h / 2))
        mips.push_back({nullptr, static_cast<std::size_t>(w) * h});
    if (!destination->initWithMipmaps(mips.data(), levels, format, size, 2 * size)) return false;

    GLProgram* program = createEnvironmentProgram(panorama, roughness);
    if (!program) return false;
    GLProgramState* state = GLProgramState::create(program);
    auto* quad = new ScreenQuad();
    if (!state || !quad->init()) {
        quad->release();
        return false;
    }
    state->setUniformInt("u_flipY", 0);
    // Only the table variants of the shader declare u_vdc_tex; on GL3 the value is computed.
    if (roughness && !Configuration::getInstance()->isGL3())
        state->setUniformTexture("u_vdc_tex", Renderer::getInstance()->getOrCreateVdCCacheTexProxy());

    Renderer* renderer = Renderer::getInstance();
    // Saved here because the level loop sets viewports of its own, and end restores one only when
    // useOwnViewport_ is on.
    const ViewportRect savedViewport = renderer->getViewport();
    auto* target = new FboTexture();
    // The scratch texture exists to give the target a valid colour attachment at init; the loop
    // then attaches the destination's levels in its place.
    auto* scratch = new Texture2DProxy();
    scratch->autorelease();
    bool ok = target->initWithTexture2DProxy(size, 2 * size, scratch, PixelFormat::RGBA8888, false, false);
    int made = 0;
    if (ok) {
        target->begin();
        // With blending and depth off, each quad replaces its half completely, whatever state the
        // caller was drawing with.
        setGLBlend(false);
        setGLDepthTest(false);
        setGLDepthWrite(false);
        const GLint env = program->getUniformLocation("u_Env"), zflip = program->getUniformLocation("u_Zflip");
        const GLint rough = program->getUniformLocation("u_roughness");
        for (int level = 0, a = size; level < levels; ++level, a = std::max(1, a / 2)) {
            // At s_failLevel texture 0 is attached instead, so the check below fails there and the
            // loop stops as it would on a driver that refuses the level.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   level == s_failLevel ? 0 : destination->getName(), level);
            const GLenum error = glGetError();
            // A refused level ends the loop but keeps the finished ones: if level 3 of 5 fails,
            // levels becomes 3 and the result is true. A failure at level 0 makes the whole call
            // false.
            if (error || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                logGLError("code:0x%04X, Could not genDualParaboloid bind texture to framebuffer in lod:%d !", error, level);
                break;
            }
            for (int half = 0; half < 2; ++half) {
                // The program must be in use before the glUniform1i calls below, because they
                // write to the current program.
                state->applyGLProgram(dmath::Mat4::identity());
                state->applyUniforms();
                // The source on a unit of its own (the state's textures start at unit 0).
                GL::bindTextureN(kSourceUnit, source ? source->getName() : 0,
                                 panorama ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
                glUniform1i(env, kSourceUnit);
                // Half 0 looks along positive z, half 1 along negative z. In half 0 the centre of
                // the square gives direction (0, 0, 1), and the circle touching its sides gives z
                // 0. The corners reach slightly into the other hemisphere.
                glUniform1i(zflip, half);
                // A single level has nothing to spread over: roughness 0.
                if (roughness) glUniform1f(rough, levels > 1 ? static_cast<float>(level) / (levels - 1) : 0.0f);
                // Level 1 of size 64 has a = 32, so its halves start at y 0 and y 32. With five
                // levels the roughness runs 0, 0.25, 0.5, 0.75, 1; at 0 all samples fall on the
                // direction itself, so level 0 is an unblurred copy.
                renderer->setViewport(0, half * a, a, a);
                quad->drawNow(state, quadTexture);
            }
            // Counted only after both halves are drawn, so made never includes a half-filled
            // level.
            made = level + 1;
        }
        // The scratch texture goes back as the colour attachment before the frame buffer goes.
        if (Texture2DProxy* texture = target->getTexture())
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
        renderer->setViewport(savedViewport.x, savedViewport.y, savedViewport.width, savedViewport.height);
        target->end();
        ok = made > 0;
    }
    if (ok) levels = made;
    target->release();
    quad->release();
    return ok;
}

// genEnvironmentMap works without an FboTexture object, so its bare address is enough; a change to
// its parameters has to be matched in the generator's function type.
void FboTexture::installEnvironmentMapGenerator() { setEnvironmentMapGenerator(&FboTexture::genEnvironmentMap); }

}  // namespace engine
