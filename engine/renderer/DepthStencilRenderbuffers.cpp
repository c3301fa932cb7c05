/*
 * Makes depth and stencil renderbuffers and attaches them to the bound frame buffer, so a context
 * and the target frame buffer must be current. One packed buffer is tried first when the caller
 * asks for that format and it is not ruled out. Otherwise, or when that fails, depth and stencil
 * each get their own buffer from a list of formats. Trial results are kept in one static table
 * that steers later calls.
 */
#include "engine/renderer/DepthStencilRenderbuffers.h"

#include <array>

#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

namespace {
enum FormatState : unsigned char { kFailed = 0, kWorks = 1, kUntested = 2 };

struct FormatTables {
    // 0 GL_DEPTH24_STENCIL8, 1 GL_DEPTH_COMPONENT24, 2 GL_DEPTH_COMPONENT16.
    std::array<GLenum, 3> depthFormats{GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT16};
    std::array<FormatState, 3> depthStates{kUntested, kUntested, kUntested};
    // Tried from first to last, so the format with the most stencil bits comes first.
    std::array<GLenum, 4> stencilFormats{GL_STENCIL_INDEX16, GL_STENCIL_INDEX8, GL_STENCIL_INDEX4, GL_STENCIL_INDEX1};
    std::array<FormatState, 4> stencilStates{kUntested, kUntested, kUntested, kUntested};
};

FormatTables& tables() {
    static FormatTables formats;
    return formats;
}

GLint boundRenderbuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    return bound;
}

// Allocates storage for a new renderbuffer; false with the GL error on failure.
bool allocate(GLuint& name, GLenum format, int width, int height, GLenum& error) {
    // The renderbuffer bound before the call is put back below, whether or not the storage could
    // be made.
    const GLint saved = boundRenderbuffer();
    glGenRenderbuffers(1, &name);
    if (!name) return false;
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    // glGetError also reports errors left by earlier GL calls, which is why a format's first test
    // fetches a pending one before coming here.
    error = glGetError();
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(saved));
    return error == GL_NO_ERROR;
}

// Attaches and checks the frame buffer; detaches again on failure.
bool attach(GLenum attachment, GLuint name, GLenum& error, GLenum& status) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
    error = glGetError();
    // Completeness covers the whole frame buffer, so a fault in another attachment fails this
    // format as well.
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (error == GL_NO_ERROR && status == GL_FRAMEBUFFER_COMPLETE) return true;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    return false;
}

bool tryPacked(GLuint& depth, GLuint& stencil, int width, int height) {
    FormatTables& formats = tables();
    Configuration* configuration = Configuration::getInstance();
    if (formats.depthStates[0] == kUntested)
        if (GLenum pending = glGetError())
            logError("Configuration: before glGenRenderbuffers gl error:0x%04X", pending);
    GLenum error = GL_NO_ERROR, status = GL_FRAMEBUFFER_COMPLETE;
    bool ok = allocate(depth, GL_DEPTH24_STENCIL8, width, height, error);
    if (!ok && depth) {
        logError("DRIVER_OLD:Configuration->glRenderbufferStorage GL_DEPTH24_STENCIL8 error:0x%04X", error);
    } else if (ok) {
        // One renderbuffer serves both attachments, so both names come back equal.
        stencil = depth;
        if (!attach(GL_DEPTH_ATTACHMENT, depth, error, status)) {
            logError("DRIVER_OLD:Configuration::gen: framebufferRenderbuffer: GL_DEPTH24_STENCIL8 depth attachment "
                     "error: code:0x%04X or fbErr:0x%04X", error, status);
            ok = false;
        } else if (!attach(GL_STENCIL_ATTACHMENT, depth, error, status)) {
            logError("DRIVER_OLD:Configuration::gen: framebufferRenderbuffer: GL_DEPTH24_STENCIL8 stencil attachment "
                     "error code:0x%04X or fbErr:0x%04X", error, status);
            // The depth half was attached already and must come off before the buffer is deleted.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            ok = false;
        }
    }
    if (ok) {
        formats.depthStates[0] = kWorks;
        return true;
    }
    logError("ERROR_GL:Configuration: Could not gen renderBuffer: depth/stencil buffer format:GL_DEPTH24_STENCIL8, "
             "size:%d, %d", width, height);
    // A failure here rules the packed format out for later calls even if it worked before;
    // trySeparate does so only on a first test.
    formats.depthStates[0] = kFailed;
    configuration->setSupportsPackedDepthStencil(false);
    if (depth) glDeleteRenderbuffers(1, &depth);
    depth = stencil = 0;
    return false;
}

