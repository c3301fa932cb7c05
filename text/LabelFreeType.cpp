/*
 * Lays out text as one letter per character index and draws main, stroke and shadow letters from a
 * single glyph texture. Most setters store a value, rebuild or re-place letters and set dirty
 * bits; draw() turns those bits into quads in the frame's data block, posts their hand-over to the
 * render-thread twin and then writes the draw record. Letters come from the shared font atlas
 * first, and when they do not fit, the label makes its own atlas and enlarges it up to a limit.
 * Pre-loaded letters and the create-state callback are shared by all labels.
 */
#include "text/LabelFreeType.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include "engine/2d/Canvas.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/DataBlockPayload.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureText.h"
#include "script/Callable.h"
#include "text/LabelFreeTypeProxy.h"
#include "text/LabelFreeTypeRecords.h"
#include "text/TextUnicode.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/2d/ZQLabelFreeType";
constexpr std::uint32_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);

// Pre-load keys compare sizes in 1/64 pixel, exactly.
using PreLoadKey = std::tuple<char32_t, std::int32_t, std::int32_t>;
// Created on first use and kept for the process. Each entry owns its letter, so the letter lives
// until clearPreLoadBuffer() is called.
std::map<PreLoadKey, std::unique_ptr<FreeTypeLetter>>& preLoadBufferMap() {
    static std::map<PreLoadKey, std::unique_ptr<FreeTypeLetter>> buffer;
    return buffer;
}
// Integer sizes avoid comparing floats in the map order: a font size of 12.5 becomes 800. The
// outline size is part of the key, so plain and outlined forms of one character are separate
// entries.
PreLoadKey preLoadKey(char32_t code, float fontSize, float outlineSize) {
    return {code, toSize64(fontSize), toSize64(outlineSize)};
}

// An empty pointer means that no callback is set.
std::unique_ptr<Python::CallableObject>& createStateCallback() {
    static std::unique_ptr<Python::CallableObject> callback;
    return callback;
}

// A name without a mapping is used unchanged.
std::string mappedFontName(const std::string& name) {
    const auto& names = textureFontNameMap();
    const auto it = names.find(name);
    return it == names.end() ? name : it->second;
}

// Empties the given map into the buffer. When a key exists already, try_emplace leaves the letter
// unmoved, and clear() then destroys it; the text "aa" thus leaves one entry. Letters without a
// node have no record to build a key from and are dropped too.
void moveIntoPreLoadBuffer(LetterMap& letters) {
    auto& buffer = preLoadBufferMap();
    for (auto& [index, letter] : letters) {
        if (!letter->node) continue;
        const FreeTypeLetterFrame& r = letter->node->record();
        buffer.try_emplace(preLoadKey(r.code, r.fontSize, r.outlineSize), std::move(letter));
    }
    letters.clear();
}

void installLabelFreeTypeCommandHandler() {
    installCommandHandler(LabelFreeTypeDrawRecord::kId, &RCMD_LabelFreeTypeDraw_impl);
}

}  // namespace

void ensureLabelFreeTypeCommandHandler() { installCommandHandlersOnce(&installLabelFreeTypeCommandHandler); }

LabelFreeType* LabelFreeType::create() {
    return createNode<LabelFreeType>([](LabelFreeType& label) { return label.init(); });
}

LabelFreeType::~LabelFreeType() {
    // Letters go before the standalone atlas, since their nodes may have been placed in it.
    emptyLetters();
    standalone_.reset();
    if (atlas_) atlas_->release();
    // The twin belongs to the render thread, so its release is sent there along with the clearing
    // of its owner pointer.
    if (proxy_) proxy_->releaseOnRenderThreadAndClear(&proxy_->owner);
}

// May run more than once on the same label: initWithFreeType() calls it again after create().
// Letters and atlases are reset each time, but an existing twin is kept.
bool LabelFreeType::init() {
    dirty_ |= kDirtyLetters;
    emptyLetters();
    standalone_.reset();
    if (atlas_) atlas_->release();
    atlas_ = nullptr;
    if (!proxy_) {
        // The record handler is installed before the twin exists, and so before this label can
        // write a draw record.
        ensureLabelFreeTypeCommandHandler();
        proxy_ = new LabelFreeTypeProxy();
        proxy_->owner = this;
        LabelFreeTypeProxy* twin = proxy_;
        ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->init(); });
    }
    return true;
}

void LabelFreeType::onRelease() {
    releaseTwin(proxy_, &LabelFreeTypeProxy::owner);
    fence_.post();
}

void LabelFreeType::emptyLetters() {
    letters_.clear();
    shadowLetters_.clear();
    strokeLetters_.clear();
}

bool LabelFreeType::initWithFreeType(const std::string& text, const std::string& fontName, float fontSize,
                                     int layout) {
    // Runs first because it drops the letters and the reference on the previous atlas before the
    // new one is stored.
    init();
    FreeTypeCache* cache = FreeTypeCache::getInstance();
    layout_ = layout;
    fontName_ = mappedFontName(fontName);
    fontSize_ = fontSize;
    // The UTF-8 form serves the equality test in setString(); the UTF-32 form gives one index per
    // code point.
    textUtf8_ = text;
    text_ = utf8ToUtf32(text);
    atlas_ = cache ? cache->getFreeTypeAtlas(fontName_) : nullptr;
    if (!atlas_) {
        logResError(kSource, "engine::LabelFreeType::initWithFreeType", "ERROR_RES", fontName_.c_str(), kResLoading,
                    "LabelFreeType:initWithFreeType error!");
        return false;
    }
    // Balanced by the release in init() or in the destructor.
    atlas_->retain();
    buildLetters();
    return true;
}

