/*
 * Gives clipping nodes and frame-long effects their own bits in the stencil buffer and brackets
 * their drawing with saved and restored state. A clipping node runs onBeforeVisit, draws its
 * shape, runs onAfterDrawStencil, draws its content and ends with onAfterVisit. A frame effect
 * calls acquireLayer, wraps its draws between a begin step and onEndStencilTest, and calls
 * releaseLayer at the end. Both kinds pick bits through the static current layer and used mask, so
 * they never share one. State is saved from the renderer's cache, not read from GL, which is why
 * each stencil change here is mirrored there.
 */
#include "engine/renderer/StencilStateManager.h"

#include "engine/base/Log.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine\\base\\CCStencilStateManager";
constexpr int kRefusalReportCap = 30;
}  // namespace

// -1 means that no clipping layer is open, so the next search starts at bit 0.
int StencilStateManager::s_currentLayer = -1;
std::uint8_t StencilStateManager::s_usedLayers = 0;
int StencilStateManager::s_stencilBits = 0;
bool StencilStateManager::s_firstUse = true;

StencilCache& rendererStencilCache() { return Renderer::getInstance()->stencilCache(); }

StencilStateManager::StencilStateManager() = default;

StencilStateManager::~StencilStateManager() = default;

void StencilStateManager::resetProcessState() {
    s_currentLayer = -1;
    s_usedLayers = 0;
    s_stencilBits = 0;
    s_firstUse = true;
}

// The flag drops before the query, so GL is asked once even when the query fails. An error left by
// earlier calls is read and logged first, which keeps it from being taken for a failure of the
// query itself.
void StencilStateManager::queryStencilBits() {
    if (!s_firstUse) return;
    s_firstUse = false;
    if (GLenum error = glGetError()) {
        log("glError:0x%04X, StencilStateManager before get GL_STENCIL_BITS", error);
    }
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    if (GLenum error = glGetError()) {
        log("glError:0x%04X, StencilStateManager after get GL_STENCIL_BITS", error);
    } else if (bits < 1) {
        logError("ERROR_GL:Stencil buffer is not enabled.");
    }
    s_stencilBits = bits;
}

// With 8 stencil bits the limit is 8, with 4 bits it is 4, and with none it is 0, so that every
// layer is refused.
int StencilStateManager::getLayerLimit() {
    queryStencilBits();
    return s_stencilBits < kMaxLayers ? s_stencilBits : kMaxLayers;
}

// Skips bits that are held for the frame. With bits 0 and 1 held and no open layer (-1), the
// search passes 0 and 1 and gives 2. It only finds the layer; the caller has to record it.
int StencilStateManager::findFreeLayerAbove(int current) {
    const int limit = getLayerLimit();
    int layer = current + 1;
    while (layer < limit && (s_usedLayers & (1u << layer))) ++layer;
    if (layer >= limit) {
        // Reported like repeated GL errors: a capped number of lines, then one last line.
        static int reports = 0;
        if (reports < kRefusalReportCap)
            logError("ERROR_GL:Stencil layer %d is beyond the %d usable stencil bits; the content is not clipped.",
                     layer, limit);
        else if (reports == kRefusalReportCap)
            logError("ERROR_GL:further stencil layer refusals are ignored.");
        // The counter stops at 31: 30 refusals are reported in full, the next one prints the
        // closing line and later ones are silent.
        if (reports <= kRefusalReportCap) ++reports;
        return -1;
    }
    return layer;
}

// The step back from a layer must skip held bits too. With bit 0 held, going down from layer 1
// gives -1, not 0.
int StencilStateManager::highestFreeLayerBelow(int layer) {
    int below = layer - 1;
    while (below >= 0 && (s_usedLayers & (1u << below))) --below;
    return below;
}

// There is one save slot per object. Each save needs its onEndStencilTest before the same object
// saves again, or the outer state is overwritten and can't be restored.
void StencilStateManager::saveStencilState() {
    const StencilCache& cache = rendererStencilCache();
    saved_ = {cache.enabled,
              cache.writeMask,
              static_cast<GLenum>(cache.function),
              cache.reference,
              cache.valueMask,
              static_cast<GLenum>(cache.fail),
              static_cast<GLenum>(cache.depthFail),
              static_cast<GLenum>(cache.depthPass)};
}

