/*
 * Reads a text bitmap-font description and builds a font and its atlas from it. parseFntConfig
 * splits the text into lines and picks the fields by each line's first word, using pairsOf and
 * number. FontFNT::create loads the file, has it parsed, then loads and retains every page
 * texture, giving up the whole font if one fails. createFontAtlas converts the stored characters
 * into letter definitions, and getHorizontalKerning answers from the parsed pairs.
 */
#include "text/FontFNT.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileMistake.h"
#include "files/FileUtils.h"
#include "text/FontAtlas.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/2d/CCFontFNT";

// key=value pairs of one line; quoted values keep their spaces.
std::map<std::string_view, std::string_view> pairsOf(std::string_view line) {
    // Keys and values are views into the line, so the text being parsed must outlive the map. A
    // repeated key keeps its last value.
    std::map<std::string_view, std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        const std::string_view key = line.substr(keyStart, i - keyStart);
        // A word without "=" is dropped. The scan has stopped at a blank or at the end of the
        // line, so the next round still moves forward.
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::size_t valueStart = i;
        if (i < line.size() && line[i] == '"') {
            // The value starts after the opening quote and ends before the closing one; without a
            // closing quote it runs to the end of the line.
            valueStart = ++i;
            while (i < line.size() && line[i] != '"') ++i;
            out[key] = line.substr(valueStart, i - valueStart);
            if (i < line.size()) ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            out[key] = line.substr(valueStart, i - valueStart);
        }
    }
    return out;
}

// The pairs of one line, and where a value that is no number is told.
struct Line {
    std::map<std::string_view, std::string_view> pairs;
    int number = 0;
    FntConfig::BadValue* badValue = nullptr;
};

// Reads a whole number, giving the fallback when the key is absent. "12px" returns 12 and "abc"
// returns the fallback, as does a number too large for int; each of these is noted as a bad value.
int number(const Line& line, std::string_view key, int fallback = 0) {
    const auto it = line.pairs.find(key);
    if (it == line.pairs.end()) return fallback;
    int value = fallback;
    const std::string_view text = it->second;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return value;
    // Only the first bad value of the file is kept; later ones do not overwrite it.
    if (line.badValue->where.empty())
        *line.badValue = {"line " + std::to_string(line.number), quotedWord(text) + " for " + quotedWord(key)};
    return result.ec == std::errc() ? value : fallback;  // a number its text starts with still reads
}

std::string_view firstWord(std::string_view line) {
    std::size_t end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    return line.substr(0, end);
}

}  // namespace

// Returns nothing when the file cannot serve as a font, but passes over lines with unknown tags
// and characters or kernings with codes out of range. A line that starts with a blank has an empty
// tag and is ignored.
std::optional<FntConfig> parseFntConfig(std::string_view text) {
    FntConfig config;
    bool common = false;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        ++lineNumber;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // With Windows line ends the carriage return would otherwise stick to the last value, and
        // "xadvance=9" would be noted as a bad number.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view tag = firstWord(line);
        const Line pairs{pairsOf(line.substr(tag.size())), lineNumber, &config.badValue};
        if (tag == "info") {
            // The sign is dropped, so size=-32 is stored as 32. This size becomes part of every
            // letter key in createFontAtlas.
            config.fontSize = std::abs(number(pairs, "size"));
        } else if (tag == "common") {
            common = true;
            config.lineHeight = number(pairs, "lineHeight");
            config.base = number(pairs, "base");
        } else if (tag == "page") {
            // The fallback of -1 makes a page line without an id fail the range test below,
            // instead of passing for page 0.
            const int id = number(pairs, "id", -1);
            const auto file = pairs.pairs.find("file");
            if (id < 0 || id >= FntConfig::kMaxPages || file == pairs.pairs.end() || file->second.empty()) return std::nullopt;
            config.pages[id] = std::string(file->second);
        } else if (tag == "char") {
            const int id = number(pairs, "id", -1);
            if (id < 0 || id > 0xFFFF) continue;  // outside UTF-16 units: never shown
            FntCharacter c;
            c.id = static_cast<std::uint16_t>(id);
            c.x = number(pairs, "x");
            c.y = number(pairs, "y");
            c.width = number(pairs, "width");
            c.height = number(pairs, "height");
            c.xOffset = number(pairs, "xoffset");
            c.yOffset = number(pairs, "yoffset");
            c.xAdvance = number(pairs, "xadvance");
            c.page = number(pairs, "page");
            // A negative size or a page number out of range refuses the whole file. A page in
            // range that has no page line is accepted here, and createFontAtlas skips its
            // characters.
            if (c.width < 0 || c.height < 0 || c.page < 0 || c.page >= FntConfig::kMaxPages) return std::nullopt;
            config.characters.push_back(c);
        } else if (tag == "kerning") {
            const int first = number(pairs, "first", -1), second = number(pairs, "second", -1);
            if (first < 0 || first > 0xFFFF || second < 0 || second > 0xFFFF) continue;
            config.kernings[{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second)}] =
                number(pairs, "amount");
        }
    }
    // A usable font needs a common line and a page 0.
    if (!common || !config.pages.count(0)) return std::nullopt;
    return config;
}

