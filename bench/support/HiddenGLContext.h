#pragma once
// Benchmarks that need GL: a hidden window whose context is current on the calling thread, so
// render work runs inline. Run under Xvfb.
#include <cstdlib>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace bench {

inline void ensureHiddenGLContext() {
    static bool ready = [] {
        glfwInit();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* window = glfwCreateWindow(16, 16, "bench", nullptr, nullptr);
        if (!window) return false;
        glfwMakeContextCurrent(window);
        glewExperimental = GL_TRUE;
        return glewInit() == GLEW_OK;
    }();
    if (!ready) std::abort();
}

}  // namespace bench
