#pragma once
// Parsed advance-sprite configurations: the XML form (a sprite-sheet plist and named
// animations of its frames). Parsing touches nothing shared, so it runs on worker 0 too.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SimpleRef;

struct AdvanceSpriteFrameConfig {
    std::string spriteFrameName;
    std::string description;  // UTF-8
    float offsetX = 0, offsetY = 0;
    int circleCount = 1;
    // The palette image the frame was decoded from, set when its sheet holds palette indices
    // (owned by the configuration's images).
    SimpleRef* imageRes = nullptr;
    bool keyFrame = false;
    bool visible = true;
    int line = 0;  // of its element in a text-form configuration, for the reports
};

struct AdvanceSpriteAnimConfig {
    int framesPerSecond = 8;
    std::vector<AdvanceSpriteFrameConfig> frames;
    bool flipX = false, flipY = false;
};

// The palette images of a text-form configuration (the palette-image layer's container).
class AdvanceSpriteImages {
public:
    virtual ~AdvanceSpriteImages() = default;
};

struct AdvanceSpriteConfigData {
    // The sheet plist; for the text form the configuration path (the frames' loaded name).
    std::string plistPath;
    std::map<std::string, AdvanceSpriteAnimConfig> animations;
    std::unique_ptr<AdvanceSpriteImages> container;  // the text form's images, else null
};

enum class AdvanceConfigError { kNone, kUnreadable, kInvalid };

// The XML text (name for the reports); null with the error for unreadable text or a document
// without "Animations" and its "Plist". plistOut takes the "Plist" path.
std::unique_ptr<AdvanceSpriteConfigData> parseAdvanceSpriteXml(std::string text, const std::string& name,
                                                               std::string& plistOut, AdvanceConfigError& error);

}  // namespace engine