// Builds every letter anew, even for a small change. A label that already has its own atlas stays
// with one, sized again for the new text, and does not return to the shared atlas.
void LabelFreeType::setString(const std::string& text) {
    if (text == textUtf8_) return;
    textUtf8_ = text;
    text_ = utf8ToUtf32(text);
    emptyLetters();
    if (standalone_)
        buildStandalone(1);
    else
        buildLetters();
    dirty_ |= kDirtyLetters;
}

void LabelFreeType::setFontName(const std::string& name) {
    if (name != fontName_) fontName_ = name;
}

void LabelFreeType::setFontSize(float size) {
    // Differences up to 1e-6 count as no change and spare a rebuild.
    if (std::fabs(size - fontSize_) <= 1e-6f) return;
    fontSize_ = size;
    emptyLetters();
    if (standalone_)
        buildStandalone(1);
    else
        buildLetters();
    dirty_ |= kDirtyLetters;
}

// ---- building letters ----

void LabelFreeType::readMetrics() {
    // The atlas is shared and may still be set to another label's size, so the size is set before
    // the face's metrics are read.
    atlas_->setFontSize(fontSize_);
    FT_Face face = atlas_->getFace();
    const FT_Size_Metrics* m = face && face->size ? &face->size->metrics : nullptr;
    // FreeType gives these metrics in 1/64 pixel, and the shift drops the fraction: 1000 becomes
    // 15. The descender is negative below the baseline, so it is negated first; -300 gives a
    // descent of 4.
    ascender_ = m ? static_cast<float>(m->ascender >> 6) : 0;
    descent_ = m ? static_cast<float>((-m->descender) >> 6) : 0;
    lineHeight_ = m ? static_cast<float>(m->height >> 6) : 0;
    maxAdvance_ = m ? static_cast<float>(m->max_advance >> 6) : 0;
    // Raises the baseline by the descent, which leaves room below it for the tails of letters.
    origin_ = Vec2(0, descent_);
}

// Tells the script callback about a state only when it differs from the last one. The new state is
// stored before the callback is looked at, so a change that happens while none is set is not
// reported later.
void LabelFreeType::reportCreateState() {
    const int state = atlas_->getLastCreateState();
    if (state == lastCreateState_) return;
    lastCreateState_ = state;
    auto& callback = createStateCallback();
    if (!callback || !callback->isValid()) return;
    auto* self = static_cast<PyObject*>(getPyObject());
    // The callback receives the state and the label's Python object, or None if the label has no
    // such object.
    callback->call(nullptr, nullptr, "(iO)", state, self ? self : Py_None);
}

// Second half of a build, run once the main letters exist. It returns false only when the stroke
// letters cannot be made; the caller must then discard the letters and build again in another
// atlas.
bool LabelFreeType::finishLetters(GlyphAtlas* atlas) {
    reportCreateState();
    kerning_.clear();
    // Kerning comes before the layout, which adds it to each advance.
    atlas_->computeKerning(text_, kerning_);
    layOutMain();
    if (shadowEnabled_) dirty_ |= kDirtyShadow;
    if (strokeEnabled_) {
        // The outline size is set on the atlas before letters of type 2, the outlined kind, are
        // requested.
        atlas_->setOutlineSize(strokeSize_);
        if (!atlas_->createLetters(text_, strokeLetters_, 2, atlas)) return false;
        layOutAll();
    }
    return true;
}

// Tries the shared atlas unless the label already has its own. On failure the pre-load buffer is
// emptied, the partial letters are dropped and buildStandalone() takes over, including the final
// size update.
void LabelFreeType::buildLetters() {
    if (!atlas_ || text_.empty()) return;
    readMetrics();
    if (!atlas_->createLetters(text_, letters_, 1, standalone_.get())) {
        clearPreLoadBuffer();
        emptyLetters();
        buildStandalone(1);
        return;
    }
    if (!finishLetters(standalone_.get())) {
        clearPreLoadBuffer();
        // The pens must be saved before the letters are emptied, as they exist nowhere else;
        // layOutMain() puts them back after the rebuild.
        saveCustomPositions();
        emptyLetters();
        buildStandalone(1);
        return;
    }
    updateSize();
}

