/*
 * Answers the configuration's questions about the driver by asking GL directly, mostly through two
 * helpers that turn a failed query into an empty string or 0. Nothing is kept between calls, so
 * each answer reflects the context current at that moment. A query the driver rejects leaves its
 * error pending for takeError().
 */
#include "engine/renderer/GLConfigurationProbe.h"

#include "engine/renderer/GLHeaders.h"

namespace engine {

namespace {
// glGetString returns null for a name the context does not accept, and a std::string must not be
// built from null.
std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// glGetIntegerv leaves the variable untouched on an error, so the initial 0 becomes the answer.
int glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}
}  // namespace

// Reading the error also clears it, so a second call does not report the same one.
int GLConfigurationProbe::takeError() { return static_cast<int>(glGetError()); }
std::string GLConfigurationProbe::vendor() { return glText(GL_VENDOR); }
std::string GLConfigurationProbe::renderer() { return glText(GL_RENDERER); }
std::string GLConfigurationProbe::version() { return glText(GL_VERSION); }

// Core profile contexts reject GL_EXTENSIONS in glGetString, so the text comes back empty. The
// names are then joined with single spaces, the same shape as the classic string, so callers can
// search either alike.
std::string GLConfigurationProbe::extensions() {
    std::string text = glText(GL_EXTENSIONS);
    if (!text.empty() || !glGetStringi) return text;
    // Contexts that list extensions one by one only.
    const int count = glInteger(GL_NUM_EXTENSIONS);
    for (int index = 0; index < count; ++index) {
        if (const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(index))) {
            if (!text.empty()) text += ' ';
            text += reinterpret_cast<const char*>(name);
        }
    }
    return text;
}

int GLConfigurationProbe::maxTextureSize() { return glInteger(GL_MAX_TEXTURE_SIZE); }
int GLConfigurationProbe::maxCombinedTextureUnits() { return glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS); }
int GLConfigurationProbe::maxTextureImageUnits() { return glInteger(GL_MAX_TEXTURE_IMAGE_UNITS); }
int GLConfigurationProbe::maxVaryingComponents() { return glInteger(GL_MAX_VARYING_COMPONENTS); }
int GLConfigurationProbe::compressedFormatCount() { return glInteger(GL_NUM_COMPRESSED_TEXTURE_FORMATS); }

// The driver writes as many values as it has formats, whatever the vector's size, so count must be
// the result of compressedFormatCount(). Zero or a negative count gives an empty list without a GL
// call.
std::vector<int> GLConfigurationProbe::compressedFormats(int count) {
    std::vector<GLint> formats(static_cast<std::size_t>(count > 0 ? count : 0), 0);
    if (!formats.empty()) glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
    return {formats.begin(), formats.end()};
}

// Tests the loaded entry points: a draw call and a divisor call are both needed, each in its core
// or its ARB form.
bool GLConfigurationProbe::hasInstancing() {
    return (glDrawElementsInstanced || glDrawElementsInstancedARB) && (glVertexAttribDivisor || glVertexAttribDivisorARB);
}

// Sums the four channel sizes, for example 8 + 8 + 8 + 8 = 32.
int GLConfigurationProbe::desktopColorDepth() {
    return glInteger(GL_RED_BITS) + glInteger(GL_GREEN_BITS) + glInteger(GL_BLUE_BITS) + glInteger(GL_ALPHA_BITS);
}

}  // namespace engine
