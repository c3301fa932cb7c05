#include "fuzz/SoftwareGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// Surfaceless: no display server is needed, and nothing is ever drawn to a surface.
bool makeContextCurrent() {
    auto platformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = platformDisplay ? platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                         : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
        return false;
    // A configuration must name a surface type; the platform offers pbuffer ones only.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count == 0) return false;
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return false;
    // The GL entry points are loaded before GLX's, which has no display here.
    const GLenum loaded = glewInit();
    return loaded == GLEW_OK || loaded == GLEW_ERROR_NO_GLX_DISPLAY;
}

}  // namespace

void makeSoftwareGLCurrent() {
    static const bool ready = makeContextCurrent();
    if (ready) return;
    std::fputs("fuzz: no software GL context (EGL, surfaceless Mesa)\n", stderr);
    std::abort();
}

}  // namespace fuzz
