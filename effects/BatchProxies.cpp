/*
 * Draws batches of effect quads and ribbon strips through OpenGL. initFromResource copies the
 * resource's plain values at once and posts a render task that takes the texture references and
 * builds the shader states, plus the buffers for quads. submit stores the matrices and queues the
 * draw command, on the main queue or in post-processing slots. onDraw then binds textures, saves
 * and changes GL state, picks the normal or refracting program, draws and restores what it saved.
 * The cached uniform entries belong to programState, so both are renewed together whenever the
 * flags change.
 */
#include "effects/BatchProxies.h"

#include "effects/EffectShaderCache.h"
#include "effects/EmitterResKinds.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Configuration.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/UniformValue.h"
#include "engine/renderer/VertexBuffer.h"

#include <vector>

namespace Eff3D {

using engine::GLProgramState;
using engine::Mat4;
using engine::PostProcessRouting;
using engine::StateBlock;
using engine::Texture2DProxy;
using F = EffectShaderCache::Flag;

namespace {

constexpr const char* kSource = "engine\\extensions\\ZQEffect\\ZQEffectCommand";

void post(std::function<void()> task) { engine::ThreadTaskManager::getInstance()->postRenderTask(std::move(task)); }

// Nulling the pointer makes a second call do nothing, so rebuilding and destruction can both use
// it.
template <class T>
void releaseAndClear(T*& object) {
    if (object) object->release();
    object = nullptr;
}

// Textures that are not powers of two get clamped, linear sampling when they are made.
Texture2DProxy* proxyOfTexture(engine::Texture2D* texture) {
    if (!texture) return nullptr;
    if (!texture->isPowerOfTwo()) texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    return texture->getProxy();
}

// A null texture unbinds the unit and leaves the wrap mode alone. Wrap is stored in the texture
// object, not the unit, so it is set on each bind in case another user of the same texture changed
// it. glTexParameteri acts on the active unit, hence the activation first.
void bindWithWrap(GLuint unit, Texture2DProxy* texture, GLenum wrap) {
    engine::GL::bindTexture2DN(unit, texture ? texture->getName() : 0);
    if (!texture) return;
    engine::GL::activateTextureUnit(unit);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
}

// n & (n - 1) clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero and negative
// sizes count as no power of two.
bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Null when the state is missing, so users of a cached entry test it before writing.
engine::UniformValue* entry(GLProgramState* state, const char* name) {
    return state ? state->getUniformValue(name) : nullptr;
}

}  // namespace

// Flags are only added to those passed in. useZQ2DShader has no effect unless HSL is enabled.
std::uint32_t MaterialShaderFlags(std::uint32_t flags, const EffectMaterialValues& m) {
    if (m.hslEnabled) flags |= F::kHSL | (m.useZQ2DShader ? F::kHSLSecondForm : 0u);
    if (m.tColorEnabled) flags |= F::kTColor;
    return flags;
}

// The first value is for colour, the second for alpha, which adds in each case. With both factors
// one, source 0.25 and destination 1.0, kind 1 gives -0.75, clamped to 0 in an ordinary colour
// buffer, and kind 2 gives 0.75. Kinds 3 and 4 fall back to adding where min and max blending is
// unsupported.
std::pair<GLenum, GLenum> BlendEquationsOf(int kind, bool minMaxSupported) {
    switch (kind) {
        case 1: return {GL_FUNC_SUBTRACT, GL_FUNC_ADD};
        case 2: return {GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD};
        case 3: return {minMaxSupported ? GL_MIN : GL_FUNC_ADD, GL_FUNC_ADD};
        case 4: return {minMaxSupported ? GL_MAX : GL_FUNC_ADD, GL_FUNC_ADD};
        default: return {GL_FUNC_ADD, GL_FUNC_ADD};
    }
}

// --- shared by the three twins ---

EffectBatchProxy::~EffectBatchProxy() {
    releaseAndClear(texture);
    releaseStates();
}

// Runs before the render task, so that task need not read the resource. The texture proxy is only
// noted here; adoptTextures takes the reference later.
void EffectBatchProxy::takeResourceValues(const CTexturedEmitterRes& res) {
    m_PendingTexture = proxyOfTexture(res.m_Texture);
    blendSrc = res.m_BlendFunc.first;
    blendDst = res.m_BlendFunc.second;
    blendEquation = res.m_BlendEquation;
    brightness = res.m_Brightness;
    depthTest = res.m_DepthTest;
    refractionEnabled = res.m_Refraction;
}

void EffectBatchProxy::adoptTextures() { keepTexture(texture, m_PendingTexture); }

// The new texture is retained before the old one is released: if both are the same object,
// releasing first could destroy it. Null keeps what the slot already holds.
void EffectBatchProxy::keepTexture(Texture2DProxy*& slot, Texture2DProxy* texture) {
    if (!texture) return;
    texture->retain();
    if (slot) slot->release();
    slot = texture;
}

void EffectBatchProxy::applyMaterial(const EffectMaterialValues& material) {
    if (!drawable()) return;
    // Starts from the layout's flags rather than those of the last material, so a feature that has
    // been switched off drops out of the shader again. The uniforms below must follow this call,
    // because it replaces the state that holds them.
    createProgramStates(MaterialShaderFlags(layout.shaderFlags, material));
    if (!programState) return;
    // Hue is scaled from degrees and the other two from percent: hue 90 and saturation 50 become
    // 0.25 and 0.5.
    if (material.hslEnabled)
        programState->setUniformVec3("u_hsl", float(material.hue) / 360.0f, float(material.saturation) / 100.0f,
                                     float(material.bright) / 100.0f);
    if (material.tColorEnabled) programState->setUniformMat4("u_T_ColorR", material.tColorMatrix.m);
}

// Family 0 is used for lines and quads, 1 for ribbons. The result carries one reference that the
// caller owns and drops with releaseAndClear. setAttributes supplies the vertex layout of the
// concrete class. Null means no state could be made.
GLProgramState* EffectBatchProxy::buildState(int family, std::uint32_t flags) const {
    GLProgramState* state = GLProgramState::create(EffectShaderCache::getInstance()->getProgram(family, flags));
    if (!state) return nullptr;
    state->retain();
    setAttributes(state);
    return state;
}

void EffectBatchProxy::releaseStates() {
    releaseAndClear(programState);
    releaseAndClear(refractionProgramState);
}

void EffectBatchProxy::submit(const Mat4& model, const Mat4& view, const Mat4& viewProjection,
                              std::uint16_t batchFlags, std::uint32_t) {
    // Stored in the proxy because drawing happens later, when the queued command runs; a second
    // submit before that would overwrite them.
    modelMatrix = model, viewMatrix = view, viewProjMatrix = viewProjection;
    engine::RenderQueues* queues = engine::RenderQueues::getInstance();
    PostProcessRouting* routing = PostProcessRouting::get();
    if (batchFlags == 0 || !routing) {
        queues->addCommand(&command);
        return;
    }
    const std::uint8_t enabled = routing->enabledFlags();
    // Bloom is an additional pass and does not return, whereas refraction takes the place of the
    // main queue. With batchFlags 0x11 and both effects enabled, the command goes to the bloom and
    // refraction slots only; with just bloom enabled, it goes to the bloom slot and the main
    // queue.
    if ((batchFlags & 1) && (enabled & PostProcessRouting::kBloomBit))
        routing->addCommand(PostProcessRouting::kBloomSlot, &command);
    if ((batchFlags & 0x10) && (enabled & PostProcessRouting::kRefractionBit)) {
        // The proxy becomes a refraction client only if the slot accepted its command.
        if (routing->addCommand(PostProcessRouting::kRefractionSlot, &command)) {
            routing->addRefractionClient(this);
            refractionActive = true;
            refractionMark = false;
        }
        return;
    }
    queues->addCommand(&command);
}

// Can return null when no state was built. Callers ask after beginDrawState, so on null they must
// call endDrawState before leaving.
GLProgramState* EffectBatchProxy::stateOfDraw() {
    if (!refracting()) return programState;
    GLProgramState* state = refractionProgramState;
    PostProcessRouting* routing = PostProcessRouting::get();
    if (routing && (routing->enabledFlags() & PostProcessRouting::kRefractionBit)) routing->setRefractionUniforms(state);
    return state;
}

void EffectBatchProxy::bindMainTexture() {
    if (overrideTexture) {
        // Both sides must be powers of two to repeat, since OpenGL ES 2 cannot repeat other sizes:
        // 256x128 repeats, 256x100 is clamped.
        const bool repeat = powerOfTwo(overrideTexture->getPixelsWide()) && powerOfTwo(overrideTexture->getPixelsHigh());
        bindWithWrap(0, overrideTexture, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    } else {
        bindWithWrap(0, texture, GL_REPEAT);
    }
}

// Pairs with endDrawState, which needs the values saved here. A refracting draw uses plain alpha
// blending in place of the resource's factors.
void EffectBatchProxy::beginDrawState() {
    if (refracting())
        engine::GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        engine::GL::blendFunc(blendSrc, blendDst);
    // Kind 0 issues no call and relies on the equation already being add, which endDrawState
    // restores after the other kinds.
    if (blendEquation != 0) {
        const auto [colour, alpha] =
            BlendEquationsOf(blendEquation, engine::Configuration::getInstance()->supportsBlendMinMax());
        glBlendEquationSeparate(colour, alpha);
    }
    engine::RenderState::initialize();
    const StateBlock& gl = *StateBlock::_glState;
    // Must be read before the apply calls below change them.
    cullFaceBefore_ = gl.cullFace, depthTestBefore_ = gl.depthTest, depthWriteBefore_ = gl.depthWrite;
    blendBefore_ = gl.blend;
    // Without culling both faces show, and without depth writes the blended pieces of an effect do
    // not hide one another.
    engine::applyGLCullFace(false);
    engine::applyGLDepthTest(depthTest);
    engine::applyGLDepthWrite(false);
    engine::applyGLBlend(true);
}

void EffectBatchProxy::endDrawState() {
    if (blendEquation != 0) glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    engine::applyGLCullFace(cullFaceBefore_);
    engine::applyGLDepthTest(depthTestBefore_);
    engine::applyGLDepthWrite(depthWriteBefore_);
    engine::applyGLBlend(blendBefore_);
}

// Buffers are unbound so that later code using client-side arrays does not have its pointers taken
// as offsets into them. Errors are checked before the state is restored, and so are reported under
// the drawing function's name.
void EffectBatchProxy::finishDraw(std::uint32_t vertices, const char* function) {
    engine::Renderer::getInstance()->addDrawStats(1, vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    engine::checkGLErrorInDebug(kSource, function, __LINE__);
    endDrawState();
}

// --- lines and quads ---

LineEmitterBatchProxy::~LineEmitterBatchProxy() {
    releaseAndClear(vertexBuffer);
    releaseAndClear(indexBuffer);
}

bool LineEmitterBatchProxy::initFromResource(const CTexturedEmitterRes& res, std::uint32_t capacity,
                                             const EffectVertexLayout& vertexLayout) {
    takeResourceValues(res);
    takeKindValues(res);
    layout = vertexLayout;
    auto* buffer = new engine::VertexBuffer();
    // capacity counts quads, at four vertices each. On failure the reference from new is dropped,
    // no task is posted and vertexBuffer stays unset.
    if (!buffer->init(layout.stride, int(capacity * 4), GL_DYNAMIC_DRAW)) {
        buffer->release();
        return false;
    }
    vertexBuffer = buffer;
    const std::uint32_t flags = layout.shaderFlags;
    // The task holds the proxy by plain pointer, so the proxy must still exist when it runs.
    // Textures and GL objects are left to it because they need the render thread's context.
    post([this, capacity, flags] {
        adoptTextures();
        initBuffers(capacity, flags);
    });
    return true;
}

void LineEmitterBatchProxy::takeKindValues(const CTexturedEmitterRes& res) {
    gridColumns = res.m_GridColumns, gridRows = res.m_GridRows;
    // A resource of another kind leaves edgeAttenuation as it was; the quad override sets its own
    // afterwards.
    if (const auto* line = dynamic_cast<const CLineEmitterRes*>(&res)) edgeAttenuation = line->m_EdgeAttenuation;
}

// Does the GL half of initFromResource. The index pattern does not depend on the effect's data, so
// it is filled once here and each draw uses a leading part of it.
void LineEmitterBatchProxy::initBuffers(std::uint32_t capacity, std::uint32_t shaderFlags) {
    if (!vertexBuffer) return;
    createProgramStates(shaderFlags);
    releaseAndClear(indexBuffer);
    vertexBuffer->initGL();
    indexBuffer = engine::IndexBuffer::create(engine::IndexBuffer::INDEX_TYPE_SHORT_16, int(capacity * 6),
                                              GL_STATIC_DRAW);
    if (!indexBuffer) return;
    indexBuffer->retain();
    indexBuffer->initGL();
    std::vector<std::uint16_t> indices(std::size_t(capacity) * 6);
    for (std::uint32_t k = 0; k < capacity; ++k) {
        // Two triangles share the diagonal from the first to the third corner: quad 2 starts at
        // vertex 8 and gives 8, 9, 10, 8, 10, 11. Indices have 16 bits, so capacity must not
        // exceed 16384 quads, whose last vertex is 65535.
        const auto first = std::uint16_t(4 * k);
        const std::uint16_t quad[6] = {first, std::uint16_t(first + 1), std::uint16_t(first + 2),
                                       first, std::uint16_t(first + 2), std::uint16_t(first + 3)};
        std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(6 * k));
    }
    indexBuffer->updateIndices(indices.data(), int(indices.size()), 0);
}

void LineEmitterBatchProxy::setAttributes(GLProgramState* state) const {
    const auto stride = GLsizei(layout.stride);
    // With a vertex buffer bound, GL takes the pointer argument as a byte offset into that buffer.
    auto at = [](std::int32_t offset) { return reinterpret_cast<const void*>(std::intptr_t(offset)); };
    state->setVertexAttribPointer("ea_postex", 4, GL_FLOAT, GL_FALSE, stride, at(0));
    state->setVertexAttribPointer("ea_offset", 3, GL_FLOAT, GL_FALSE, stride, at(layout.offset));
    // The mask tells which optional fields the vertices carry: 0x28, for instance, adds colour (8)
    // and rotation (0x20) to the two fixed ones. Colour bytes are normalized, so 255 reads as 1.0.
    if (layout.attributeMask & 8) state->setVertexAttribPointer("ea_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(layout.color));
    if (layout.attributeMask & 0x10) state->setVertexAttribPointer("ea_uvAni", 2, GL_FLOAT, GL_FALSE, stride, at(layout.uvAni));
    if (layout.attributeMask & 0x40)
        state->setVertexAttribPointer("ea_alphaCulling", 1, GL_FLOAT, GL_FALSE, stride, at(layout.alphaCulling));
    if (layout.attributeMask & 0x20)
        state->setVertexAttribPointer("ea_rotation", 1, GL_FLOAT, GL_FALSE, stride, at(layout.rotation));
}

// Called from the render task at first and again by applyMaterial. The blend pair adds at most one
// of the two colour flags, and the refracting program gets the same flags plus its own.
void LineEmitterBatchProxy::createProgramStates(std::uint32_t flags) {
    releaseAndClear(programState);
    if (blendSrc == GL_SRC_COLOR && blendDst == GL_ONE_MINUS_SRC_COLOR) flags |= F::kOneMinusSrcColor;
    if (blendSrc == GL_SRC_COLOR && blendDst == GL_ONE) flags |= F::kOneColor;
    programState = buildState(0, flags);
    // Fetched anew because the previous entries belonged to the state just released.
    m_MatView = entry(programState, "u_matView");
    m_MatViewProj = entry(programState, "u_matViewProj");
    m_Param0 = entry(programState, "u_Param0");
    m_EdgeAttenuation = entry(programState, "u_EdgeAttenuation");
    m_DisplayColor = entry(programState, "u_displayColor");
    if (refractionEnabled) {
        releaseAndClear(refractionProgramState);
        refractionProgramState = buildState(0, flags | F::kRefraction);
    }
}

void LineEmitterBatchProxy::onDraw(std::int32_t quads) {
    if (!vertexBuffer || !indexBuffer || quads <= 0) return;
    bindOwnTextures();
    bindMainTexture();
    beginDrawState();
    GLProgramState* state = stateOfDraw();
    if (!state) {
        endDrawState();
        return;
    }
    const float param0[4] = {brightness, float(gridColumns), float(gridRows), 0};
    // The cached entries belong to programState, so the refracting state has its uniforms set by
    // name. u_Param0 is looked up first because that program may not have it.
    if (state != programState) {
        state->setUniformMat4("u_matView", viewMatrix.m);
        state->setUniformMat4("u_matViewProj", viewProjMatrix.m);
        if (state->getUniformValue("u_Param0")) state->setUniformVec4("u_Param0", param0[0], param0[1], param0[2], 0);
        state->setUniformVec4("u_displayColor", displayColor.x, displayColor.y, displayColor.z, displayColor.w);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->getVBO());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->getVBO());
    state->applyGLProgram(engine::toDirectorMatrix(modelMatrix));
    state->applyAttributes(true);
    if (state == programState) {
        if (m_MatView) m_MatView->setMat4(viewMatrix.m);
        if (m_MatViewProj) m_MatViewProj->setMat4(viewProjMatrix.m);
        if (m_Param0) m_Param0->setVec4(param0);
        if (m_EdgeAttenuation) m_EdgeAttenuation->setFloat(edgeAttenuation);
        if (m_DisplayColor) m_DisplayColor->setVec4(&displayColor.x);
    }
    // Sends the values set above, so those assignments have to come before it.
    state->applyUniforms();
    // The null pointer means offset 0 in the bound index buffer. Ten quads draw 60 indices; quads
    // must stay within the capacity given at init.
    glDrawElements(GL_TRIANGLES, GLsizei(6 * quads), GL_UNSIGNED_SHORT, nullptr);
    finishDraw(std::uint32_t(6 * quads), drawFunction());
}

QuadEmitterBatchProxy::~QuadEmitterBatchProxy() {
    releaseAndClear(maskTexture);
    releaseAndClear(alphaCullingTexture);
}

void QuadEmitterBatchProxy::takeKindValues(const CTexturedEmitterRes& res) {
    LineEmitterBatchProxy::takeKindValues(res);
    // An unchecked cast: a quad proxy must be initialized from a CQuadEmitterRes.
    const auto& quad = static_cast<const CQuadEmitterRes&>(res);
    edgeAttenuation = quad.m_EdgeAttenuation;
    m_PendingMask = quad.m_MaskTexture ? quad.m_MaskTexture->getProxy() : nullptr;
    // With alpha culling off this stays null, so a new proxy binds texture 0 on unit 2.
    m_PendingAlphaCull = quad.m_UseAlphaCull ? proxyOfTexture(quad.m_AlphaCullTexture) : nullptr;
}

// Overrides the step called by the base class's render task, so the extra textures are retained in
// the same task as the main one.
void QuadEmitterBatchProxy::adoptTextures() {
    EffectBatchProxy::adoptTextures();
    keepTexture(maskTexture, m_PendingMask);
    keepTexture(alphaCullingTexture, m_PendingAlphaCull);
}

void QuadEmitterBatchProxy::bindOwnTextures() {
    bindWithWrap(1, maskTexture, GL_CLAMP_TO_EDGE);
    bindWithWrap(2, alphaCullingTexture, GL_REPEAT);
}

// --- ribbons ---

RibbonEmitterBatchProxy::~RibbonEmitterBatchProxy() {
    // Gives back the use counted in the posted task; the flag keeps the count balanced if that
    // task has not run.
    if (m_PoolUser) engine::Renderer::getInstance()->getVertexBufferAllocator().addUsage(-1);
    releaseAndClear(secondTexture);
}

// No vertex buffer is created here: a ribbon draws from the one handed to onDraw and only
// registers as a user of the renderer's allocator.
void RibbonEmitterBatchProxy::initFromResource(const CRibbonEmitterRes& res, std::uint32_t shaderFlags) {
    takeResourceValues(res);
    m_PendingSecond = res.m_MaskTexture ? res.m_MaskTexture->getProxy() : nullptr;
    layout.shaderFlags = shaderFlags;
    post([this, shaderFlags] {
        adoptTextures();
        engine::Renderer::getInstance()->getVertexBufferAllocator().addUsage(1);
        m_PoolUser = true;
        createProgramStates(shaderFlags);
    });
}

void RibbonEmitterBatchProxy::adoptTextures() {
    EffectBatchProxy::adoptTextures();
    keepTexture(secondTexture, m_PendingSecond);
}

void RibbonEmitterBatchProxy::setAttributes(GLProgramState* state) const {
    // Three position floats take 12 bytes, two texture coordinates 8 and the colour 4, which gives
    // the offsets 0, 12 and 20 and the stride of 24.
    constexpr GLsizei stride = 24;
    state->setVertexAttribPointer("ea_pos", 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    state->setVertexAttribPointer("ea_texCoord", 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
    state->setVertexAttribPointer("ea_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(20));
}

void RibbonEmitterBatchProxy::createProgramStates(std::uint32_t flags) {
    releaseAndClear(programState);
    programState = buildState(1, flags);
    if (refractionEnabled) {
        releaseAndClear(refractionProgramState);
        refractionProgramState = buildState(1, flags | F::kRefraction);
    }
    m_MatViewProj = entry(programState, "u_matViewProj");
    m_DisplayColor = entry(programState, "u_displayColor");
    m_Brightness = entry(programState, "u_Brightness");
}

// The vertices come from a buffer supplied by the caller. Nothing is drawn, and no GL state
// touched, when it is null or the count is not positive.
void RibbonEmitterBatchProxy::onDraw(engine::VertexBuffer* buffer, std::int32_t vertices, std::int32_t first) {
    if (!buffer || vertices <= 0) return;
    bindMainTexture();
    bindWithWrap(1, secondTexture, GL_CLAMP_TO_EDGE);
    beginDrawState();
    GLProgramState* state = stateOfDraw();
    if (!state) {
        endDrawState();
        return;
    }
    if (state != programState) {
        // The refracting program reads the colour and brightness too.
        state->setUniformMat4("u_matViewProj", viewProjMatrix.m);
        state->setUniformVec4("u_displayColor", displayColor.x, displayColor.y, displayColor.z, displayColor.w);
        if (state->getUniformValue("u_Brightness")) state->setUniformFloat("u_Brightness", brightness);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer->getVBO());
    state->applyGLProgram(engine::toDirectorMatrix(modelMatrix));
    state->applyAttributes(true);
    if (state == programState) {
        if (m_MatViewProj) m_MatViewProj->setMat4(viewProjMatrix.m);
        if (m_DisplayColor) m_DisplayColor->setVec4(&displayColor.x);
        if (m_Brightness) m_Brightness->setFloat(brightness);
    }
    state->applyUniforms();
    // first counts vertices, not bytes: 100 starts at byte 2400 with the 24-byte stride. A strip
    // of n vertices makes n - 2 triangles, so 10 vertices give 8.
    glDrawArrays(GL_TRIANGLE_STRIP, first, vertices);
    finishDraw(std::uint32_t(vertices), "engine::RibbonEmitterBatchProxy::onDraw");
}

}  // namespace Eff3D
