/*
 * Makes OpenGL calls usable under their core names when the driver offers them only as ARB or EXT
 * functions. It reassigns the function pointers that GLEW loads, so glewInit has to run first,
 * with a current context. Instanced drawing is patched first and on its own; the frame-buffer part
 * then stops at the first source it finds: core, ARB, then EXT. The result speaks for frame
 * buffers only.
 */
#include "engine/window/GlewBinding.h"

#include <cstring>

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

namespace {
bool hasExtension(const char* name) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A null string from glGetString counts as not supported. The match is by substring, so
    // "EXT_framebuffer_object" finds "GL_EXT_framebuffer_object".
    return extensions && std::strstr(extensions, name);
}

void bindExtFramebufferEntryPoints() {
    glIsRenderbuffer = glIsRenderbufferEXT;
    glBindRenderbuffer = glBindRenderbufferEXT;
    glDeleteRenderbuffers = glDeleteRenderbuffersEXT;
    glGenRenderbuffers = glGenRenderbuffersEXT;
    glRenderbufferStorage = glRenderbufferStorageEXT;
    glGetRenderbufferParameteriv = glGetRenderbufferParameterivEXT;
    glIsFramebuffer = glIsFramebufferEXT;
    glBindFramebuffer = glBindFramebufferEXT;
    glDeleteFramebuffers = glDeleteFramebuffersEXT;
    glGenFramebuffers = glGenFramebuffersEXT;
    glCheckFramebufferStatus = glCheckFramebufferStatusEXT;
    glFramebufferTexture1D = glFramebufferTexture1DEXT;
    glFramebufferTexture2D = glFramebufferTexture2DEXT;
    glFramebufferTexture3D = glFramebufferTexture3DEXT;
    glFramebufferRenderbuffer = glFramebufferRenderbufferEXT;
    glGetFramebufferAttachmentParameteriv = glGetFramebufferAttachmentParameterivEXT;
    glGenerateMipmap = glGenerateMipmapEXT;
    // Blitting and multisampling are extensions of their own, so each is looked up before its
    // pointer is replaced.
    if (hasExtension("GL_EXT_framebuffer_blit")) glBlitFramebuffer = glBlitFramebufferEXT;
    if (hasExtension("GL_EXT_framebuffer_multisample"))
        glRenderbufferStorageMultisample = glRenderbufferStorageMultisampleEXT;
}
}  // namespace

bool bindFramebufferEntryPoints() {
    // Replaced as a pair: if either core pointer is missing, both go to ARB, and only when ARB has
    // both.
    if ((!glDrawElementsInstanced || !glVertexAttribDivisor) && glDrawElementsInstancedARB && glVertexAttribDivisorARB) {
        glDrawElementsInstanced = glDrawElementsInstancedARB;
        glVertexAttribDivisor = glVertexAttribDivisorARB;
    }
    if (glGenFramebuffers) return true;
    Director::getInstance()->getScheduler()->performFunctionInGameThread(
        [] { logError("ERROR_GL:OpenGL: glGenFramebuffers is nullptr, try to detect an extension"); });
    Configuration::getInstance()->setSupportsPackedDepthStencil(false);
    if (hasExtension("ARB_framebuffer_object")) {
        // GLEW has bound the ARB names already, where the driver has them.
        log("OpenGL: ARB_framebuffer_object is supported");
        // The extension string alone is not enough here; the pointer itself decides.
        return glGenFramebuffers != nullptr;
    }
    if (hasExtension("EXT_framebuffer_object")) {
        log("OpenGL: EXT_framebuffer_object is supported");
        bindExtFramebufferEntryPoints();
        return true;
    }
    log("OpenGL: No framebuffers extension is supported");
    log("OpenGL: Any call to Fbo will crash!");
    return false;
}

}  // namespace engine