// Builds the letters in an atlas owned by this label. The side is estimated from the number of
// distinct characters and the line height; if the letters do not fit, the method calls itself with
// a larger multiplier.
void LabelFreeType::buildStandalone(float multiplier) {
    if (!atlas_ || text_.empty()) return;
    readMetrics();
    // Letters are dropped before the atlas that holds their nodes.
    emptyLetters();
    standalone_.reset();
    // Repeated characters need room for one glyph only, so "abca" counts as 3.
    float distinct = static_cast<float>(std::set<char32_t>(text_.begin(), text_.end()).size());
    int block = static_cast<int>(lineHeight_ + 2);
    if (strokeEnabled_) {
        distinct *= 2;
        // The factor is cut to a whole number: stroke 2 at size 20 gives 1.514 and so 1, while
        // stroke 12 gives 2.014 and so 2.
        block *= static_cast<int>(strokeSize_ / fontSize_ + 1.414f);
    }
    // Treats the atlas as a square grid. With 16 distinct characters and a line height of 20, a
    // block is 22 and the side 4 * 22 = 88, which is rounded up to 128 below.
    const float capacity = std::sqrt(distinct) * static_cast<float>(block) * multiplier;
    if (capacity <= 0) return;
    // This also ends the retries, since the multiplier grows with each one. The label is then left
    // without letters, and draw() returns early.
    if (capacity > 2048) {
        logResError(kSource, "engine::LabelFreeType::initWithBuddyTextureAtlasStandalone", "ERROR_FT_LABEL",
                    "initWithBuddyTextureAtlasStandalone", kResCreating, "too large ! capacity:%f,mutliply:%f",
                    capacity, multiplier);
        return;
    }
    // The clamps keep both values inside the 16-bit range of the atlas constructor. A block of 22
    // is rounded up to 32.
    const auto minimumBlock = buddy::nextPowerOfTwo(static_cast<std::uint32_t>(std::clamp(block, 16, 1024)));
    const auto size = buddy::nextPowerOfTwo(static_cast<std::uint32_t>(std::clamp(capacity, 32.0f, 2048.0f)));
    standalone_ = std::make_unique<GlyphAtlas>(static_cast<std::uint16_t>(size), static_cast<std::uint16_t>(minimumBlock), 1);
    standalone_->buildTree();
    standalone_->createTexture(PixelFormat::I8);
    // Growing the side by about the square root of 2 roughly doubles the area for the next
    // attempt.
    const float grown = multiplier * 1.414f;
    if (!atlas_->createLetters(text_, letters_, 1, standalone_.get())) {
        buildStandalone(grown);
        return;
    }
    if (!finishLetters(standalone_.get())) {
        // The next attempt empties the letters, so custom pens have to be saved before it starts.
        saveCustomPositions();
        buildStandalone(grown);
        return;
    }
    updateSize();
}

// ---- layout ----

void LabelFreeType::placeLetter(FreeTypeLetter& letter, float penX, float penY) {
    // The pen lies on the baseline, while the position is the lower left corner of the glyph
    // image. With pen (10, 5), bearingX 1, height 12 and bearingY 9, the position is (11, 2).
    letter.penX = penX;
    letter.penY = penY;
    // A letter without a glyph keeps its pen but gets no image position.
    if (!letter.node) return;
    const FreeTypeLetterFrame& r = letter.node->record();
    letter.positionX = penX + static_cast<float>(r.bearingX);
    letter.positionY = penY - static_cast<float>(r.height - r.bearingY);
}

// Sets the pens of the main letters only; follow() carries them over to the other layers. Bounds,
// and the span of an active gradient, are refreshed here because both depend on the pens.
void LabelFreeType::layOutMain() {
    Vec2 pen = origin_;
    // Moves the start inward by the stroke size, so that the outline has room to the left and
    // below.
    if (strokeEnabled_) pen = pen + Vec2(strokeSize_, strokeSize_);
    auto kerningOf = [&](int index) {
        if (kerning_.empty()) return 0;
        const auto it = kerning_.find(index);
        return it == kerning_.end() ? 0 : it->second;
    };
    if (layout_ == kHorizontal) {
        for (auto& [index, letter] : letters_) {
            placeLetter(*letter, pen.x, pen.y);
            // An advance of 10 with a gap of 2 and a kerning of -1 moves the pen by 11.
            pen.x += static_cast<float>(letter->node->record().advanceX) + gap_ + static_cast<float>(kerningOf(index));
        }
    } else if (layout_ == kVertical) {
        // Goes through the text backwards because y grows upwards: the last character sits at the
        // origin and the first one ends up on top.
        for (auto it = letters_.rbegin(); it != letters_.rend(); ++it) {
            placeLetter(*it->second, pen.x, pen.y);
            pen.y += static_cast<float>(it->second->node->record().advanceY) + gap_ +
                     static_cast<float>(kerningOf(it->first));
        }
    } else if (layout_ == kCustom) {
        // Saved pens are used only if there are exactly two numbers per letter; otherwise the
        // letters keep the pens they have.
        if (!letters_.empty() && savedPens_.size() == 2 * letters_.size()) {
            for (std::size_t k = 0; 2 * k + 1 < savedPens_.size(); ++k) {
                const auto it = letters_.find(static_cast<int>(k));
                if (it != letters_.end()) placeLetter(*it->second, savedPens_[2 * k], savedPens_[2 * k + 1]);
            }
        }
        // A saved set serves one layout, so it cannot be applied to later text that happens to
        // have the same length.
        savedPens_.clear();
        updateBounds();
        // In custom layout the origin follows the letters, not the other way round.
        origin_ = Vec2(minX_, minY_);
    }
    if (layout_ != kCustom) updateBounds();
    if (gradient_ && gradient_->enabled) updateSpan();
}