FontFNT* FontFNT::create(const std::string& file, Vec2 imageOffset) {
    constexpr const char* kFunction = "engine::FontFNT::create";
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(file);
    const std::string text = fullPath.empty() ? std::string() : files->getStringFromFile(fullPath, true);
    std::optional<FntConfig> config = text.empty() ? std::nullopt : parseFntConfig(text);
    // Separates a missing or empty file from one that fails to parse, as config is empty in both
    // cases.
    if (text.empty()) {
        logResError(kSource, kFunction, "ERROR_RES", file.c_str(), kResLoading, "bitmap font file not found!");
        return nullptr;
    }
    if (!config) {
        logResError(kSource, kFunction, "ERROR_RES", file.c_str(), kResParsing, "bitmap font file error!");
        return nullptr;
    }
    // A bad number is reported but does not stop the font. This must come before config is moved
    // from below.
    if (!config->badValue.where.empty()) logFileMistake(fullPath, config->badValue.where, config->badValue.found, "a number");
    auto* font = new FontFNT();
    font->config_ = std::move(*config);
    font->imageOffset_ = imageOffset;
    for (const auto& [id, page] : font->config_.pages) {
        // Page names are resolved relative to the font file, not to the search paths alone.
        Texture2D* texture = TextureCache::getInstance()->addImage(files->fullPathFromRelativeFile(page, fullPath));
        if (!texture) {
            logResError(kSource, kFunction, "ERROR_RES", page.c_str(), kResLoading, "bitmap font page not found!");
            // The destructor gives back the pages retained so far, since each is entered in pages_
            // only after its retain.
            font->release();
            return nullptr;
        }
        texture->retain();
        font->pages_[id] = texture;
    }
    return font;
}

FontFNT::~FontFNT() {
    for (auto& [id, texture] : pages_) texture->release();
}

FontAtlas* FontFNT::createFontAtlas() {
    auto* atlas = new FontAtlas(this);
    const float c = fontContentScale();
    atlas->setLineHeight(static_cast<float>(config_.lineHeight) / c);
    for (const FntCharacter& ch : config_.characters) {
        if (!pages_.count(ch.page)) continue;
        FontLetterDefinition d;
        // The image offset is added in pixels, before the scale is applied: x 64 with offset 10 at
        // scale 2 gives 37.
        d.U = (static_cast<float>(ch.x) + imageOffset_.x) / c;
        d.V = (static_cast<float>(ch.y) + imageOffset_.y) / c;
        d.width = static_cast<float>(ch.width) / c;
        d.height = static_cast<float>(ch.height) / c;
        d.offsetX = static_cast<float>(ch.xOffset);
        d.offsetY = static_cast<float>(ch.yOffset);
        d.xAdvance = ch.xAdvance;
        d.valid = true;
        // The key carries the size from the file, so a lookup has to ask for that same size and an
        // outline of 0.
        atlas->addLetterDefinition(FontLetterKey(ch.id, config_.fontSize, 0), d, ch.page);
    }
    for (const auto& [id, texture] : pages_) atlas->addTexture(texture, id);
    return atlas;
}

// Entry i is the adjustment between unit i - 1 and unit i, so the first is 0. With -2 for the pair
// A, V, the text "AVA" gives 0, -2, 0. A font without kernings returns an empty vector, not zeros,
// so callers must check before indexing.
std::vector<int> FontFNT::getHorizontalKerning(const std::u16string& text) const {
    if (config_.kernings.empty() || text.empty()) return {};
    std::vector<int> kernings(text.size(), 0);
    for (std::size_t i = 1; i < text.size(); ++i) {
        const auto it = config_.kernings.find({text[i - 1], text[i]});
        if (it != config_.kernings.end()) kernings[i] = it->second;
    }
    return kernings;
}

}  // namespace engine
