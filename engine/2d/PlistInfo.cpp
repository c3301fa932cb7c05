/*
 * Turns a sprite sheet's XML into a PlistInfo record. Both public parse functions wrap their input
 * in an XmlFile and share one path: find the frames and metadata dictionaries, read the metadata,
 * then read the frames one by one. Metadata must come first, because its format decides which keys
 * a frame is read from and its size is copied into polygon frames. Key and value texts are passed
 * around as views without copying, so the document has to stay alive until the frame loop ends.
 * Small text parsers for points, rectangles and integer lists serve the frame reader and are also
 * public.
 */
#include "engine/2d/PlistInfo.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <strings.h>

#include "engine/2d/SheetFileCheck.h"
#include "engine/base/Log.h"
#include "files/XmlFile.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine\\2d\\CCSpriteFrameCache";

constexpr auto nameOf = xmlNameView;
constexpr auto valueOf = xmlValueView;

// An element with content reads as its text; one without reads as its name ("true", "false"),
// except an empty "string", which is empty text.
std::string_view plistText(const XmlNode* node) {
    if (node->value_size()) return valueOf(node);
    const std::string_view name = nameOf(node);
    return name == "string" ? std::string_view() : name;
}

// The key/value pairs of one dictionary, looked up by a short linear scan.
class TextPairs {
public:
    // Duplicate keys are all stored, and the lookups below return the first one.
    void add(std::string_view key, std::string_view value) { pairs_.emplace_back(key, value); }
    // A missing key reads as empty text, which the number and shape parsers turn into zeros. Where
    // absence must differ from an empty value, callers ask has() first.
    std::string_view get(std::string_view key) const {
        for (const auto& [k, v] : pairs_)
            if (k == key) return v;
        return {};
    }
    bool has(std::string_view key) const {
        for (const auto& pair : pairs_)
            if (pair.first == key) return true;
        return false;
    }
    void clear() { pairs_.clear(); }

private:
    std::vector<std::pair<std::string_view, std::string_view>> pairs_;
};

// The dictionary that follows the key of that name, else the one at that position.
const XmlNode* dictByKey(const XmlNode* root, std::string_view key) {
    for (const XmlNode* k = root->first_node("key"); k; k = k->next_sibling("key")) {
        // A matching key followed by something other than a dictionary does not end the search; a
        // later key of the same name can still match.
        if (valueOf(k) != key) continue;
        const XmlNode* value = k->next_sibling();
        if (value && nameOf(value) == "dict") return value;
    }
    // Null leaves the choice to the caller, which then falls back to position.
    return nullptr;
}

// A read position over a text, advanced by each successful step. Blanks before a token are
// skipped, so "{ 1 , 2 }" reads like "{1,2}".
struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    void skipBlanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool take(char c) {
        skipBlanks();
        if (i < s.size() && s[i] == c) return ++i, true;
        return false;
    }
    bool number(float& out) {
        skipBlanks();
        const char* begin = s.data() + i;
        if (i < s.size() && *begin == '+') ++begin;  // from_chars takes no plus sign
        const auto [end, error] = std::from_chars(begin, s.data() + s.size(), out);
        // On failure the position stays at the start of the number, and out keeps the value it
        // had.
        if (error != std::errc()) return false;
        i = static_cast<std::size_t>(end - s.data());
        return true;
    }
    // The && chain stops at the first mismatch, when a may already be written; readers therefore
    // discard both values on false.
    bool pair(float& a, float& b) { return take('{') && number(a) && take(',') && number(b) && take('}'); }
};

// Decimal prefixes, as atof and atoi read them (leading blanks skipped, nothing read gives 0).
float toFloat(std::string_view text) {
    Cursor c{text};
    float value = 0;
    return c.number(value) ? value : 0.0f;
}

int toInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    int value = 0;
    // from_chars leaves value untouched when there are no digits or the number does not fit an
    // int, so "abc" and "99999999999" both give 0. "12px" gives 12.
    std::from_chars(text.data() + i, text.data() + text.size(), value);
    return value;
}

