#pragma once
// Fallbacks of GL entry points to their ARB and EXT forms after glewInit.
namespace engine {

// Instanced drawing through the ARB entry points when the core ones are missing; frame-buffer
// entry points from ARB_framebuffer_object or EXT_framebuffer_object. False when frame buffers
// are not usable.
bool bindFramebufferEntryPoints();

}  // namespace engine
