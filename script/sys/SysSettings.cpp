#include "script/sys/SysSettings.h"

namespace engine::Python::sys {
namespace {

struct Settings {
    std::string commandLine;
    uint8_t serverCommandsPerFrame = 8;
    bool backgroundPauseDisabled = false;
    bool debugDraw = false;
    std::string textureExtension = ".png";
};

Settings& settings()
{
    static Settings values;
    return values;
}

}  // namespace

const std::string& commandLine() { return settings().commandLine; }
void setCommandLine(std::string text) { settings().commandLine = std::move(text); }

uint8_t serverCommandsPerFrame() { return settings().serverCommandsPerFrame; }
void setServerCommandsPerFrame(uint8_t count) { settings().serverCommandsPerFrame = count; }

bool isBackgroundPauseDisabled() { return settings().backgroundPauseDisabled; }
void setBackgroundPauseDisabled(bool disabled) { settings().backgroundPauseDisabled = disabled; }

bool isDebugDrawEnabled() { return settings().debugDraw; }
void setDebugDrawEnabled(bool enabled) { settings().debugDraw = enabled; }

const std::string& defaultTextureExtension() { return settings().textureExtension; }

void setDefaultTextureExtension(const std::string& extension)
{
    if (extension.empty())
        settings().textureExtension = ".png";
    else if (extension[0] != '.')
        settings().textureExtension = "." + extension;
    else
        settings().textureExtension = extension;
}

}  // namespace engine::Python::sys