// Hands the main letters' pens to another layer. The same pen is used, but placeLetter() applies
// that layer's own bearings, so a larger outline image still lines up with its glyph.
void LabelFreeType::follow(LetterMap& layer) {
    for (auto& [index, letter] : letters_) {
        const auto it = layer.find(index);
        if (letter->node && it != layer.end()) placeLetter(*it->second, letter->penX, letter->penY);
    }
}

void LabelFreeType::layOutAll() {
    layOutMain();
    if (strokeEnabled_) follow(strokeLetters_);
    if (shadowEnabled_) follow(shadowLetters_);
}

// Acts only in custom layout and while the stroke bit is set, so callers must set kDirtyStroke
// first. The pens go in as x, y pairs in index order, the form layOutMain() reads.
void LabelFreeType::saveCustomPositions() {
    if (layout_ != kCustom || !(dirty_ & kDirtyStroke)) return;
    savedPens_.clear();
    for (auto& [index, letter] : letters_) {
        savedPens_.push_back(letter->penX);
        savedPens_.push_back(letter->penY);
    }
}

// The box is made from pens and advances, not from glyph images. Empty text leaves the previous
// bounds in place.
void LabelFreeType::updateBounds() {
    if (letters_.empty()) return;
    const FreeTypeLetter& first = *letters_.begin()->second;
    // Starting from the first letter instead of 0 keeps the origin out of the box when all letters
    // lie away from it.
    minX_ = maxX_ = first.penX;
    minY_ = maxY_ = first.penY;
    for (auto& [index, letter] : letters_) {
        const FreeTypeLetterFrame& r = letter->node->record();
        minX_ = std::min(minX_, letter->penX), minY_ = std::min(minY_, letter->penY);
        maxX_ = std::max(maxX_, letter->penX + static_cast<float>(r.advanceX));
        maxY_ = std::max(maxY_, letter->penY + static_cast<float>(r.advanceY));
    }
}

void LabelFreeType::updateSpan() {
    if (gradient_) gradient_->span = gradient_->horizontal ? maxX_ - minX_ : maxY_ - minY_;
}

void LabelFreeType::updateSize() {
    auto extent = [](float low, float high) {
        // When the bounds lie on both sides of zero, the extent is their distance; otherwise it is
        // the edge farthest from zero, so an empty margin before the text counts. The range -5 to
        // 20 gives 25, and 5 to 20 gives 20.
        return low * high < 0 ? std::fabs(high - low) : std::max(std::fabs(high), std::fabs(low));
    };
    float width = extent(minX_, maxX_), height = extent(minY_, maxY_);
    if (strokeEnabled_) width += strokeSize_, height += strokeSize_;
    setContentSize(Size(width, height));
}

void LabelFreeType::setLayout(int mode) {
    if (mode == layout_) return;
    layout_ = mode;
    layOutAll();
    updateSize();
    dirty_ |= kDirtyLetters;
}

void LabelFreeType::setGap(float gap) {
    if (std::fabs(gap - gap_) <= 1e-6f) return;
    gap_ = gap;
    layOutAll();
    updateSize();
    dirty_ |= kDirtyLetters;
}

void LabelFreeType::setOrigin(float x, float y) {
    // One negative coordinate rejects the whole call, and the old origin stays.
    if (x < 0 || y < 0) return;
    origin_ = Vec2(x, y);
    layOutAll();
    dirty_ |= kDirtyLetters;
}

// ---- per character ----

Vec2 LabelFreeType::getCharacterAdvance(int index) const {
    // A missing letter or glyph yields (0, 0), which getCharacterAlignParam() takes to mean that
    // the character was not found.
    const auto it = letters_.find(index);
    if (it == letters_.end() || !it->second->node) return Vec2(0, 0);
    const FreeTypeLetterFrame& r = it->second->node->record();
    return Vec2(static_cast<float>(r.advanceX), static_cast<float>(r.advanceY));
}

Vec2 LabelFreeType::getCharacterSize(int index) const {
    const auto it = letters_.find(index);
    if (it == letters_.end() || !it->second->node) return Vec2(0, 0);
    const FreeTypeLetterFrame& r = it->second->node->record();
    return Vec2(static_cast<float>(r.width), static_cast<float>(r.height));
}

// Gives the pen position, not the corner of the glyph image. On false, x and y are left as the
// caller set them.
bool LabelFreeType::getCharacterOrigin(int index, float& x, float& y) const {
    const auto it = letters_.find(index);
    if (it == letters_.end()) return false;
    x = it->second->penX;
    y = it->second->penY;
    return true;
}

void LabelFreeType::setCharactersOrigin(const std::vector<float>& values) {
    // The values are triples of index, x and y. An incomplete triple at the end is ignored, so 7
    // numbers move at most 2 letters, and unknown indices are skipped.
    for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
        const int index = static_cast<int>(values[i]);
        const auto it = letters_.find(index);
        if (it == letters_.end()) continue;
        placeLetter(*it->second, values[i + 1], values[i + 2]);
        if (strokeEnabled_)
            if (const auto stroke = strokeLetters_.find(index); stroke != strokeLetters_.end())
                placeLetter(*stroke->second, values[i + 1], values[i + 2]);
    }
    // Bounds, span and size are updated once after the loop, in this order because the latter two
    // are computed from the bounds.
    updateBounds();
    if (gradient_ && gradient_->enabled) updateSpan();
    updateSize();
    dirty_ |= kDirtyLetters;
}