// The trailing slash is kept so that a file name can be appended directly; a path without a slash
// gives an empty prefix.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Collects all pairs of the dictionary first, then picks the keys that belong to the format, so
// the order of keys in the sheet does not matter. pairs is passed in so that its storage is reused
// from frame to frame.
bool readFrame(int format, std::string_view name, const XmlNode* dict, const PlistInfo& info, TextPairs& pairs,
               FrameInfo& frame) {
    pairs.clear();
    for (const XmlNode* key = dict->first_node(); key;) {
        const XmlNode* value = key->next_sibling();
        if (!value) return false;  // a key without its value drops the frame
        const std::string_view k = valueOf(key);
        // Booleans are written as empty elements such as <true/>, where the answer is the
        // element's name and the value is empty.
        const bool byName = ((format == 1 || format == 2) && k == "rotated") || (format == 3 && k == "textureRotated");
        if (!(format == 3 && k == "aliases")) pairs.add(k, byName ? nameOf(value) : valueOf(value));
        key = value->next_sibling();
    }
    frame.name.assign(name);
    auto text = [&](std::string_view k) { return pairs.get(k); };
    switch (format) {
        case 0: {
            frame.rect = Rect(toFloat(pairs.get("x")), toFloat(pairs.get("y")), toFloat(pairs.get("width")),
                              toFloat(pairs.get("height")));
            frame.offset = Vec2(toFloat(pairs.get("offsetX")), toFloat(pairs.get("offsetY")));
            const int w = std::abs(toInt(pairs.get("originalWidth"))), h = std::abs(toInt(pairs.get("originalHeight")));
            if (w == 0 || h == 0)
                logDebug("engine: WARNING: originalWidth/Height not found on the SpriteFrame. AnchorPoint won't work "
                         "as expected. Regenrate the .plist");
            frame.originalSize = Size(static_cast<float>(w), static_cast<float>(h));
            break;
        }
        case 1:
        case 2:
            frame.rect = parseRectText(text("frame"));
            // Format 1 shares this branch but never yields a rotated frame, whatever its
            // dictionary holds.
            frame.rotated = format == 2 && pairs.get("rotated") == "true";
            frame.offset = parsePointText(text("offset"));
            frame.originalSize = parseSizeText(text("sourceSize"));
            break;
        default:
            frame.rect = parseRectText(text("textureRect"));
            frame.rotated = pairs.get("textureRotated") == "true";
            frame.offset = parsePointText(text("spriteOffset"));
            frame.originalSize = parseSizeText(text("spriteSourceSize"));
            if (pairs.has("vertices")) {
                parseIntegerList(text("vertices"), frame.vertices);
                parseIntegerList(text("verticesUV"), frame.uvs);
                parseIntegerList(text("triangles"), frame.triangles);
                // Done once here, so whoever uses the record must not reverse the triangles again.
                reverseWinding(frame.triangles);
                frame.polygonTextureSize = info.size;
                frame.polygonOriginalSize = frame.originalSize;
                frame.hasPolygon = true;
            }
            if (pairs.has("anchor")) {
                frame.hasAnchor = true;
                frame.anchor = parsePointText(text("anchor"));
            }
            break;
    }
    return true;
}

}  // namespace

namespace {

std::optional<Vec2> readPoint(std::string_view text) {
    // Reading ends at the closing brace and whatever follows is not looked at, so "{1,2} px" still
    // counts as a point.
    Cursor c{text};
    Vec2 point;
    if (!c.pair(point.x, point.y)) return std::nullopt;
    return point;
}

std::optional<Rect> readRect(std::string_view text) {
    Cursor c{text};
    float x = 0, y = 0, w = 0, h = 0;
    // Outer braces enclose two pairs: "{{2,3},{40,50}}" gives x 2, y 3, width 40 and height 50. A
    // break anywhere yields no rectangle at all, never a half-filled one.
    if (!(c.take('{') && c.pair(x, y) && c.take(',') && c.pair(w, h) && c.take('}'))) return std::nullopt;
    return Rect(x, y, w, h);
}

}  // namespace

Vec2 parsePointText(std::string_view text) { return readPoint(text).value_or(Vec2()); }

bool isPointText(std::string_view text) { return readPoint(text).has_value(); }

Size parseSizeText(std::string_view text) {
    const Vec2 p = parsePointText(text);
    return Size(p.x, p.y);
}

Rect parseRectText(std::string_view text) { return readRect(text).value_or(Rect()); }

bool isRectText(std::string_view text) { return readRect(text).has_value(); }

// Keeps one entry per separator plus one, so positions stay aligned: "3 4  5" becomes 3, 4, 0, 5.
// Empty text becomes a single 0, not an empty list.
void parseIntegerList(std::string_view text, std::vector<int>& list) {
    list.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        list.push_back(toInt(text.substr(start, space == std::string_view::npos ? space : space - start)));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
}

void reverseWinding(std::vector<int>& triangles) {
    // The triple 0 1 2 becomes 2 1 0. The bound i + 2 leaves an incomplete last triple as it is.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i], triangles[i + 2]);
}

