#pragma once
// Depth and stencil renderbuffers for the bound frame buffer (Configuration::gen). Formats are
// tried in a fixed order and each one's first test is remembered for the whole run, so a
// format that failed is never tried again. Render thread only.
namespace engine {

// Creates and attaches the renderbuffers; names that could not be made are left at 0 and the
// log says why. Always answers true.
bool genDepthStencilRenderbuffers(unsigned& depth, unsigned& stencil, int width, int height, unsigned depthFormat);

// Forgets what the tests of earlier calls found (for tests of the trial order).
void resetRenderbufferFormatStates();

}  // namespace engine