void LabelFreeType::setCharacterOrigin(int index, float x, float y) {
    if (!letters_.count(index)) return;
    // The index travels as a float, which holds whole numbers exactly up to 16777216.
    setCharactersOrigin({static_cast<float>(index), x, y});
}

// ---- effects ----

void LabelFreeType::enableStroke(const Color4B& colour, float size) {
    // The earlier state is kept to recognise a stroke being switched off by a size of zero or
    // less. If there are no letters yet, the values are only stored, and finishLetters() makes the
    // outlines later.
    const bool wasOn = strokeEnabled_;
    strokeEnabled_ = size > 0;
    strokeColor_ = colour;
    strokeSize_ = size;
    if (strokeEnabled_ && !text_.empty() && !letters_.empty() && atlas_) {
        // Set before anything can fail, because saveCustomPositions() saves nothing without this
        // bit.
        dirty_ |= kDirtyStroke;
        atlas_->setFontSize(fontSize_);
        atlas_->setOutlineSize(size);
        strokeLetters_.clear();
        // Tries to add the outlines to the atlas in use. If that fails, all letters are built
        // again, since every layer must come from the one texture that draw() names.
        if (atlas_->createLetters(text_, strokeLetters_, 2, standalone_.get())) {
            layOutAll();
            updateSize();
            return;
        }
        saveCustomPositions();
        emptyLetters();
        if (standalone_)
            buildStandalone(1);
        else
            buildLetters();
    } else if (wasOn && !strokeEnabled_) {
        // Outline letters are not drawn once the stroke is off.
        strokeLetters_.clear();
        layOutAll();
        updateSize();
        dirty_ |= kDirtyStroke;
    }
}

void LabelFreeType::disableStroke() {
    strokeLetters_.clear();
    strokeEnabled_ = false;
    strokeColor_ = Color4B(0, 0, 0, 0);
    strokeSize_ = 0;
    if (atlas_) atlas_->setOutlineSize(0);
    dirty_ |= kDirtyStroke;
}

void LabelFreeType::enableShadow(Vec2 offset, const Color4B& colour, float blur) {
    shadowEnabled_ = true;
    shadowOffset_ = offset;
    shadowColor_ = colour;
    shadowBlur_ = blur;
    // shipQuads() makes the shadow letters when it sees this bit. Without letters nothing has to
    // be marked, because finishLetters() sets the bit after the next build.
    if (!text_.empty() && !letters_.empty()) dirty_ |= kDirtyShadow;
}

void LabelFreeType::disableShadow() {
    shadowEnabled_ = false;
    shadowOffset_ = Vec2(0, 0);
    shadowBlur_ = 0;
    shadowColor_ = Color4B(0, 0, 0, 255);
    shadowLetters_.clear();
    // Makes the next draw ship the quads again without the shadow layer.
    dirty_ |= kDirtyShadow;
}

bool LabelFreeType::initGradualChangeStruct(bool enabled) {
    // An existing gradient is not replaced, so callers check for one before they call.
    if (gradient_) {
        logResError(kSource, "engine::LabelFreeType::initGradualChangeStruct", "ERROR_FT_LABEL",
                    "initGradualChangeStruct", kResOther, "create gradual change struct failed!");
        return false;
    }
    gradient_ = std::make_unique<Gradient>();
    gradient_->enabled = enabled;
    // Both ends start as the text colour, so a new gradient looks like plain text until colours
    // are set.
    gradient_->start = gradient_->end = textColor_;
    updateSpan();
    return true;
}

void LabelFreeType::setGradualChangeColor(const Color4B& start, const Color4B& end) {
    if (!gradient_) initGradualChangeStruct(true);
    // Needed because updateColor() may have switched the gradient off while keeping its data.
    gradient_->enabled = true;
    updateSpan();
    if (start == gradient_->start && end == gradient_->end) return;
    gradient_->start = start;
    gradient_->end = end;
    const std::uint8_t s[4] = {start.r, start.g, start.b, start.a}, e[4] = {end.r, end.g, end.b, end.a};
    // Differences are signed floats, so a channel may fall as well as rise: from 200 to 50 gives
    // -150, and halfway along the value is 125.
    for (int k = 0; k < 4; ++k) gradient_->difference[k] = static_cast<float>(e[k]) - static_cast<float>(s[k]);
    dirty_ |= kDirtyColors;
}

void LabelFreeType::setGradualChangeHorizontal(bool horizontal) {
    if (!gradient_) {
        // The gradient is created disabled: the direction is remembered, but the text keeps its
        // plain colour until setGradualChangeColor() enables it.
        initGradualChangeStruct(false);
        gradient_->horizontal = horizontal;
        updateSpan();
        dirty_ |= kDirtyColors;
        return;
    }
    if (gradient_->horizontal == horizontal) return;
    gradient_->horizontal = horizontal;
    if (gradient_->enabled) updateSpan();
    dirty_ |= kDirtyColors;
}

