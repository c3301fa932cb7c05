/*
 * Filters GL state changes by remembering the last value sent for each kind of state. A request is
 * compared with the one Cache object, stored, and only then passed to GL, so the cache stays true
 * only while such changes go through here. Texture binds share activateUnit, and the blend
 * settings share issueBlendFunc, which builds its call from the stored factors and separate types.
 * Frame buffer binds are the exception: they are sent every time, and the stored name only answers
 * getBoundFramebuffer.
 */
#include "engine/renderer/GLStateCache.h"

#include "engine/base/Configuration.h"
#include "engine/renderer/GLApi.h"

namespace engine::GL {

namespace {

constexpr GLuint kUnset = static_cast<GLuint>(-1);
constexpr std::uint32_t kAttribCount = 16;

// Fields that start at kUnset make the first request reach GL; vao, attribs and framebuffer start
// at 0, as in a new context.
struct Cache {
    GLuint program = kUnset;
    GLuint textures[kMaxTextureUnits];
    GLenum activeUnit = kUnset;
    GLenum blendSource = kUnset;
    GLenum blendDestination = kUnset;
    GLuint vao = 0;
    std::uint32_t attribs = 0;
    GLuint framebuffer = 0;
    std::uint8_t stencilTest = 0;
    std::uint8_t configSeparateType = 0;
    std::uint8_t globalSeparateType = 0;
    std::uint8_t blendEquationFlag = 0;
    StencilBufferTestHandler stencilHandler = nullptr;

