#pragma once
// Sprite-sheet fixtures written in code: a 16 x 16 PNG in four quadrants and plists of the
// four formats over it. Image rows run top to bottom, so texture y grows downward.
#include <fstream>
#include <string>
#include <vector>

#include "RenderGroupPixelSupport.h"

namespace engine::testing {

// The 16 x 16 quadrant PNG the sheets cut.
inline std::string writeSheetPng(const std::string& folder, const std::string& name = "sheet.png") {
    return writeQuadrantPng(folder + "/" + name, 16);
}

inline std::string writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A plist around the frames dictionary's entries and the metadata's.
inline std::string plistText(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>frames</key><dict>" +
           frames + "</dict>\n<key>metadata</key><dict>" + metadata + "</dict>\n</dict></plist>\n";
}

inline std::string entry(const std::string& key, const std::string& value, const char* element = "string") {
    return "<key>" + key + "</key><" + element + ">" + value + "</" + element + ">";
}

inline std::string boolEntry(const std::string& key, bool value) {
    return "<key>" + key + "</key>" + (value ? "<true/>" : "<false/>");
}

inline std::string frame(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}

inline std::string metadata(int format, const std::string& texture, const std::string& more = "") {
    return entry("format", std::to_string(format), "integer") + entry("textureFileName", texture) +
           entry("size", "{16,16}") + more;
}

// Format 0: "red" the bottom-left quadrant, with its original size.
inline std::string format0Sheet(const std::string& texture) {
    return plistText(frame("red", entry("x", "0", "real") + entry("y", "8", "real") + entry("width", "8", "real") +
                                      entry("height", "8", "real") + entry("offsetX", "1", "real") +
                                      entry("offsetY", "-1", "real") + entry("originalWidth", "-10", "integer") +
                                      entry("originalHeight", "10", "integer")),
                     metadata(0, texture));
}

// Format 2: "green" plain; "strip" 4 x 8 of the top-right quadrant stored rotated (shown 8 x 4).
inline std::string format2Sheet(const std::string& texture) {
    return plistText(frame("green", entry("frame", "{{8,8},{8,8}}") + entry("offset", "{0,0}") +
                                        boolEntry("rotated", false) + entry("sourceSize", "{8,8}")) +
                         frame("strip", entry("frame", "{{8,0},{8,4}}") + entry("offset", "{2,3}") +
                                            boolEntry("rotated", true) + entry("sourceSize", "{10,6}")),
                     metadata(2, texture));
}

// Format 3: "poly" the whole texture as one triangle (left edge and bottom edge), an anchor and
// an alias; "blue" plain.
inline std::string format3Sheet(const std::string& texture, bool withSize = true) {
    const std::string polygon = entry("vertices", "0 0 0 16 16 16") + entry("verticesUV", "0 0 0 16 16 16") +
                                entry("triangles", "0 1 2");
    std::string meta = entry("format", "3", "integer") + entry("textureFileName", texture);
    if (withSize) meta += entry("size", "{16,16}");
    return plistText(
        frame("poly", entry("textureRect", "{{0,0},{16,16}}") + boolEntry("textureRotated", false) +
                          entry("spriteOffset", "{0,0}") + entry("spriteSourceSize", "{16,16}") +
                          entry("spriteSize", "{16,16}") + polygon + entry("anchor", "{0.25,0.75}") +
                          "<key>aliases</key><array><string>triangle</string></array>") +
            frame("blue", entry("textureRect", "{{0,0},{8,8}}") + boolEntry("textureRotated", false) +
                              entry("spriteOffset", "{0,0}") + entry("spriteSourceSize", "{8,8}") +
                              entry("spriteSize", "{8,8}")),
        meta);
}

}  // namespace engine::testing
