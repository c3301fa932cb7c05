#pragma once
// A sprite sheet read straight from its XML into texts and numbers: what making its frames
// needs, nothing typed. Kept per sheet by the frame cache's information cache, parsed on any
// thread.
#include <string>
#include <string_view>
#include <vector>

#include "engine/kit/Math.h"

namespace engine {

struct FrameInfo {
    std::string name;
    Size polygonTextureSize;
    Size polygonOriginalSize;
    std::vector<int> vertices, uvs, triangles;  // triangles already with reversed winding
    Rect rect;                                  // pixels
    Vec2 offset;
    Size originalSize;
    Vec2 anchor;
    bool rotated = false, hasAnchor = false, hasPolygon = false;
};

struct PlistInfo {
    int format = 0;
    int pixelFormat = 0;  // 8 for an RGBA4444 format-3 sheet, else 0 (the current default)
    std::string textureFile;
    Size size;
    std::vector<FrameInfo> frames;
    bool hasPremultiplyAlpha = false;
    bool premultiplyAlpha = true;
};

// The information parse of a sheet at its full path; false with a logged reason. The record's
// format is set even when a later step fails (formats above 3 go the dictionary road).
bool parsePlistInfoThreadSafe(const std::string& fullPath, PlistInfo& info);
// The same over bytes already in memory (named for reports).
bool parsePlistInfoText(std::string text, const std::string& fullPath, PlistInfo& info);

// "{a,b}" and "{{x,y},{w,h}}"; any other shape reads as zeros.
Vec2 parsePointText(std::string_view text);
// Whether the text has the shape of a point (or size), or of a rectangle.
bool isPointText(std::string_view text);
bool isRectText(std::string_view text);
Size parseSizeText(std::string_view text);
Rect parseRectText(std::string_view text);
// Space-separated integers: (spaces + 1) entries, an empty entry reads as 0.
void parseIntegerList(std::string_view text, std::vector<int>& list);
// Swaps the first and third entry of every triple.
void reverseWinding(std::vector<int>& triangles);
// The texture beside a sheet: "textureFileName" relative to the sheet, else the sheet's name
// with its extension replaced by ".png" (unchanged without ".").
std::string sheetTexturePath(const std::string& sheet, const std::string& textureFileName);

}  // namespace engine