    Cache() {
        for (GLuint& texture : textures) texture = kUnset;
    }
};

Cache& cache() {
    static Cache state;
    return state;
}

void issueBlendFunc() {
    const Cache& c = cache();
    // In the separate form source alpha adds nothing: the alpha written is destination alpha times
    // the destination factor.
    if (isKeepDestinationAlpha())
        glApi().blendFuncSeparate(c.blendSource, c.blendDestination, GL_ZERO, c.blendDestination);
    else
        glApi().blendFunc(c.blendSource, c.blendDestination);
}

void activateUnit(GLenum unit) {
    Cache& c = cache();
    if (c.activeUnit == unit) return;
    c.activeUnit = unit;
    glApi().activeTexture(unit);
}

// A changed setting sends the stored blend function again, because blendFunc itself returns early
// when the factors are unchanged.
void setSeparateSetting(std::uint8_t& field, std::uint8_t value) {
    if (field == value) return;
    field = value;
    issueBlendFunc();
}

}  // namespace

void useProgram(GLuint program) {
    if (cache().program == program) return;
    cache().program = program;
    glApi().useProgram(program);
}

void deleteProgram(GLuint program) {
    // GL may reuse a deleted name, and a new program with the same number would otherwise be taken
    // as already in use.
    if (cache().program == program) cache().program = kUnset;
    glApi().deleteProgram(program);
}

void bindTexture2D(GLuint texture) { bindTextureN(0, texture, GL_TEXTURE_2D); }

void bindTexture2DN(GLuint unit, GLuint texture) { bindTextureN(unit, texture, GL_TEXTURE_2D); }

void bindTexture2DForUpdate(GLuint texture) {
    bindTexture2D(texture);
    activateUnit(GL_TEXTURE0);
}

void bindTextureN(GLuint unit, GLuint texture, GLenum target) {
    if (unit >= kMaxTextureUnits) return;
    Cache& c = cache();
    // An equal binding returns before the unit is activated, so callers that need the unit active
    // use activateTextureUnit or bindTexture2DForUpdate.
    if (c.textures[unit] == texture) return;
    c.textures[unit] = texture;
    activateUnit(GL_TEXTURE0 + unit);
    glApi().bindTexture(target, texture);
}

void activateTextureUnit(GLuint unit) {
    if (unit < kMaxTextureUnits) activateUnit(GL_TEXTURE0 + unit);
}

void deleteTexture(GLuint texture) {
    // One texture may sit on several units, so every slot is searched; a reused name would
    // otherwise be skipped as already bound there.
    for (GLuint& cached : cache().textures)
        if (cached == texture) cached = kUnset;
    glApi().deleteTextures(1, &texture);
}

void blendFunc(GLenum source, GLenum destination) {
    Cache& c = cache();
    if (c.blendSource == source && c.blendDestination == destination) return;
    c.blendSource = source;
    c.blendDestination = destination;
    issueBlendFunc();
}

void getBlendFunc(GLenum& source, GLenum& destination) {
    const Cache& c = cache();
    source = c.blendSource;
    destination = c.blendDestination;
}

bool isVAOSupported() { return Configuration::getInstance()->supportsVAO(); }

void bindVAO(GLuint vao) {
    if (!isVAOSupported() || cache().vao == vao) return;
    cache().vao = vao;
    glApi().bindVertexArray(vao);
}

void enableVertexAttribs(std::uint32_t mask) {
    Cache& c = cache();
    // Attribute switches made while a VAO is bound would change that VAO.
    if (isVAOSupported() && c.vao != 0) {
        c.vao = 0;
        glApi().bindVertexArray(0);
    }
    // Only differing bits are switched: from 0b0011 to 0b0101, array 1 goes off, array 2 goes on
    // and array 0 is left alone.
    for (std::uint32_t i = 0; i < kAttribCount; ++i) {
        const std::uint32_t bit = 1u << i;
        if ((mask & bit) == (c.attribs & bit)) continue;
        if (mask & bit)
            glApi().enableVertexAttribArray(i);
        else
            glApi().disableVertexAttribArray(i);
    }
    c.attribs = mask;
}

void bindFramebuffer(GLuint framebuffer) {
    glApi().bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    cache().framebuffer = framebuffer;
}

GLuint getBoundFramebuffer() { return cache().framebuffer; }

void clear(GLbitfield mask) {
    glClear(mask);
    // Mesa's clear takes in a newly bound frame buffer but leaves the fragment programs'
    // window-position transform as the last draw had it: after a draw into the window, a draw
    // into a freshly cleared target had gl_FragCoord running the other way (and the reverse).
    // Setting the read buffer again marks the frame buffers changed for the next draw.
    GLint readBuffer = GL_NONE;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(static_cast<GLenum>(readBuffer));
}

void bindStencilBufferTest(std::uint8_t reference) {
    Cache& c = cache();
    if (c.stencilTest == reference) return;
    // Stored before the handler runs, so a call to getStencilBufferTest from inside it sees the
    // new value.
    c.stencilTest = reference;
    if (c.stencilHandler) c.stencilHandler(reference);
}

std::uint8_t getStencilBufferTest() { return cache().stencilTest; }

void setStencilBufferTestHandler(StencilBufferTestHandler handler) { cache().stencilHandler = handler; }

void invalidateStateCache() {
    Cache& c = cache();
    // Goes first because it also unbinds a bound VAO, which would otherwise take in the
    // element-buffer unbinding below.
    enableVertexAttribs(0);
    glApi().bindBuffer(GL_ARRAY_BUFFER, 0);
    glApi().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    activateUnit(GL_TEXTURE0);
    glApi().bindTexture(GL_TEXTURE_2D, 0);
    glApi().useProgram(0);
    c.program = kUnset;
    for (GLuint& texture : c.textures) texture = kUnset;
    c.blendSource = c.blendDestination = kUnset;
    c.vao = 0;
}

void setConfigBlendFuncSeparateType(std::uint8_t type) { setSeparateSetting(cache().configSeparateType, type); }
void setGlobalBlendFuncSeparateType(std::uint8_t type) { setSeparateSetting(cache().globalSeparateType, type); }
void setBlendEquationFlag(std::uint8_t flag) { setSeparateSetting(cache().blendEquationFlag, flag); }

std::uint8_t getBlendFuncSeparateType() {
    const Cache& c = cache();
    return c.globalSeparateType != 0 ? c.globalSeparateType : c.configSeparateType;
}

// Either type is enough here, while in getBlendFuncSeparateType a nonzero global type hides the
// configured one: with global 2 and configured 1 that reports 2, yet this returns true.
bool isKeepDestinationAlpha() {
    const Cache& c = cache();
    return c.globalSeparateType == 1 || c.configSeparateType == 1;
}

std::uint8_t getBlendEquationFlag() { return cache().blendEquationFlag; }

}  // namespace engine::GL
