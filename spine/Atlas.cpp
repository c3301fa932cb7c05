/*
 * Reads a text atlas into pages and regions in one forward pass. LineReader hands out lines as
 * views into the caller's buffer, field splits each "key: value" line, and spAtlas_create takes a
 * non-blank line as a page name when no page is open and as a region name otherwise. Names and
 * words are copied into strings, so the result does not point into the buffer. The texture loader
 * is copied into the atlas because the destructor needs it again to release page textures.
 */
#include "spine/Atlas.h"

#include <charconv>
#include <string_view>

namespace spine {
namespace {

// Carriage returns count as blanks, so text with CRLF line ends reads the same.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

struct LineReader {
    std::string_view text;
    size_t at = 0;
    bool next(std::string_view* line) {
        if (at >= text.size()) return false;
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        *line = text.substr(at, end - at);
        // A last line without a newline leaves at beyond the size, which the check above takes as
        // the end; a trailing newline yields no extra empty line.
        at = end + 1;
        return true;
    }
};

bool parseInt(std::string_view s, int* out) {
    s = trim(s);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    // The whole text must be consumed, so "12px" fails, although *out has already been set to 12.
    return ec == std::errc() && p == s.data() + s.size();
}

// "key: a" or "key: a, b" into up to two values.
bool field(std::string_view line, const char* key, std::string_view* a, std::string_view* b) {
    line = trim(line);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || trim(line.substr(0, colon)) != key) return false;
    std::string_view rest = trim(line.substr(colon + 1));
    size_t comma = rest.find(',');
    // A null b asks for a single value, and a comma then fails the line; otherwise a comma is
    // required and the first one splits.
    if (b) {
        if (comma == std::string_view::npos) return false;
        *a = trim(rest.substr(0, comma));
        *b = trim(rest.substr(comma + 1));
    } else {
        if (comma != std::string_view::npos) return false;
        *a = rest;
    }
    return true;
}

bool intPair(std::string_view line, const char* key, int* x, int* y) {
    std::string_view a, b;
    return field(line, key, &a, &b) && parseInt(a, x) && parseInt(b, y);
}

}  // namespace

spAtlas::~spAtlas() {
    if (textures.dispose)
        for (auto& page : pages)
            if (page->rendererObject) textures.dispose(textures.context, page->rendererObject);
}

spAtlas* spAtlas_create(const char* data, size_t length, const char* dir, const spAtlasTextureLoader* textures, bool loadTextures,
                        std::string* error) {
    auto atlas = std::make_unique<spAtlas>();
    if (textures && loadTextures) atlas->textures = *textures;
    // Null data reads as empty text, which gives an atlas with no pages rather than a failure.
    LineReader reader{std::string_view(data ? data : "", data ? length : 0)};
    std::string_view line;
    spAtlasPage* page = nullptr;
    int lineNumber = 0;
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + " at line " + std::to_string(lineNumber);
        return nullptr;
    };
    auto nextLine = [&](std::string_view* out) {
        ++lineNumber;
        return reader.next(out);
    };
    while (nextLine(&line)) {
        std::string_view text = trim(line);
        if (text.empty()) {
            page = nullptr;
            continue;
        }
        if (!page) {
            auto newPage = std::make_unique<spAtlasPage>();
            newPage->name = std::string(text);
            std::string_view a, b;
            // Zero and negative sizes are refused because region coordinates are divided by them
            // below.
            if (!nextLine(&line) || !intPair(line, "size", &newPage->width, &newPage->height) || newPage->width <= 0 ||
                newPage->height <= 0)
                return fail("Bad page size");
            if (!nextLine(&line) || !field(line, "format", &a, nullptr)) return fail("Bad page format");
            newPage->format = std::string(a);
            if (!nextLine(&line) || !field(line, "filter", &a, &b)) return fail("Bad page filter");
            newPage->minFilter = std::string(a), newPage->magFilter = std::string(b);
            if (!nextLine(&line) || !field(line, "repeat", &a, nullptr)) return fail("Bad page repeat");
            newPage->repeat = std::string(a);
            newPage->path = dir && *dir ? std::string(dir) + "/" + newPage->name : newPage->name;
            page = newPage.get();
            atlas->pages.push_back(std::move(newPage));
            // The page is already in the atlas here, so a later failure destroys the atlas and its
            // destructor can release this texture.
            if (atlas->textures.create) page->rendererObject = atlas->textures.create(atlas->textures.context, page, page->path);
            continue;
        }
        auto region = std::make_unique<spAtlasRegion>();
        region->name = std::string(text);
        region->page = page;
        std::string_view a;
        if (!nextLine(&line) || !field(line, "rotate", &a, nullptr) || (a != "true" && a != "false"))
            return fail("Bad region rotate");
        region->rotate = a == "true";
        if (!nextLine(&line) || !intPair(line, "xy", &region->x, &region->y)) return fail("Bad region xy");
        if (!nextLine(&line) || !intPair(line, "size", &region->width, &region->height)) return fail("Bad region size");
        if (!nextLine(&line) || !intPair(line, "orig", &region->originalWidth, &region->originalHeight))
            return fail("Bad region orig");
        if (!nextLine(&line) || !intPair(line, "offset", &region->offsetX, &region->offsetY)) return fail("Bad region offset");
        if (!nextLine(&line) || !field(line, "index", &a, nullptr) || !parseInt(a, &region->index)) return fail("Bad region index");
        float pw = (float)page->width, ph = (float)page->height;
        // A rotated region takes its height along the page's x axis. On a 256 x 128 page, a
        // rotated region at 64, 32 of size 20 x 40 packs as 40 x 20, so u2 = 104 / 256 = 0.40625
        // and v2 = 52 / 128 = 0.40625.
        int packedW = region->rotate ? region->height : region->width, packedH = region->rotate ? region->width : region->height;
        region->u = region->x / pw, region->v = region->y / ph;
        region->u2 = (region->x + packedW) / pw, region->v2 = (region->y + packedH) / ph;
        atlas->regions.push_back(std::move(region));
    }
    return atlas.release();
}

void spAtlas_dispose(spAtlas* self) { delete self; }

// Linear search for an exact name; with duplicates the first one read wins. The atlas keeps
// ownership of the result.
spAtlasRegion* spAtlas_findRegion(const spAtlas* self, const char* name) {
    if (!name) return nullptr;
    for (auto& region : self->regions)
        if (region->name == name) return region.get();
    return nullptr;
}

}  // namespace spine