void LabelFreeType::updateColor() {
    const Color3B& c = displayedColor_;
    // Only red, green and blue are compared; alpha is handled in updateDisplayedOpacity().
    if (c.r == textColor_.r && c.g == textColor_.g && c.b == textColor_.b) return;
    // A new plain colour takes precedence over the gradient.
    if (gradient_) gradient_->enabled = false;
    textColor_.r = c.r, textColor_.g = c.g, textColor_.b = c.b;
    dirty_ |= kDirtyColors;
}

void LabelFreeType::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The base call comes first because it works out displayedOpacity_, which is read next.
    Node::updateDisplayedOpacity(parentOpacity);
    const std::uint8_t a = displayedOpacity_;
    if (a == textColor_.a) return;
    if (gradient_ && gradient_->enabled) gradient_->start.a = gradient_->end.a = a;
    textColor_.a = a;
    if (shadowEnabled_) shadowColor_.a = a;
    if (strokeEnabled_) strokeColor_.a = a;
    dirty_ |= kDirtyColors;
}

void LabelFreeType::setContentSize(Size size) {
    Node::setContentSize(size);
    if (gradient_ && gradient_->enabled) dirty_ |= kDirtyColors;
}

// ---- bounds ----

Rect LabelFreeType::textBounds(bool withStroke, bool withShadow) const {
    // Starts from the pen bounds. The stroke widens all four sides, while the shadow moves only
    // the side it falls towards: an offset of (3, -2) adds 3 to the right edge and lowers the
    // bottom edge by 2.
    float x0 = minX_, y0 = minY_, x1 = maxX_, y1 = maxY_;
    if (withStroke && strokeEnabled_) x0 -= strokeSize_, y0 -= strokeSize_, x1 += strokeSize_, y1 += strokeSize_;
    if (withShadow && shadowEnabled_) {
        (shadowOffset_.x > 0 ? x1 : x0) += shadowOffset_.x;
        (shadowOffset_.y > 0 ? y1 : y0) += shadowOffset_.y;
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect LabelFreeType::getBoundingBox() const {
    return transformedRectBounds(getNodeToParentTransform(), textBounds(true, true));
}

Rect LabelFreeType::getBoundingBoxInWorldSpace() const {
    return transformedRectBounds(modelViewTransform_, textBounds(true, true));
}

// ---- drawing ----

void LabelFreeType::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    visitAndDraw(parentTransform, parentFlags, true);
}

// Writes exactly one quad for any letter. A glyph without an area, or a letter without a node,
// gets all corners at zero and draws nothing, but it still fills its slot, so the quad count stays
// equal to the number of letters.
void LabelFreeType::writeQuad(std::uint8_t* target, const FreeTypeLetter& letter,
                              const Color4B (&corners)[4]) const {
    V3F_C4B_T2F_Quad quad{};
    V3F_C4B_T2F* v[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
    const FreeTypeLetterFrame* r = letter.node ? &letter.node->record() : nullptr;
    if (r && r->width > 0 && r->height > 0) {
        const float x = letter.positionX, y = letter.positionY;
        const float w = static_cast<float>(r->width), h = static_cast<float>(r->height);
        const float* uv = letter.node->texCoords();  // bl, br, tl, tr
        // The node lists its coordinates as bl, br, tl, tr, while the quad wants tl, bl, tr, br,
        // hence the order of the uv indices.
        const float corner[4][4] = {{x, y + h, uv[4], uv[5]}, {x, y, uv[0], uv[1]}, {x + w, y + h, uv[6], uv[7]},
                                    {x + w, y, uv[2], uv[3]}};
        for (int k = 0; k < 4; ++k) v[k]->x = corner[k][0], v[k]->y = corner[k][1], v[k]->u = corner[k][2], v[k]->v = corner[k][3];
    }
    for (int k = 0; k < 4; ++k) v[k]->r = corners[k].r, v[k]->g = corners[k].g, v[k]->b = corners[k].b, v[k]->a = corners[k].a;
    // Copied as bytes, so the target needs no particular alignment.
    std::memcpy(target, &quad, sizeof quad);
}

// Writes all quads in the order shadow, stroke, main, which puts the main letters on top. The
// shadow layer is remade first because its size is part of the count.
void LabelFreeType::shipQuads() {
    if ((dirty_ & (kDirtyLetters | kDirtyShadow))) {
        shadowLetters_.clear();
        if (shadowEnabled_) {
            for (auto& [index, letter] : letters_) {
                if (!letter->node) continue;
                // The copy shares the glyph node of the main letter, so a shadow takes no extra
                // room in the atlas; only its position differs.
                auto copy = std::make_unique<FreeTypeLetter>(letter->node);
                copy->positionX = letter->positionX + shadowOffset_.x;
                copy->positionY = letter->positionY + shadowOffset_.y;
                shadowLetters_[index] = std::move(copy);
            }
        }
    }
    const std::size_t count = shadowLetters_.size() + letters_.size() + strokeLetters_.size();
    auto reservation = reserveDataBlock(*getCommandBuffer(), static_cast<std::uint32_t>(count * kQuadBytes));
    // Without room the change waits for the next visit.
    if (!reservation) return;
    std::uint8_t* out = reservation->bytes;
    auto fill = [&](const LetterMap& layer, Color4B colour) {
        const Color4B corners[4] = {colour, colour, colour, colour};
        for (auto& [index, letter] : layer) writeQuad(out, *letter, corners), out += kQuadBytes;
    };
    fill(shadowLetters_, shadowColor_);
    fill(strokeLetters_, strokeColor_);
    if (gradient_ && gradient_->enabled) {
        const Gradient& g = *gradient_;
        auto mix = [&](float t) {
            const std::uint8_t s[4] = {g.start.r, g.start.g, g.start.b, g.start.a};
            std::uint8_t c[4];
            // The step is added as a whole number, and t stays between 0 and 1 after the limits
            // below, so the result lies between the two end colours.
            for (int k = 0; k < 4; ++k) c[k] = static_cast<std::uint8_t>(s[k] + static_cast<int>(g.difference[k] * t));
            return Color4B(c[0], c[1], c[2], c[3]);
        };
        for (auto& [index, letter] : letters_) {
            const FreeTypeLetterFrame& r = letter->node->record();
            float t0, t1;
            if (g.horizontal) {
                // The gradient runs over the whole text and each letter shows its part of it. With
                // a span of 100 from 0, a pen at 20 and an advance of 30, the letter covers 0.2 to
                // 0.5.
                t0 = (letter->penX - minX_) / g.span;
                t1 = (letter->penX + static_cast<float>(r.advanceX) - minX_) / g.span;
            } else {
                // Measured from the top down. With a span of 100 from 0, a penY of 20 and an
                // advanceY of 30, t0 is 0.5 and t1 is 0.8.
                t0 = (g.span - (letter->penY + static_cast<float>(r.advanceY) - minY_)) / g.span;
                t1 = (g.span - (letter->penY - minY_)) / g.span;
            }
            // Written as a negated test so that NaN, which 0 / 0 gives for a span of zero, also
            // falls back to the end value.
            if (!(t0 > 0 && t0 < 1)) t0 = 0;
            if (!(t1 > 0 && t1 < 1)) t1 = 1;
            const Color4B a = mix(t0), b = mix(t1);
            // tl, bl, tr, br: start on the left, or at the top.
            const Color4B horizontal[4] = {a, a, b, b}, vertical[4] = {a, b, a, b};
            writeQuad(out, *letter, g.horizontal ? horizontal : vertical);
            out += kQuadBytes;
        }
    } else {
        fill(letters_, textColor_);
    }
    const DataBlockTicket ticket = reservation->ticket();
    LabelFreeTypeProxy* twin = proxy_;
    const int quads = static_cast<int>(count);
    // The task receives only the twin, the ticket and the count. The quad bytes remain in the
    // command buffer, and updateQuads() gets the ticket to find them in the buffer being rendered.
    ThreadTaskManager::getInstance()->postRenderTask([twin, ticket, quads] {
        const ZQCommandBuffer* rendered = Renderer::getInstance()->getCommandBuffer();
        if (!rendered || !twin->updateQuads(*rendered, ticket, quads))
            logResError(kSource, "engine::LabelFreeType::visit", "ERROR_FT_LABEL", "visit dirty", kResRendering,
                        "value verified failed!");
    });
    // Cleared only after the hand-over has been posted; the early return above leaves the bits
    // set.
    dirty_ = 0;
}

void LabelFreeType::draw(const Mat4& transform, std::uint32_t flags) {
    if (text_.empty() || letters_.empty() || !proxy_) return;
    // Must run before the record is written, because it can change the size of shadowLetters_,
    // which is part of the quad count.
    if (dirty_) shipQuads();
    using R = LabelFreeTypeDrawRecord;
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), R::kSize, R::kId, 0);
    if (!record) return;
    // An atlas of the label's own takes precedence over the shared one; with neither, a null
    // texture is recorded.
    const GlyphAtlas* glyphs = standalone_ ? standalone_.get() : atlas_ ? atlas_->getGlyphAtlas() : nullptr;
    Texture2D* texture = glyphs ? glyphs->getTexture() : nullptr;
    writeCommandField(record, R::kProxy, proxy_);
    writeCommandField(record, R::kCanvas, connectedCanvasSink(this));
    writeCommandField(record, R::kTexture, texture ? texture->getProxy() : nullptr);
    writeCommandField(record, R::kGlobalZ, globalZOrder_);
    writeCommandField(record, R::kOrderKey, drawOrderKey_);
    writeCommandField(record, R::kBlendSrc, blend_.src);
    writeCommandField(record, R::kBlendDst, blend_.dst);
    writeCommandField(record, R::kTransform, transform.m);
    writeCommandField(record, R::kFlags, flags);
    writeCommandField(record, R::kTransformChanged, static_cast<std::uint32_t>(transformChanged_ ? 1 : 0));
    writeCommandField(record, R::kQuadCount,
                      static_cast<std::uint32_t>(letters_.size() + shadowLetters_.size() + strokeLetters_.size()));
    // Reset only after a record was written, so a change is not lost when no record could be
    // obtained.
    transformChanged_ = false;
}