void StencilStateManager::enableStencilTest() {
    glEnable(GL_STENCIL_TEST);
    rendererStencilCache().enabled = true;
}

void StencilStateManager::applyStencil(GLint writeMask, GLenum function, GLint reference, GLint valueMask,
                                       GLenum fail, GLenum depthFail, GLenum depthPass) {
    glStencilMask(static_cast<GLuint>(writeMask));
    glStencilFunc(function, reference, static_cast<GLuint>(valueMask));
    glStencilOp(fail, depthFail, depthPass);
    StencilCache& cache = rendererStencilCache();
    cache.writeMask = writeMask;
    cache.function = static_cast<int>(function);
    cache.reference = reference;
    cache.valueMask = valueMask;
    cache.fail = static_cast<int>(fail);
    cache.depthFail = static_cast<int>(depthFail);
    cache.depthPass = static_cast<int>(depthPass);
}

// Stencil shapes and clearing quads must not leave depth values behind. The previous setting is
// kept so that restoreDepthWrite doesn't turn writing on where it was off before.
void StencilStateManager::disableDepthWrite() {
    RenderState::initialize();
    savedDepthWrite_ = StateBlock::_glState->depthWrite;
    if (savedDepthWrite_) applyGLDepthWrite(false);
}

void StencilStateManager::restoreDepthWrite() { applyGLDepthWrite(savedDepthWrite_); }

