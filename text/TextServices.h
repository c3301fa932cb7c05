#pragma once
// Start-up of the text subsystem: the texture module's text renderers (game thread and text
// job), C_sys's text functions, the FreeType label's record handler and the purge step that
// drops the font cache, the pre-load buffer and the create-state callback. Once.
namespace engine {

void installTextServices();

}  // namespace engine
