#pragma once
// Reading a colour-table configuration ("pal project" XML): the named colour records of the
// mask's three channels and the sprites that use the configuration with their mask textures.
#include <map>
#include <string>
#include <vector>

#include "engine/renderer/TColorMatrices.h"

namespace engine {

enum TColorChannel { kTColorRed = 0, kTColorGreen = 1, kTColorBlue = 2 };

struct TColorSpriteEntry {
    std::string name;
    std::string texture;
};

struct TColorConfig {
    std::map<std::string, TColorRecord> channels[3];
    std::vector<TColorSpriteEntry> sprites;
};

// Parses an XML document held in memory. A missing "tcolor" or "colors" element gives no
// colours and still succeeds; malformed XML fails with one "ERROR_RES" line naming the path.
bool parseTColorConfigText(std::string text, const std::string& path, TColorConfig& out);

// Reads the whole file (full path) and parses it; an empty or missing file logs
// "XML load error!" and fails.
bool parseTColorConfigFile(const std::string& fullPath, TColorConfig& out);

}  // namespace engine
