#pragma once
// Process-wide values the scripts set through C_sys and the engine reads. They keep their
// values across a script restart. Game thread.
#include <cstdint>
#include <string>

namespace engine::Python::sys {

// The command line kept for the scripts: the process's arguments joined by spaces until a
// script (or start-up) sets another.
const std::string& commandLine();
void setCommandLine(std::string text);

// How many server commands the classic network client hands to the scripts per frame (8).
uint8_t serverCommandsPerFrame();
void setServerCommandsPerFrame(uint8_t count);

// While true, minimising and restoring the window skip the background hooks.
bool isBackgroundPauseDisabled();
void setBackgroundPauseDisabled(bool disabled);

bool isDebugDrawEnabled();
void setDebugDrawEnabled(bool enabled);

// The default texture extension: ".png" until set; a text without a leading '.' gets one.
const std::string& defaultTextureExtension();
void setDefaultTextureExtension(const std::string& extension);

}  // namespace engine::Python::sys
