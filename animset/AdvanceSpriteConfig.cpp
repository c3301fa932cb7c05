/*
 * Reads the XML form of a configuration into plain data. parseAdvanceSpriteXml walks the "Anim"
 * elements under "Animations" and has frameOf turn each "frame" with an id into a frame entry,
 * noting its line for later reports. Missing optional attributes take defaults, while a missing
 * "Plist" refuses the whole document.
 */
#include "animset/AdvanceSpriteConfig.h"

#include <cstdio>
#include <cstdlib>

#include "files/FileMistake.h"
#include "files/XmlFile.h"
#include "utils/IconvText.h"

namespace engine {

namespace {

const char* attribute(const XmlNode* node, const char* name) {
    const auto* a = node->first_attribute(name);
    return a ? a->value() : nullptr;
}

int intAttribute(const XmlNode* node, const char* name, int fallback) {
    // A value that is not a number reads as 0, not as the fallback, which serves only for an
    // absent attribute.
    const char* value = attribute(node, name);
    return value ? std::atoi(value) : fallback;
}

// Text that cannot be converted is kept byte for byte. The pointer must not be null.
std::string fromGbk(const char* text) {
    std::string out;
    IconvText gbk("UTF-8", "GBK");
    if (gbk.valid() && gbk.convertExact(text, out)) return out;
    return text;
}

AdvanceSpriteFrameConfig frameOf(const XmlNode* node) {
    AdvanceSpriteFrameConfig frame;
    // The caller has checked that id is there; a std::string cannot be assigned from null.
    frame.spriteFrameName = attribute(node, "id");
    if (const char* offset = attribute(node, "offset")) {
        float x = 0, y = 0;
        // Both numbers must be read or the offset stays 0,0. The sign of y is turned: "(3,5)"
        // gives offsetX 3 and offsetY -5.
        if (std::sscanf(offset, "(%f,%f)", &x, &y) == 2) frame.offsetX = x, frame.offsetY = -y;
    }
    // Counts below 1 are raised, so "0" or a word that is no number still shows the frame once.
    frame.circleCount = std::max(1, intAttribute(node, "circlecount", 1));
    frame.keyFrame = intAttribute(node, "iskeyframe", 0) != 0;
    if (const char* description = attribute(node, "framedescription")) frame.description = fromGbk(description);
    frame.visible = intAttribute(node, "isvisible", 1) != 0;
    return frame;
}

}  // namespace

std::unique_ptr<AdvanceSpriteConfigData> parseAdvanceSpriteXml(std::string text, const std::string& name,
                                                               std::string& plistOut, AdvanceConfigError& error) {
    const std::string given = text;  // the parse writes into its buffer; lines are counted here
    TextLineCounter lines(given);
    XmlFile file = XmlFile::fromText(std::move(text), name);
    XmlDocument document;
    if (file.empty() || !file.parse(document)) {
        error = file.empty() ? AdvanceConfigError::kUnreadable : AdvanceConfigError::kInvalid;
        return nullptr;
    }
    const XmlNode* root = document.first_node("Animations");
    const XmlNode* plist = root ? root->first_node("Plist") : nullptr;
    if (!plist) {
        error = AdvanceConfigError::kInvalid;
        return nullptr;
    }
    auto config = std::make_unique<AdvanceSpriteConfigData>();
    const char* path = attribute(plist, "path");
    // An absent path is no error here: the empty text makes resolvePlistPath try the
    // configuration's own name.
    plistOut = path ? path : "";
    for (const XmlNode* anim = root->first_node("Anim"); anim; anim = anim->next_sibling("Anim")) {
        const char* animName = attribute(anim, "name");
        if (!animName) continue;
        AdvanceSpriteAnimConfig animation;
        animation.framesPerSecond = intAttribute(anim, "framesPerSecond", 8);
        animation.flipX = intAttribute(anim, "flipX", 0) != 0;
        animation.flipY = intAttribute(anim, "flipY", 0) != 0;
        for (const XmlNode* frame = anim->first_node("frame"); frame; frame = frame->next_sibling("frame"))
            if (attribute(frame, "id")) {
                animation.frames.push_back(frameOf(frame));
                // Node names point into the file's buffer, so the difference is the element's
                // offset in the text.
                const auto offset = static_cast<std::size_t>(frame->name() - file.data());
                animation.frames.back().line = static_cast<int>(lines.lineOf(offset));
            }
        // Of two animations with the same name, the later one replaces the earlier.
        config->animations[animName] = std::move(animation);
    }
    error = AdvanceConfigError::kNone;
    return config;
}

}  // namespace engine
