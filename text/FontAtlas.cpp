/*
 * Packs glyphs into square pages and records, for each letter at a size and outline, where it lies
 * on which page. A text enters through prepareLetterDefinitions, which finds one page with all its
 * letters or renders the missing ones, lays them out at the pen, blits them into pageData_ and
 * ships the changed rows. pageData_, the pen and rowHeight_ describe the current page alone;
 * pixels of earlier pages remain only in their textures. The game thread creates textures and
 * ships pixels through the command buffer, and posted render tasks fill the twins. Without a
 * FontFreeType the atlas renders nothing and holds what it is given.
 */
#include "text/FontAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Configuration.h"
#include "engine/base/DataBlockPayload.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorHashCombine.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureSubImage.h"
#include "engine/window/InputDispatcher.h"
#include "text/Font.h"
#include "text/TextUnicode.h"

namespace engine {

namespace {

// The code points a scan over a text has already answered, by low byte: texts repeat their
// letters, and each answer costs a hash and a page search.
class SeenCodes {
public:
    // A code that shares the low byte evicts the one before it, so true may come more than once
    // for a code: U+0041, U+0141, U+0041 answers true three times. Callers have to bear repeats;
    // false is exact. The seen flag keeps an unused slot from passing for code 0.
    bool firstTime(char32_t code) {
        Slot& slot = slots_[code & 0xFF];
        if (slot.seen && slot.code == code) return false;
        slot = {code, true};
        return true;
    }

private:
    struct Slot {
        char32_t code = 0;
        bool seen = false;
    };
    std::array<Slot, 256> slots_{};
};

// Calls each(code) for the text's code points in order.
template <class Each>
void forEachCode(const std::u16string& text, Each each) {
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint point = codePointAt(text, i);
        each(point.code);
        i += std::size_t(point.units);
    }
}

constexpr int kSide = FontAtlas::kPageSide;
constexpr std::size_t kPageBytes = std::size_t(kSide) * kSide;  // A8: one byte a pixel

std::uint32_t fnv1a(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t h = 0x811C9DC5u;
    for (std::size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

std::uint32_t combine(std::uint32_t seed, std::uint32_t h) { return seed ^ (h + 0x9E3779B9u + (seed << 6) + (seed >> 2)); }

// Null without a director; the texture functions then ship no pixels.
ZQCommandBuffer* gameBuffer() { return Director::hasInstance() ? Director::getInstance()->getCommandBuffer() : nullptr; }

// Render thread: the payload of a ticket in the swapped buffer, or null.
const std::uint8_t* findPayload(const DataBlockTicket& ticket) {
    const ZQCommandBuffer* rendered = Renderer::getInstance()->getCommandBuffer();
    return rendered ? ticket.find(*rendered) : nullptr;
}

// Blits clipped to the page: a glyph never writes past it.
void blit(std::vector<std::uint8_t>& page, float u, float v, const GlyphImage& image) {
    // Positions arrive in points, as layOut stored them, and go back to pixels here: 12.5 at a
    // scale of 2 is pixel 25.
    const float c = fontContentScale();
    const int x = static_cast<int>(u * c), y = static_cast<int>(v * c);
    if (image.empty() || x < 0 || y < 0 || x >= kSide || y >= kSide) return;
    GlyphImage clipped;
    clipped.width = std::min(image.width, kSide - x);
    clipped.height = std::min(image.height, kSide - y);
    // Rows have to be repacked only when the width is cut. When just the height is cut, the
    // leading rows are already in place and the surplus at the end goes unused.
    if (clipped.width == image.width) {
        clipped.pixels = image.pixels;
    } else {
        clipped.pixels.resize(std::size_t(clipped.width) * std::size_t(clipped.height));
        for (int row = 0; row < clipped.height; ++row)
            std::memcpy(&clipped.pixels[std::size_t(row) * clipped.width], &image.pixels[std::size_t(row) * image.width],
                        std::size_t(clipped.width));
    }
    FontFreeType::renderCharAt(page.data(), x, y, clipped);
}

}  // namespace

// The outline is kept as a whole number of 64ths, so 1.5 becomes 96 and nearly equal floats give
// the same key.
FontLetterKey::FontLetterKey(char32_t codePoint, int fontSize, float outline)
    : code(codePoint),
      size(static_cast<std::uint16_t>(fontSize)),
      outline64(static_cast<std::int32_t>(std::lround(outline * 64.0f))) {}

std::size_t FontLetterKeyHash::operator()(const FontLetterKey& key) const {
    const std::uint8_t code[3] = {static_cast<std::uint8_t>(key.code & 0xFF), static_cast<std::uint8_t>(key.code >> 8),
                                  static_cast<std::uint8_t>(key.code >> 16)};
    // Only the low byte of the size enters the hash, so sizes 16 and 272 land on the same value
    // for the same letter and outline. Three bytes are enough for a code point.
    const std::uint8_t size = static_cast<std::uint8_t>(key.size & 0xFF);
    std::uint32_t seed = combine(0, fnv1a(code, 3));
    seed = combine(seed, fnv1a(&size, 1));
    return hashCombineFloat(seed, key.outline());
}

// The atlas keeps its own reference to the font until the destructor. A font of another kind than
// FontFreeType leaves here without a page; its textures come through addTexture. The padding must
// be set before glyphs are laid out, as it widens the space each one takes for the distance field.
FontAtlas::FontAtlas(Font* font) : font_(font) {
    font_->retain();
    letters_.reserve(179);
    freeType_ = dynamic_cast<FontFreeType*>(font);
    if (!freeType_) return;
    lineHeight_ = static_cast<float>(freeType_->getFontMaxHeight());
    letterPadding_ = freeType_->isDistanceFieldEnabled() ? 2 * FontFreeType::kDistanceFieldSpread : 0;
    reinit();
}

FontAtlas::~FontAtlas() {
    releaseTextures();
    font_->release();
}

// Counts a letter once for each page it is on, so one rendered again on a later page counts twice.
std::size_t FontAtlas::definitionCount() const {
    std::size_t count = 0;
    for (const auto& [key, pages] : letters_) count += pages.size();
    return count;
}

void FontAtlas::reinit() {
    pageData_.assign(kPageBytes, 0);
    addNewTexture(pageData_.data(), currentPage_);
}

void FontAtlas::releaseTextures() {
    for (auto& [page, texture] : textures_)
        if (texture) texture->release();
    textures_.clear();
}

// currentPage_ has to be 0 before reinit(), which creates the texture under that number.
// Definition pointers handed out earlier are dead after this.
void FontAtlas::reset() {
    releaseTextures();
    rowHeight_ = 0;
    currentPage_ = 0;
    penX_ = penY_ = 0;
    letters_.clear();
    reinit();
}

void FontAtlas::purgeTexturesAtlas() {
    if (!freeType_) return;
    reset();
    // The events go out after the reset, so a listener that prepares its text again in response
    // already works on the empty atlas.
    EventDispatcher* events = EventDispatcher::getInstance();
    events->dispatchCustomEvent("__cc_PURGE_FONTATLAS", this);
    events->dispatchCustomEvent("__cc_RESET_FONTATLAS", this);
}

void FontAtlas::addLetterDefinition(const FontLetterKey& key, const FontLetterDefinition& definition, int pageIndex) {
    // The page number is narrowed to a byte here and in the lookups, so pages 0 to 255 can be told
    // apart.
    letters_[key][static_cast<std::uint8_t>(pageIndex)] = definition;
}

void FontAtlas::addTexture(Texture2D* texture, int pageIndex) {
    if (!texture) return;
    // Retained before the old one is released, so putting the same texture into its slot again
    // cannot destroy it.
    texture->retain();
    Texture2D*& slot = textures_[pageIndex];
    if (slot) slot->release();
    slot = texture;
}

// A FreeType page counts even when it got no texture. For other fonts the highest page number
// given to addTexture decides.
int FontAtlas::getPageCount() const {
    int count = currentPage_ + 1;
    if (!freeType_)
        for (const auto& [page, texture] : textures_) count = std::max(count, page + 1);
    return count;
}

Texture2D* FontAtlas::getTexture(int pageIndex) const {
    const auto it = textures_.find(pageIndex);
    return it == textures_.end() ? nullptr : it->second;
}

bool FontAtlas::getLetterDefinitionForChar(char32_t code, FontLetterDefinition& out, int pageIndex, int size,
                                           float outlineSize) {
    const auto it = letters_.find(FontLetterKey(code, size, outlineSize));
    if (it == letters_.end()) return false;
    out = it->second[static_cast<std::uint8_t>(pageIndex)];
    return out.valid;
}

// Null also for a letter that has an entry but nothing to show or advance, such as one refused for
// its size. The lookup adds no entry. The pointer leads into the atlas's own map, so it must not
// be kept across a reset.
const FontLetterDefinition* FontAtlas::findLetterDefinition(char32_t code, int pageIndex, int size,
                                                            float outlineSize) const {
    const auto it = letters_.find(FontLetterKey(code, size, outlineSize));
    if (it == letters_.end()) return nullptr;
    const auto page = it->second.find(static_cast<std::uint8_t>(pageIndex));
    return page == it->second.end() || !page->second.valid ? nullptr : &page->second;
}

void FontAtlas::scaleFontLetterDefinition(float factor) {
    // U and V stay, because the glyphs do not move on their page. The advance is cut to a whole
    // number, 7 at 0.5 giving 3, and a further call scales the already scaled values.
    for (auto& [key, pages] : letters_)
        for (auto& [page, d] : pages) {
            d.width *= factor;
            d.height *= factor;
            d.offsetX *= factor;
            d.offsetY *= factor;
            d.xAdvance = static_cast<int>(static_cast<float>(d.xAdvance) * factor);
        }
}

// Asks for an entry, not for a valid one: a refused glyph counts as held, which keeps it from
// being rendered again for each text. An empty text is held by any page.
bool FontAtlas::pageHolds(const std::u16string& text, int page, int size, float outline) const {
    SeenCodes seen;
    bool holds = true;
    forEachCode(text, [&](char32_t code) {
        if (!holds || !seen.firstTime(code)) return;
        const auto it = letters_.find(FontLetterKey(code, size, outline));
        holds = it != letters_.end() && it->second.count(static_cast<std::uint8_t>(page));
    });
    return holds;
}

// The size and outline in the key are not passed to the face, so the caller must have set the face
// to them before; otherwise glyphs would be filed under the wrong key.
void FontAtlas::renderCharacters(const std::u32string& codes, const FontLetterKey& like, std::vector<NewGlyph>& out) {
    const bool outlined = freeType_->getOutlineSize() > 0;
    for (char32_t code : codes) {
        NewGlyph glyph;
        glyph.key = like;
        glyph.key.code = code;
        FontLetterDefinition& d = glyph.definition;
        d.bitmap = freeType_->getGlyphBitmap(code, d.rect, d.xAdvance);
        if (d.bitmap.empty()) {
            // A glyph without pixels, such as a space, is still valid when it moves the pen of the
            // text.
            d.valid = d.xAdvance != 0;
        } else if (outlined) {
            GlyphImage ring = freeType_->getGlyphOutline(code);
            if (!ring.empty()) d.outline = FontOutlineGlyph{0, 0, 0, 0, std::move(ring)};
        }
        out.push_back(std::move(glyph));
    }
}

bool FontAtlas::layOut(std::vector<NewGlyph>& glyphs) {
    const float c = fontContentScale();
    // Half of each margin lies on either side of the glyph; e also serves as the clear step
    // between neighbours.
    const int e = letterEdgeExtend_ / 2, p = letterPadding_ / 2;
    const float savedX = penX_, savedY = penY_;
    const int savedRow = rowHeight_;
    // The face is at the glyphs' size now: offsets and row needs take its metrics, not those
    // of the size the font was opened at.
    const float ascender = static_cast<float>(freeType_->getFontAscender());
    const float lineHeight = static_cast<float>(freeType_->getFontMaxHeight());
    // A glyph larger than a page can never be placed: it takes no space and is not drawn.
    auto refuse = [](FontLetterDefinition& d) {
        d.U = d.V = d.width = d.height = d.offsetX = d.offsetY = 0;
        d.valid = false;
        d.outline.reset();
        d.bitmap = {};
    };
    // Rows keep the same clear step between them as letters in a row: a quad as tall as its
    // row is sampled half a texel past its bottom when drawn at a half-pixel position.
    auto newRow = [&](float width, float needed) {
        // A row of height 30 with e = 1 puts the next one 31 pixels lower. The room below is
        // tested when a row is begun, with the height the caller expects to need, and false means
        // the page is full.
        if (penX_ + width <= kSide) return true;
        penX_ = 0;
        penY_ += static_cast<float>(rowHeight_ + e);
        rowHeight_ = 0;
        return penY_ + needed < kSide;
    };
    for (NewGlyph& glyph : glyphs) {
        FontLetterDefinition& d = glyph.definition;
        if (d.bitmap.empty()) {
            d.U = d.V = d.width = d.height = d.offsetX = d.offsetY = 0;
            penX_ += static_cast<float>(e);
            continue;
        }
        const float width = static_cast<float>(letterPadding_) + d.rect.width + static_cast<float>(letterEdgeExtend_);
        const float height = static_cast<float>(letterPadding_) + d.rect.height + static_cast<float>(letterEdgeExtend_);
        const int rowNeed = d.bitmap.height + letterEdgeExtend_ + letterPadding_;
        // Refused before any placing, since a glyph that fits no page would otherwise make layOut
        // fail on each new one.
        if (width > kSide || rowNeed >= kSide || static_cast<float>(d.bitmap.width) > kSide) {
            refuse(d);
            continue;
        }
        d.valid = true;
        // Offsets stay in font pixels, while U, V, width and height below are divided into points.
        // With an ascender of 20, rect.y of -15 and p + e of 1, offsetY is 4.
        d.offsetX = d.rect.x + static_cast<float>(p + e);
        d.offsetY = ascender + d.rect.y - static_cast<float>(p + e);
        if (!newRow(width, lineHeight + static_cast<float>(letterPadding_ + letterEdgeExtend_))) {
            // The pen returns to where it was, but glyphs already handled keep the places worked
            // out for them, so after false the list must be laid out again before it is stored.
            penX_ = savedX, penY_ = savedY, rowHeight_ = savedRow;
            return false;
        }
        rowHeight_ = std::max(rowHeight_, rowNeed);
        d.U = penX_ / c;
        d.V = penY_ / c;
        d.width = width / c;
        d.height = height / c;
        penX_ += width + static_cast<float>(e);
        if (!d.outline) continue;
        FontOutlineGlyph& o = *d.outline;
        const float ow = static_cast<float>(letterEdgeExtend_ + o.bitmap.width + letterPadding_);
        const float oh = static_cast<float>(o.bitmap.height + letterEdgeExtend_ + letterPadding_);
        // An outline too large for a page is dropped alone; the letter itself keeps its place.
        if (ow > kSide || oh + static_cast<float>(letterEdgeExtend_ + letterPadding_) >= kSide) {
            d.outline.reset();
            continue;
        }
        // The outline may begin a row of its own, but it has to land on the same page as its
        // letter, so a lack of room here fails the whole list.
        if (!newRow(ow, std::max(oh, lineHeight))) {
            penX_ = savedX, penY_ = savedY, rowHeight_ = savedRow;
            return false;
        }
        rowHeight_ = std::max(rowHeight_, static_cast<int>(oh) + letterEdgeExtend_ + letterPadding_);
        o.x = penX_ / c;
        o.y = penY_ / c;
        o.width = ow / c;
        o.height = oh / c;
        penX_ += ow + static_cast<float>(e);
    }
    return true;
}

// Files the glyphs under currentPage_, so a new page has to be counted before this is called. The
// bitmaps are dropped once copied, since the definitions stay for the atlas's life and need only
// the places. A refused glyph has no pixels and is stored as an entry alone.
void FontAtlas::storeAndBlit(std::vector<NewGlyph>& glyphs) {
    for (NewGlyph& glyph : glyphs) {
        FontLetterDefinition& d = glyph.definition;
        blit(pageData_, d.U, d.V, d.bitmap);
        if (d.outline) blit(pageData_, d.outline->x, d.outline->y, d.outline->bitmap);
        d.bitmap = {};
        if (d.outline) d.outline->bitmap = {};
        letters_[glyph.key][static_cast<std::uint8_t>(currentPage_)] = std::move(d);
    }
}

// On true, pageIndex names a single page for the whole text, so it can be drawn from one texture;
// a letter may therefore be on several pages. True does not promise that each letter is drawable:
// refused ones are merely recorded.
bool FontAtlas::prepareLetterDefinitions(const std::u16string& text, int& pageIndex, int size, float outlineSize) {
    if (!freeType_) {
        pageIndex = currentPage_;
        return false;
    }
    const FontLetterKey like(0, size, outlineSize);
    std::u32string fresh;
    // Earlier pages can only be reused as they are, because their pixels are no longer in
    // pageData_. The current page is left out, as it can still take the missing letters.
    for (int page = 0; page < currentPage_ && !letters_.empty(); ++page)
        if (pageHolds(text, page, size, outlineSize)) {
            pageIndex = page;
            return true;
        }
    SeenCodes seen;
    forEachCode(text, [&](char32_t code) {
        if (!seen.firstTime(code)) return;
        const auto it = letters_.find(FontLetterKey(code, size, outlineSize));
        const bool onPage = it != letters_.end() && it->second.count(static_cast<std::uint8_t>(currentPage_));
        // The search in fresh is needed because SeenCodes may report a letter twice, which would
        // render and place it twice.
        if (!onPage && fresh.find(code) == std::u32string::npos) fresh.push_back(code);
    });
    if (!freeType_->isUnicode()) fresh.clear();
    if (fresh.empty()) {
        pageIndex = currentPage_;
        return true;
    }
    // Taken before layOut moves the pen. The row in progress is sent again from its top, as new
    // glyphs may have joined it: from row 0 to a pen at 31 with height 28, rows 0 to 58 are sent.
    // Full-width rows lie together in pageData_ and need no repacking.
    const int startRow = static_cast<int>(penY_);
    std::vector<NewGlyph> glyphs;
    renderCharacters(fresh, like, glyphs);
    if (layOut(glyphs)) {
        storeAndBlit(glyphs);
        const int endRow = std::min(kSide, static_cast<int>(penY_) + rowHeight_);
        if (endRow > startRow)
            updateTextureContent(pageData_.data() + std::size_t(startRow) * kSide, 0, startRow, kSide,
                                 endRow - startRow, currentPage_);
    } else {
        // The whole text moves to a new page, its old letters rendered again there.
        glyphs.clear();
        std::u32string all = fresh;
        forEachCode(text, [&](char32_t code) {
            if (all.find(code) == std::u32string::npos) all.push_back(code);
        });
        renderCharacters(all, like, glyphs);
        // The single page buffer is wiped and reused, and the page number goes up before
        // storeAndBlit files letters under it. The texture is created last, so the finished page
        // ships in one block.
        penX_ = penY_ = 0;
        rowHeight_ = 0;
        std::fill(pageData_.begin(), pageData_.end(), 0);
        ++currentPage_;
        if (!layOut(glyphs)) {
            // Too big for one empty page: what does not fit is refused, the rest placed.
            for (NewGlyph& glyph : glyphs) {
                // Laid out one by one, a glyph that fails restores the pen, and a smaller one
                // after it may still fit. The failed one gets an empty definition under its key,
                // so it counts as handled.
                std::vector<NewGlyph> one;
                one.push_back(std::move(glyph));
                if (!layOut(one)) one[0].definition = FontLetterDefinition{};
                glyph = std::move(one[0]);
            }
        }
        storeAndBlit(glyphs);
        addNewTexture(pageData_.data(), currentPage_);
    }
    pageIndex = currentPage_;
    return true;
}

void FontAtlas::addNewTexture(const std::uint8_t* data, int pageIndex) {
    if (pageIndex < 0) return;
    const int maxUnits = Configuration::getInstance()->getMaxTextureUnits();
    // No limit before the GPU was probed.
    if (maxUnits > 0 && currentPage_ >= maxUnits) {
        // The page then has no texture: getTexture() answers null for it and
        // updateTextureContent() does nothing.
        logErrorDebug("Engine: WARNING: Texture (%u ) is more than the supported %u", static_cast<unsigned>(currentPage_),
                      static_cast<unsigned>(maxUnits));
        return;
    }
    auto* texture = new Texture2D();
    if (!texture->initProxy()) {
        texture->release();
        return;
    }
    texture->setInfo(kSide, kSide, {float(kSide), float(kSide)}, PixelFormat::A8, false, false, 0);
    texture->setResState(Texture2D::kResLoaded);
    texture->setUsageType(kPageUsageType, true);
    addTexture(texture, pageIndex);
    // addTexture took its own reference, so this gives up the one from new and leaves the atlas as
    // the holder.
    texture->release();
    ZQCommandBuffer* buffer = gameBuffer();
    const auto ticket = buffer ? shipDataBlock(*buffer, data, static_cast<std::uint32_t>(kPageBytes)) : std::nullopt;
    if (!ticket) return;
    Texture2DProxy* twin = texture->getProxy();
    const bool antialias = Texture2D::isDefaultAntialias();
    // The task carries the ticket, not the data pointer, because pageData_ may have changed by the
    // time it runs. The antialias default is read on the game thread for the same reason.
    ThreadTaskManager::getInstance()->postRenderTask([twin, ticket = *ticket, antialias] {
        const std::uint8_t* pixels = findPayload(ticket);
        if (!pixels) {
            logError("ERROR: FontAtlas:initFontAtlasData: value verified failed!");
            return;
        }
        twin->setAntialias(antialias);
        twin->initWithData(pixels, kPageBytes, PixelFormat::A8, kSide, kSide, {float(kSide), float(kSide)});
    });
}

// data starts at the first changed pixel, not at the page's start, and must hold width * height
// bytes without gaps between rows.
void FontAtlas::updateTextureContent(const std::uint8_t* data, int x, int y, int width, int height, int pageIndex) {
    if (pageIndex < 0 || pageIndex > currentPage_ || width <= 0 || height <= 0) return;
    Texture2D* texture = getTexture(pageIndex);
    ZQCommandBuffer* buffer = gameBuffer();
    if (!texture || !buffer) return;
    const auto ticket = shipDataBlock(*buffer, data, static_cast<std::uint32_t>(std::size_t(width) * height));
    if (!ticket) return;
    Texture2DProxy* twin = texture->getProxy();
    ThreadTaskManager::getInstance()->postRenderTask([twin, ticket = *ticket, x, y, width, height] {
        const std::uint8_t* pixels = findPayload(ticket);
        if (!pixels) {
            logError("ERROR: FontAtlas:updateFontAtlasData: value verified failed!");
            return;
        }
        uploadTextureSubImage(*twin, pixels, x, y, width, height);
    });
}

}  // namespace engine