// ---- process-wide ----

void LabelFreeType::preLoadBuffer(const std::string& text, const std::string& fontName, float fontSize,
                                  float outlineSize) {
    constexpr const char* kFunction = "engine::LabelFreeType::preLoadBuffer";
    const std::string font = mappedFontName(fontName);
    FreeTypeCache* cache = FreeTypeCache::getInstance();
    FreeTypeAtlas* atlas = cache ? cache->getFreeTypeAtlas(font) : nullptr;
    if (!atlas) {
        logResError(kSource, kFunction, "ERROR_RES", font.c_str(), kResLoading,
                    "LabelFreeType:getCharSize error, not find target font name freetypeAtlas!");
        return;
    }
    atlas->setFontSize(fontSize);
    // The atlas is shared and keeps its last sizes, so both are set before any letter is made.
    atlas->setOutlineSize(outlineSize);
    const int type = outlineSize == 0 ? 1 : 2;
    std::u32string missing;
    // A character that occurs twice is listed twice here; moveIntoPreLoadBuffer() keeps the first
    // letter and drops the other.
    for (char32_t c : utf8ToUtf32(text))
        if (!preLoadBufferMap().count(preLoadKey(c, fontSize, outlineSize))) missing.push_back(c);
    if (missing.empty()) return;
    LetterMap made;
    atlas->createLetters(missing, made, type, nullptr);
    moveIntoPreLoadBuffer(made);
}