// Opens a layer and leaves GL ready for the shape to be drawn into it. The state is saved before
// anything changes, also when the layer is refused, because the later steps restore it in both
// cases.
void StencilStateManager::onBeforeVisit() {
    const int layer = findFreeLayerAbove(s_currentLayer);
    saveStencilState();
    enableStencilTest();
    checkGLErrorInDebug(kSource, "engine::StencilStateManager::onBeforeVisit", 288);
    disableDepthWrite();
    if (layer < 0) {
        // Refused: the shape may neither write nor show; the content keeps the outer layers.
        hasLayer_ = false;
        // GL_NEVER rejects each fragment and the zero write mask protects the stencil bits, so the
        // shape leaves no trace. The current layer stays as it was, and nested nodes go on
        // counting from the outer one.
        applyStencil(0, GL_NEVER, 0, 0, GL_KEEP, GL_KEEP, GL_KEEP);
        return;
    }
    hasLayer_ = true;
    layer_ = layer;
    s_currentLayer = layer;
    const GLint layerBit = 1 << layer;
    mask_ = static_cast<std::uint32_t>(layerBit);
    // The mask gathers this layer's bit and those of the open layers around it, leaving out bits
    // held for the frame. With bit 0 held and layer 1 open, a node on layer 2 gets 4 | 2 = 6.
    for (int lower = 0; lower < layer; ++lower)
        if (!(s_usedLayers & (1u << lower))) mask_ |= 1u << lower;

    // GL_NEVER makes each fragment fail, so nothing reaches the colour buffer and only the fail
    // operation acts on this layer's bit. Normally the quad sets the bit to 0 and the shape then
    // writes 1; inverted, the quad writes 1 and the shape puts 0. Either way the visible content
    // ends up where the bit is 1, so one test serves both modes.
    applyStencil(layerBit, GL_NEVER, layerBit, layerBit, inverted_ ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();
    applyStencil(layerBit, GL_NEVER, layerBit, layerBit, inverted_ ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    // Below a threshold of 1 the shape is drawn with the alpha test program, so its transparent
    // texels can leave the stencil untouched. This comes after the quad, which switches to its own
    // program.
    if (alphaThreshold_ < 1.0f) useAlphaTestProgram();
    checkGLErrorInDebug(kSource, "engine::StencilStateManager::onBeforeVisit", 388);
}

void StencilStateManager::useAlphaTestProgram() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(program_key::kPositionTextureColorAlphaTestNoMV);
    if (!program) return;
    // The location is looked up once and kept until releaseGLObjects resets it to -1.
    if (alphaValueLocation_ < 0) alphaValueLocation_ = program->getUniformLocationForName("CC_alpha_value");
    program->use();
    program->setUniformLocationWith1f(alphaValueLocation_, alphaThreshold_);
}

// Switches from writing the shape to drawing the content.
void StencilStateManager::onAfterDrawStencil() {
    restoreDepthWrite();
    if (!hasLayer_) {
        // A refused layer goes back to the outer stencil state here, so the content is clipped
        // just as its surroundings are. onAfterVisit restores the same values again, which changes
        // nothing.
        onEndStencilTest();
        return;
    }
    const GLint mask = static_cast<GLint>(mask_);
    // A pixel passes only where all bits of the mask are set. With layers 0 and 1 nested the mask
    // is 3, so a pixel inside the inner shape but outside the outer one holds 2 and is rejected.
    glStencilFunc(GL_EQUAL, mask, mask_);
    // With keep in all three cases the content can't change the bits it is tested against,
    // although the write mask still covers this layer.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    checkGLErrorInDebug(kSource, "engine::StencilStateManager::onAfterDrawStencil", 438);
    StencilCache& cache = rendererStencilCache();
    cache.function = GL_EQUAL;
    cache.reference = cache.valueMask = mask;
    cache.fail = cache.depthFail = cache.depthPass = GL_KEEP;
}

void StencilStateManager::onAfterVisit() {
    onEndStencilTest();
    if (!hasLayer_) return;
    // Hands the current layer back to the enclosing node. Layers must close in the reverse order
    // of opening. A refused node returns above, since it never moved the current layer.
    s_currentLayer = highestFreeLayerBelow(layer_);
    hasLayer_ = false;
    layer_ = 0;
    mask_ = 0;
}

void StencilStateManager::onEndStencilTest() {
    glStencilFunc(saved_.function, saved_.reference, static_cast<GLuint>(saved_.valueMask));
    glStencilOp(saved_.fail, saved_.depthFail, saved_.depthPass);
    glStencilMask(static_cast<GLuint>(saved_.writeMask));
    StencilCache& cache = rendererStencilCache();
    // The test is switched off only if it was off at the save. A nested node finds it on and
    // leaves it on for the node around it.
    if (!saved_.enabled && cache.enabled) {
        glDisable(GL_STENCIL_TEST);
        cache.enabled = false;
    }
    cache.writeMask = saved_.writeMask;
    cache.function = static_cast<int>(saved_.function);
    cache.reference = saved_.reference;
    cache.valueMask = saved_.valueMask;
    cache.fail = static_cast<int>(saved_.fail);
    cache.depthFail = static_cast<int>(saved_.depthFail);
    cache.depthPass = static_cast<int>(saved_.depthPass);
    checkGLErrorInDebug(kSource, "engine::StencilStateManager::onEndStencilTest", 499);
}

// Holds a bit until releaseLayer, across any number of draws. The bit goes into the used mask and
// the current layer drops below it, so the hold doesn't count as nesting. From a fresh start the
// first call takes bit 0 and the second takes bit 1, and the current layer is -1 after both.
void StencilStateManager::acquireLayer() {
    const int layer = findFreeLayerAbove(s_currentLayer);
    if (layer < 0) {
        hasLayer_ = false;
        return;
    }
    hasLayer_ = true;
    layer_ = layer;
    s_usedLayers = static_cast<std::uint8_t>(s_usedLayers | (1u << layer));
    s_currentLayer = highestFreeLayerBelow(layer);
}

// A second call, or one after a refused acquire, finds hasLayer_ false and leaves the used mask
// alone.
void StencilStateManager::releaseLayer() {
    if (hasLayer_ && s_usedLayers != 0) s_usedLayers = static_cast<std::uint8_t>(s_usedLayers & ~(1u << layer_));
    hasLayer_ = false;
    mask_ = 0;
    layer_ = 0;
}

// Unlike a clipping node's mask, this one holds a single bit, so the effect ignores the clipping
// layers around it. For layer 2 the mask is 4.
GLint StencilStateManager::beginFrameLayerDraw() {
    mask_ = 1u << layer_;
    saveStencilState();
    enableStencilTest();
    return static_cast<GLint>(mask_);
}

// Sets the layer's bit to 1, not 0, over the whole viewport: each fragment fails and GL_REPLACE
// writes the reference. A bit of 1 means "not drawn yet" to the two draw steps below. The saved
// stencil state stays pending, so onEndStencilTest must follow.
void StencilStateManager::clearStencilValue() {
    if (!hasLayer_) return;
    const GLint mask = beginFrameLayerDraw();
    checkGLErrorInDebug(kSource, "engine::StencilStateManager::clearStencilValue", 551);
    disableDepthWrite();
    applyStencil(mask, GL_NEVER, mask, mask, GL_REPLACE, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();
    restoreDepthWrite();
}

void StencilStateManager::onBeginStencilDrawKeepContent() {
    if (!hasLayer_) return;
    const GLint mask = beginFrameLayerDraw();
    // Draws everything regardless of the bit and sets the bit to 0 wherever a fragment lands, so a
    // later no-repeat draw leaves those pixels alone.
    applyStencil(mask, GL_ALWAYS, mask, mask, GL_REPLACE, GL_ZERO, GL_ZERO);
    checkGLErrorInDebug(kSource, "engine::StencilStateManager::onBeginStencilDrawKeepContent", 613);
}

void StencilStateManager::onBeginStencilDrawNoRepeat() {
    if (!hasLayer_) return;
    // Uses the mask left by an earlier clearStencilValue or onBeginStencilDrawKeepContent.
    // acquireLayer doesn't set it, so one of these has to run first.
    const GLint mask = static_cast<GLint>(mask_);
    saveStencilState();
    enableStencilTest();
    // Each pixel passes once: drawing clears its bit.
    applyStencil(1 << layer_, GL_EQUAL, mask, mask, GL_KEEP, GL_ZERO, GL_ZERO);
    checkGLErrorInDebug(kSource, "engine::StencilStateManager::onBeginStencilDrawNoRepeat", 652);
}

// Covers the viewport with one quad under whatever stencil state the caller has set. The callers
// here use GL_NEVER, so its white colour never shows.
void StencilStateManager::drawFullScreenQuadClearStencil() {
    static const GLfloat kCorners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    const bool useVAO = GL::isVAOSupported();
    // The buffer is built on first use and again after releaseGLObjects has zeroed the name.
    if (!quadVBO_) {
        if (useVAO) {
            glGenVertexArrays(1, &quadVAO_);
            GL::bindVAO(quadVAO_);
        }
        glGenBuffers(1, &quadVBO_);
        glBindBuffer(GL_ARRAY_BUFFER, quadVBO_);
        glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
        if (useVAO) {
            glEnableVertexAttribArray(0);
            // The vertex array records the buffer bound at this moment, so the pointer must be set
            // before the buffer is unbound.
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            GL::bindVAO(0);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        checkGLErrorInDebug(kSource, "engine::StencilStateManager::drawFullScreenQuadClearStencil", 140);
    }
    Renderer* renderer = Renderer::getInstance();
    // Kept by value because the renderer's matrix is replaced next. With identity matrices the
    // corners at -1 and 1 are clip coordinates and reach the viewport's edges. The old matrix goes
    // back even when the program is missing.
    const dmath::Mat4 projection = renderer->getProjectionMatrix();
    renderer->setProjectionMatrix(dmath::Mat4::identity());

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(program_key::kPosition_uColor);
    if (program) {
        if (colorLocation_ < 0) colorLocation_ = program->getUniformLocationForName("u_color");
        program->use();
        program->setUniformsForBuiltins(dmath::Mat4::identity());
        program->setUniformLocationWith4f(colorLocation_, 1, 1, 1, 1);
        if (useVAO) {
            GL::bindVAO(quadVAO_);
        } else {
            // Without vertex arrays the attribute setup isn't stored anywhere, so it is repeated
            // for each draw.
            glBindBuffer(GL_ARRAY_BUFFER, quadVBO_);
            GL::enableVertexAttribs(1);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (useVAO) GL::bindVAO(0);
        checkGLErrorInDebug(kSource, "engine::StencilStateManager::drawFullScreenQuadClearStencil", 196);
        renderer->addDrawStats(1, 4);
    }
    renderer->setProjectionMatrix(projection);
}

// Zeroed names and locations of -1 make the next use create the buffer and look up the uniforms
// again, as a new GL context needs.
void StencilStateManager::releaseGLObjects() {
    if (quadVBO_) glDeleteBuffers(1, &quadVBO_);
    quadVBO_ = 0;
    if (quadVAO_ && GL::isVAOSupported()) {
        GL::bindVAO(0);
        glDeleteVertexArrays(1, &quadVAO_);
    }
    quadVAO_ = 0;
    colorLocation_ = -1;
    alphaValueLocation_ = -1;
}

}  // namespace engine