std::string sheetTexturePath(const std::string& sheet, const std::string& textureFileName) {
    // For the sheet "ui/a.plist", the name "b.png" gives "ui/b.png"; with no name the result is
    // "ui/a.png".
    if (!textureFileName.empty()) return directoryOf(sheet) + textureFileName;
    const std::size_t dot = sheet.rfind('.');
    return dot == std::string::npos ? sheet : sheet.substr(0, dot) + ".png";
}

namespace {

// On false the record may be partly filled, since fields are written as the steps succeed.
bool parsePlistInfoFile(XmlFile& file, const std::string& fullPath, PlistInfo& info) {
    if (file.empty()) {
        logResError(kSource, "engine::SpriteFrameCache::parsePlistInfoThreadSafe", "ERROR_RES", fullPath.c_str(),
                    kResLoading, "plist load error!");
        return false;
    }
    XmlDocument document;
    file.parse(document);
    const XmlNode* plist = document.first_node("plist");
    if (!plist) {
        logErrorDebug("ERROR:there are no <plist> element!:%s", fullPath.c_str());
        return false;
    }
    const XmlNode* root = plist->first_node("dict");
    if (!root) {
        logErrorDebug("ERROR:there are no <dict> element under plist!");
        return false;
    }
    // By their keys; by position (frames first) only when a sheet lacks them.
    const XmlNode* frames = dictByKey(root, "frames");
    if (!frames) frames = root->first_node("dict");
    if (!frames) {
        logErrorDebug("ERROR:there are no <dict> element under dict!");
        return false;
    }
    const XmlNode* metadata = dictByKey(root, "metadata");
    if (!metadata) metadata = frames->next_sibling("dict");
    // The positional fallbacks can settle on one dictionary for both roles, which would read
    // frames as metadata, so that case is refused.
    if (!metadata || metadata == frames) {
        logErrorDebug("ERROR:there are no <dict> of metadata!");
        return false;
    }
    TextPairs meta;
    bool metadataWhole = true;
    for (const XmlNode* key = metadata->first_node(); key;) {
        const XmlNode* value = key->next_sibling();
        if (!value) {
            // The pairs read so far are kept: the format is still needed for the mistake report,
            // which runs before the parse gives up.
            metadataWhole = false;
            break;
        }
        meta.add(valueOf(key), plistText(value));
        key = value->next_sibling();
    }
    // A sheet without a "format" key reads as format 0.
    const int format = toInt(meta.get("format"));
    reportSheetMistakes(root, format, fullPath);
    if (!metadataWhole) return false;
    info.format = format;
    if (info.format == 3 && meta.has("pixelFormat")) info.pixelFormat = meta.get("pixelFormat") == "RGBA4444" ? 8 : 0;
    if (meta.has("premultiplyAlpha")) {
        info.hasPremultiplyAlpha = true;
        // strcasecmp needs a terminated string, which a view does not promise; hence the copy.
        const std::string value(meta.get("premultiplyAlpha"));
        info.premultiplyAlpha = strcasecmp(value.c_str(), "true") == 0;
    }
    if (meta.has("size")) info.size = parseSizeText(meta.get("size"));
    if (info.format > 3) {
        logErrorDebug("ERROR:plist cache do not support this plist format.");
        return false;
    }
    const std::string textureName(meta.get("textureFileName"));
    info.textureFile = sheetTexturePath(fullPath, textureName);
    if (textureName.empty())
        logErrorDebug("Engine: SpriteFrameCache: Trying to use file %s as texture", info.textureFile.c_str());

    TextPairs pairs;
    for (const XmlNode* key = frames->first_node(); key; key = key->next_sibling("key")) {
        const XmlNode* dict = key->next_sibling();
        if (!dict) continue;
        FrameInfo frame;
        // A frame that cannot be read is left out and the loop goes on, so one bad entry does not
        // lose the sheet.
        if (readFrame(info.format, valueOf(key), dict, info, pairs, frame)) info.frames.push_back(std::move(frame));
    }
    return true;
}

}  // namespace

bool parsePlistInfoThreadSafe(const std::string& fullPath, PlistInfo& info) {
    XmlFile file(fullPath);
    return parsePlistInfoFile(file, fullPath, info);
}

bool parsePlistInfoText(std::string text, const std::string& fullPath, PlistInfo& info) {
    XmlFile file = XmlFile::fromText(std::move(text), fullPath);
    return parsePlistInfoFile(file, fullPath, info);
}

}  // namespace engine