void LabelFreeType::clearPreLoadBuffer() { preLoadBufferMap().clear(); }
std::size_t LabelFreeType::preLoadBufferSize() { return preLoadBufferMap().size(); }

// Appends six floats per character to out: advance x and y, width and height, pen x and y. On
// false, out may already hold the values of earlier characters.
bool LabelFreeType::getCharacterAlignParam(std::vector<float>& out, const std::string& text,
                                           const std::string& fontName, float fontSize) {
    constexpr const char* kFunction = "engine::LabelFreeType::getCharacterAlignParam";
    const std::u32string units = utf8ToUtf32(text);
    const std::string font = mappedFontName(fontName);
    FreeTypeCache* cache = FreeTypeCache::getInstance();
    FreeTypeAtlas* atlas = cache ? cache->getFreeTypeAtlas(font) : nullptr;
    if (!atlas) {
        logResError(kSource, kFunction, "ERROR_RES", font.c_str(), kResLoading,
                    "LabelFreeType:getCharacterAlignParam error, not find target font name freetypeAtlas!");
        return false;
    }
    auto notFound = [&](int index) {
        logResError(kSource, kFunction, "ERROR_RES", text.c_str(), kResLoading,
                    "LabelFreeType:getCharacterAlignParam error, not find target char frame which index is %d, "
                    "process stop",
                    index);
        return false;
    };
    atlas->setFontSize(fontSize);
    // Clears an outline size left by another user of the shared atlas, since plain glyphs are
    // measured here.
    atlas->setOutlineSize(0);
    LetterMap letters;
    if (atlas->createLetters(units, letters, 1, nullptr)) {
        for (auto& [index, letter] : letters) {
            if (!letter->node) return notFound(index);
            const FreeTypeLetterFrame& r = letter->node->record();
            const float values[6] = {static_cast<float>(r.advanceX), static_cast<float>(r.advanceY),
                                     static_cast<float>(r.width),    static_cast<float>(r.height),
                                     letter->penX,                   letter->penY};
            out.insert(out.end(), values, values + 6);
        }
        // The measured letters are kept for reuse; the values were copied out before, as this call
        // empties the map.
        moveIntoPreLoadBuffer(letters);
        return true;
    }
    // The shared atlas is full: measure through a label of its own.
    LabelFreeType* label = create();
    if (!label || !label->initWithFreeType(text, fontName, fontSize, kCustom)) return false;
    for (int i = 0; i < static_cast<int>(units.size()); ++i) {
        const Vec2 advance = label->getCharacterAdvance(i), size = label->getCharacterSize(i);
        if (advance == Vec2(0, 0) || size == Vec2(0, 0)) return notFound(i);
        float x = 0, y = 0;
        label->getCharacterOrigin(i, x, y);
        // The same order as in the branch above, so callers cannot tell which way the text was
        // measured.
        const float values[6] = {advance.x, advance.y, size.x, size.y, x, y};
        out.insert(out.end(), values, values + 6);
    }
    return true;
}

void LabelFreeType::setLabelCreateStateCallBack(std::unique_ptr<Python::CallableObject> callback) {
    // Null is refused and the current callback stays; removing it is the job of
    // clearLabelCreateStateCallBack().
    if (!callback) {
        logResError(kSource, "engine::LabelFreeType::setLabelCreateStateCallBack", "ERROR_FT_LABEL",
                    "setLabelCreateStateCallBack", kResOther, "callback function is nullptr!");
        return;
    }
    createStateCallback() = std::move(callback);
}

void LabelFreeType::clearLabelCreateStateCallBack() { createStateCallback().reset(); }

}  // namespace engine