// Log texts for one kind of attachment. Some are used as formats, so their placeholders must match
// the arguments: one code for before and storageFailed, two for attachFailed, and format, width
// and height for formatFailed. The other two are printed as plain strings.
struct SeparateTexts {
    const char* before;
    const char* genFailed;
    const char* storageFailed;
    const char* attachFailed;
    const char* formatFailed;
    const char* noneWorked;
};

// Tries formats[from..] in order, skipping failed ones; answers the renderbuffer or 0.
template <std::size_t N>
GLuint trySeparate(const std::array<GLenum, N>& formats, std::array<FormatState, N>& states, std::size_t from,
                   GLenum attachment, int width, int height, const SeparateTexts& texts) {
    // Set when this call tests a format for the first time; without it the closing message stays
    // silent, so later calls do not repeat it.
    bool firstTest = false;
    for (std::size_t index = from; index < N; ++index) {
        if (states[index] == kFailed) continue;
        if (states[index] == kUntested) {
            firstTest = true;
            if (GLenum pending = glGetError()) logError(texts.before, pending);
        }
        GLuint name = 0;
        GLenum error = GL_NO_ERROR, status = GL_FRAMEBUFFER_COMPLETE;
        bool ok = allocate(name, formats[index], width, height, error);
        if (!name) {
            logError("%s", texts.genFailed);
        } else if (!ok) {
            logError(texts.storageFailed, error);
        } else if (!attach(attachment, name, error, status)) {
            logError(texts.attachFailed, error, status);
            ok = false;
        }
        if (ok) {
            states[index] = kWorks;
            return name;
        }
        logError(texts.formatFailed, formats[index], width, height);
        // A format that worked before keeps its state, so one failure, perhaps due to the size,
        // does not bar it from later calls.
        if (states[index] == kUntested) {
            states[index] = kFailed;
            if (formats[index] == GL_DEPTH_COMPONENT24) Configuration::getInstance()->setSupportsDepth24(false);
        }
        if (name) glDeleteRenderbuffers(1, &name);
    }
    if (firstTest) logError("%s", texts.noneWorked);
    return 0;
}
}  // namespace

// Only the tables go back to untested; support flags cleared in Configuration are not restored
// here.
void resetRenderbufferFormatStates() { tables() = FormatTables{}; }

bool genDepthStencilRenderbuffers(unsigned& depth, unsigned& stencil, int width, int height, unsigned depthFormat) {
    // Names passed in are overwritten without being deleted, so the caller must release any it
    // still owns first.
    depth = stencil = 0;
    FormatTables& formats = tables();
    if (depthFormat == GL_DEPTH24_STENCIL8 && Configuration::getInstance()->supportsPackedDepthStencil() &&
        formats.depthStates[0] != kFailed && tryPacked(depth, stencil, width, height))
        return true;
    // Index 0 is the packed format, so separate depth starts after it: a 24-bit request goes
    // through GL_DEPTH_COMPONENT24 and then GL_DEPTH_COMPONENT16, a 16-bit one only through the
    // latter.
    const std::size_t start = depthFormat == GL_DEPTH_COMPONENT16 ? 2 : 1;
    static const SeparateTexts depthTexts{
        "Configuration: before glGenRenderbuffers depth buffer gl error:0x%04X",
        "ERROR: Configuration::gen: glGenRenderbuffers depth buffer failed!",
        "DRIVER_OLD:Configuration::gen: glRenderbufferStorage: depth attachment error:%d",
        "DRIVER_OLD:Configuration::gen: framebufferRenderbuffer: depth attachment error: code:0x%04X or fbErr:0x%04X",
        "ERROR: Configuration: Could not gen renderBuffer: depth buffer format:0x%04X, size:%d, %d\nNow try another "
        "format",
        "ERROR: This device driver could not support any depth attachment!!!"};
    static const SeparateTexts stencilTexts{
        "Configuration: before glGenRenderbuffers stencil buffer gl error:0x%04X",
        "ERROR: Configuration::gen: glGenRenderbuffers stencil buffer failed!",
        "DRIVER_OLD:Configuration->glRenderbufferStorage: stencil attachment error:%d",
        "DRIVER_OLD:FBOTEX stencil attachment error code:0x%04X or fbErr:0x%04X",
        "ERROR_GL:Configuration Could not gen renderBuffer: stencil buffer format:0x%04X, size:%d, %d\nNow try "
        "another format",
        "ERROR_GL:This device driver could not support any stencil attachment!!!"};
    depth = trySeparate(formats.depthFormats, formats.depthStates, start, GL_DEPTH_ATTACHMENT, width, height,
                        depthTexts);
    // Stencil comes second, with any depth buffer already attached, so its completeness check
    // covers the pair.
    stencil = trySeparate(formats.stencilFormats, formats.stencilStates, 0, GL_STENCIL_ATTACHMENT, width, height,
                          stencilTexts);
    return true;
}

}  // namespace engine
