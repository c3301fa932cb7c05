/*
 * Turns colour-table XML into named records for three channels and a list of sprite entries. The
 * file function loads the text and hands it to the text function, which walks the elements and
 * adds what it finds to the caller's structure. Neither clears that structure first, so callers
 * pass a fresh one.
 */
#include "engine/renderer/TColorConfig.h"

#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "files/XmlFile.h"

namespace engine {

namespace {

constexpr const char* kSourceFile = "ZQTColorManager";
constexpr const char* kFunction = "engine::TColorManager::parseTColorConfig";

// A missing attribute and an empty one both give an empty string, so callers can't tell them
// apart.
std::string attributeText(const XmlNode* node, const char* name) {
    const auto* attribute = node->first_attribute(name);
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// The first child element of any name, then every following sibling named "color".
void readChannel(const XmlNode* list, std::map<std::string, TColorRecord>& out) {
    if (!list) return;
    for (const XmlNode* color = list->first_node(); color; color = color->next_sibling("color")) {
        // A repeated name overwrites the earlier record, so the last one in the document wins. A
        // colour without a name is stored under the empty string.
        out[attributeText(color, "name")] = parseTColorValue(attributeText(color, "value"));
    }
}

}  // namespace

bool parseTColorConfigText(std::string text, const std::string& path, TColorConfig& out) {
    // The shared loader reports a malformed document once and leaves it empty.
    XmlFile file = XmlFile::fromText(std::move(text), path);
    XmlDocument document;
    if (!file.parse(document)) return false;
    const XmlNode* root = document.first_node("tcolor");
    if (!root) return true;
    if (const XmlNode* colors = root->first_node("colors")) {
        // The order must match TColorChannel, because the loop index is used as the channel
        // number.
        static const char* const kChannelNames[3] = {"red", "green", "blue"};
        for (int channel = 0; channel < 3; ++channel) {
            readChannel(colors->first_node(kChannelNames[channel]), out.channels[channel]);
        }
    }
    if (const XmlNode* sprites = root->first_node("sprites")) {
        for (const XmlNode* sprite = sprites->first_node("sprite"); sprite; sprite = sprite->next_sibling("sprite")) {
            // Entries keep document order and duplicates, so a sprite listed twice is applied
            // twice and the later texture counts.
            out.sprites.push_back({attributeText(sprite, "name"), attributeText(sprite, "texture")});
        }
    }
    return true;
}

bool parseTColorConfigFile(const std::string& fullPath, TColorConfig& out) {
    FileUtils* files = FileUtils::getInstance();
    // An empty path or a missing FileUtils ends in the same empty text as an unreadable file and
    // takes the same error branch.
    std::string text = files && !fullPath.empty() ? files->getStringFromFile(fullPath, true) : std::string();
    if (text.empty()) {
        logResError(kSourceFile, kFunction, "ERROR_RES", fullPath.c_str(), kResLoading, "XML load error!");
        return false;
    }
    return parseTColorConfigText(std::move(text), fullPath, out);
}

}  // namespace engine
