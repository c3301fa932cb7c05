/*
 * Keeps one set of values for the whole process in a function-local static, which the getters and
 * setters reach through settings() without a lock. The command line is read from the system on
 * first use unless one was set before. The texture extension is not held here but passed through
 * to GlobalFunc.
 */
#include "script/sys/SysSettings.h"

#include <optional>

#include "files/TextureExtension.h"
#include "platform/TextFile.h"

namespace engine::Python::sys {
namespace {

struct Settings {
    // No value means neither read nor set yet. An empty text that was set counts as a value, so
    // commandLine() does not replace it.
    std::optional<std::string> commandLine;
    uint8_t serverCommandsPerFrame = 8;
    bool backgroundPauseDisabled = false;
    bool debugDraw = false;
};

Settings& settings()
{
    static Settings values;
    return values;
}

}  // namespace

// The process's own arguments joined by spaces, as start-up keeps them.
std::string processCommandLine()
{
    std::string text = platform::readTextFile("/proc/self/cmdline");
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    // Arguments are separated by NUL bytes. For "game", NUL, "-w", NUL, the loop above drops the
    // last NUL and this one gives "game -w".
    for (char& c : text)
        if (c == '\0')
            c = ' ';
    return text;
}

// The reference points at the stored text, so a later setCommandLine changes what it shows; copy
// it to keep the old text.
const std::string& commandLine()
{
    if (!settings().commandLine)
        settings().commandLine = processCommandLine();
    return *settings().commandLine;
}

void setCommandLine(std::string text) { settings().commandLine = std::move(text); }

uint8_t serverCommandsPerFrame() { return settings().serverCommandsPerFrame; }
void setServerCommandsPerFrame(uint8_t count) { settings().serverCommandsPerFrame = count; }

bool isBackgroundPauseDisabled() { return settings().backgroundPauseDisabled; }
void setBackgroundPauseDisabled(bool disabled) { settings().backgroundPauseDisabled = disabled; }

bool isDebugDrawEnabled() { return settings().debugDraw; }
void setDebugDrawEnabled(bool enabled) { settings().debugDraw = enabled; }

const std::string& defaultTextureExtension() { return GlobalFunc::GetDefaultTxtExt(); }

void setDefaultTextureExtension(const std::string& extension) { GlobalFunc::SetDefaultTxtExt(extension); }

}  // namespace engine::Python::sys
