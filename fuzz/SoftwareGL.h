#pragma once
// A GL context for the render side's tasks of a harness, which has no window.

namespace fuzz {

// Makes Mesa's software renderer current on this thread, with GLEW's entry points loaded, the
// first time it is called; later calls do nothing. Aborts when no such context can be made.
void makeSoftwareGLCurrent();

}  // namespace fuzz
