// The label's layout: preparing glyphs, one page node per atlas page, line wrapping by word or
// by character, alignment offsets, letter quads with clipping, their colours and the gradient,
// the letters handed to scripts and the underline.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/2d/DrawNode.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/kit/Math.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/FontFNT.h"
#include "text/Label.h"
#include "text/TextUnicode.h"

namespace engine {

namespace {

// The starting size of a page node and not a limit: claimQuad grows the atlas when a label needs
// more quads.
constexpr int kPageNodeCapacity = 29;

// Corners come in the order bottom left, bottom right, top left, top right, so a left-to-right
// blend is passed as start, end, start, end.
void setCorners(V3F_C4B_T2F_Quad& q, Color4B bl, Color4B br, Color4B tl, Color4B tr) {
    auto set = [](V3F_C4B_T2F& v, Color4B c) { v.r = c.r, v.g = c.g, v.b = c.b, v.a = c.a; };
    set(q.bl, bl), set(q.br, br), set(q.tl, tl), set(q.tr, tr);
}

// The slot of a new last quad, growing a full atlas by a third; null, index -1, when it stays full.
V3F_C4B_T2F_Quad* claimQuad(TextureAtlas& atlas, int& index) {
    index = atlas.getTotalQuads();
    V3F_C4B_T2F_Quad* slot = nullptr;
    // The + 4 lets even an empty atlas grow: capacity 0 becomes 4 / 3 = 1, and 29 becomes 120 / 3
    // = 40.
    if (index < atlas.getCapacity() || atlas.resizeCapacity((atlas.getCapacity() * 4 + 4) / 3)) slot = atlas.appendQuad();
    if (!slot) index = -1;
    return slot;
}

// Accepts the -1 that claimQuad leaves for a letter without a quad and does nothing for it.
// Positions and texture coordinates survive because the quad is copied, recoloured and written
// back whole.
void colourQuad(TextureAtlas& atlas, int index, Color4B c) {
    if (index < 0 || index >= atlas.getTotalQuads()) return;
    V3F_C4B_T2F_Quad quad = atlas.getQuads()[index];
    setCorners(quad, c, c, c, c);
    atlas.updateQuad(quad, index);
}

// The step may be negative: from 200 to 100 over 4 letters it is -25, so i = 2 gives 200 - 50 =
// 150. The result is cut to its low byte, not clamped.
std::uint8_t channel(std::uint8_t start, float step, int i) {
    return static_cast<std::uint8_t>((static_cast<int>(start) + saturatingInt(step * static_cast<float>(i))) & 0xFF);
}

}  // namespace

// The size half of the key under which glyphs are prepared and looked up; alignText stores it in
// layoutKeySize_ so that both use the same number. The bitmap-font case reads through fontAtlas_,
// which must not be null by then.
int Label::letterKeySize() const {
    if (labelType_ == kTTF) return static_cast<int>(fontConfig_.fontSize);
    if (labelType_ == kBMFont) return static_cast<const FontFNT*>(fontAtlas_->getFont())->getOriginalFontSize();
    if (labelType_ == kCharMap) return FontCharMap::kDefinitionSize;
    return static_cast<int>(getRenderingFontSize());
}

// Glyphs of the other label types are keyed with outline 0, whatever outlineSize_ holds.
float Label::letterKeyOutline() const { return labelType_ == kTTF ? outlineSize_ : 0.0f; }

void Label::readFontAtLabelSize(float outline) {
    // One face serves every size of its font: its metrics and kerning are those of the size
    // it was last set to, which may be another label's.
    if (FontFreeType* face = fontAtlas_->getFreeTypeFont()) {
        face->setSize(letterKeySize());
        face->setOutlineSize(outline);
        lineHeight_ = static_cast<float>(face->getFontMaxHeight());
    }
    // Read after the face has been set to this label's size, since the kerning depends on it. The
    // result may be empty, which multilineTextWrap checks before indexing it.
    horizontalKernings_ = fontAtlas_->getFont()->getHorizontalKerning(utf16Text_);
}

// With a memo, a code maps to one slot by its low bits, which needs kSlots to be a power of two.
// Codes that share a slot replace each other. The found flag means the slot is filled, not that a
// glyph exists: a code the atlas lacks is remembered with a null definition.
const FontLetterDefinition* Label::findDefinition(char32_t code) const {
    if (!letterMemo_) return fontAtlas_->findLetterDefinition(code, pageIndex_, layoutKeySize_, layoutKeyOutline_);
    LetterMemo& memo = letterMemo_[code & (LayoutPass::kSlots - 1)];
    if (!memo.found || memo.code != code)
        memo = {code, true, fontAtlas_->findLetterDefinition(code, pageIndex_, layoutKeySize_, layoutKeyOutline_)};
    return memo.definition;
}

// For a sized bitmap font this is the scale multilineTextWrap computed, so the wrap has to run
// before quads are built. Otherwise it is 1, or 0 when bmFontSize_ is practically zero, which
// gives letters no extent.
float Label::letterScale() const {
    if (labelType_ == kBMFont && bmFontSize_ > 0) return bmFontScale_;
    return std::fabs(bmFontSize_) < FLT_EPSILON ? 0.0f : 1.0f;
}

void Label::updateContent() {
    // Dropping the atlas here is what sends the code below down the system-font branch. The page
    // nodes go first because they were built on the atlas's textures.
    if (systemFontDirty_) {
        if (fontAtlas_) {
            releaseBatchNodes();
            releaseFontAtlas();
        }
        systemFontDirty_ = false;
    }
    // With async enabled the old sprite is not released at this point.
    if (textSprite_ && !isAsyncEnabled()) releaseSystemFontSprites();
    resState_ = 0;
    if (!fontAtlas_) {
        fontDefinition_ = getFontDefinition();
        createSpriteForSystemFont(fontDefinition_);
    } else {
        // The layout works on UTF-16 units, so this conversion has to precede alignText.
        utf8ToUtf16Strict(utf8Text_, utf16Text_);
        alignText();
        resState_ = 2;
    }
    // Runs after the layout because it reads the line widths, offsets and line count found there.
    drawUnderlines();
    contentDirty_ = false;
    if (underlineNode_ && numberOfLines_ <= 0 && textSprite_) {
        // System-font text: one line under (or through) the whole text sprite.
        const Size size = textSprite_->getContentSize();
        const float y = strikethroughEnabled_ ? size.height / 2 : 0.0f;
        const Color3B& c = textSprite_->getDisplayedColor();
        underlineNode_->setLineWidth(size.height / 6);
        underlineNode_->drawLine(Vec2(0, y), Vec2(size.width, y),
                                 Color4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}, false);
    }
}

bool Label::makeBatchNodes() {
    const int pages = fontAtlas_->getPageCount();
    // Starts at the pages that already have an entry, so repeated calls add nodes for new pages
    // and leave earlier ones alone. The position in batchNodes_ is the page number.
    for (int page = static_cast<int>(batchNodes_.size()); page < pages; ++page) {
        Texture2D* texture = fontAtlas_->getTexture(page);
        SpriteBatchNode* node = texture ? SpriteBatchNode::createWithTexture(texture, kPageNodeCapacity) : nullptr;
        if (!node) {
            // A refused page: its letters are not drawn.
            if (!missingPageLogged_) logError("Label: the font atlas has no page %d", page);
            missingPageLogged_ = true;
            // The null keeps later pages at their own index; users of batchNodes_ therefore have
            // to test the entry as well as the range.
            batchNodes_.push_back(nullptr);
            continue;
        }
        // The node is not added as a child here, so the label takes its own reference to keep it
        // alive.
        node->retain();
        // The opacity mode and blend function are the label's, not the page's: when several nodes
        // are made, the last one decides them.
        opacityModifyRGB_ = texture->hasPremultipliedAlpha();
        blend_ = node->getBlendFunc();
        node->setAnchorPoint(Vec2(0, 1));
        node->setPosition(0, 0);
        node->setGlobalZOrder(getGlobalZOrder());
        node->setSecondDrawOrder(getSecondDrawOrder());
        batchNodes_.push_back(node);
    }
    return !batchNodes_.empty();
}

// The steps depend on each other: the face is set to this size, the key fields are stored, glyphs
// are prepared, pages get nodes, then lines are wrapped, aligned and turned into quads. It returns
// true on every path, so the result does not tell whether anything was laid out.
bool Label::alignText() {
    if (!fontAtlas_ || utf16Text_.empty()) {
        setContentSize(Size(0, 0));
        return true;
    }
    readFontAtLabelSize(outlineSize_);
    layoutKeySize_ = letterKeySize();
    layoutKeyOutline_ = letterKeyOutline();
    fontAtlas_->prepareLetterDefinitions(utf16Text_, pageIndex_, layoutKeySize_, layoutKeyOutline_);
    // Memo slots are matched by code alone, so the size and outline key must be settled before the
    // pass begins and stay fixed while it lives.
    const LayoutPass pass(*this);
    if (!makeBatchNodes()) return true;
    lengthOfString_ = 0;
    textDesiredHeight_ = 0;
    // The wrap appends one width per line; leftovers would shift the line numbers that letters use
    // to find their offset.
    linesWidth_.clear();
    // Word tokens need a maximum width and lineBreakWithoutSpaces_ off; in the other cases each
    // code point is a token of its own.
    multilineTextWrap(maxLineWidth_ > 0 && !lineBreakWithoutSpaces_);
    computeAlignmentOffset();
    if (updateQuads()) updateLabelLetters();
    return true;
}

// Entries are indexed by UTF-16 unit. The vector grows here but does not shrink, so readers also
// stop at lengthOfString_. A token moved to the next line records its letters again and overwrites
// the first attempt.
void Label::recordLetterInfo(float x, float y, char32_t code, int index, int line) {
    if (index >= static_cast<int>(lettersInfo_.size())) lettersInfo_.resize(std::size_t(index) + 1);
    LetterInfo& info = lettersInfo_[std::size_t(index)];
    info.code = code;
    info.valid = true;
    info.positionX = x;
    info.positionY = y;
    info.lineIndex = line;
}

// Keeps an entry for a unit that draws nothing, so later letters stay at their own text index.
// Readers skip it by its valid flag.
void Label::recordPlaceholderInfo(int index, char32_t code) {
    if (index >= static_cast<int>(lettersInfo_.size())) lettersInfo_.resize(std::size_t(index) + 1);
    lettersInfo_[std::size_t(index)].code = code;
    lettersInfo_[std::size_t(index)].valid = false;
}

// In units; a surrogate pair is never split.
int Label::firstWordLength(int start, int length) {
    // A CJK character, a space or a newline is a token by itself, which lets a line break on
    // either side of it.
    const CodePoint first = codePointAt(utf16Text_, std::size_t(start));
    if (isCJKUnicode(first.code) || isUnicodeSpace(first.code) || first.code == u'\n') return first.units;
    const float c = fontContentScale(), scale = bmFontScale_;
    // len counts UTF-16 units and letters counts code points; a surrogate pair adds 2 to the first
    // and 1 to the second.
    int len = first.units, letters = 1, lastUnits = first.units;
    int nextLetterX = 0;
    for (int index = start + first.units; index < length;) {
        const CodePoint point = codePointAt(utf16Text_, std::size_t(index));
        const FontLetterDefinition* d = findDefinition(point.code);
        // A code without a glyph ends the word before it; it then starts the next token.
        if (!d) break;
        const float letterX = (static_cast<float>(nextLetterX) + d->offsetX * scale) / c;
        // A word too long for a line is cut one letter before the last that fitted: if d overflows
        // in abcdef, len is 3 and the token is ab. Needing two letters keeps the result above
        // zero, so the caller's index still advances.
        if (maxLineWidth_ > 0 && letterX + d->width * scale > maxLineWidth_ && !isUnicodeSpace(point.code) &&
            letters >= 2)
            return len - lastUnits;
        nextLetterX += static_cast<int>(static_cast<float>(d->xAdvance) * scale + additionalKerning_);
        if (point.code == u'\n' || isUnicodeSpace(point.code) || isCJKUnicode(point.code)) break;
        len += point.units;
        ++letters;
        lastUnits = point.units;
        index += point.units;
    }
    return len;
}

// The pen values nextTokenX, nextTokenY and nextLetterX are in pixels, while letter positions,
// line widths and the final size are divided by the content scale c. The y axis starts at 0 on the
// first line and falls with each new one.
bool Label::multilineTextWrap(bool byWord) {
    const int length = getStringLength();
    const float c = fontContentScale();
    const float spacing = lineSpacing_ * c;
    // Reset first, so a scale from an earlier layout cannot remain when the font is not a bitmap
    // font or reports no original size. A size of 30 with c = 1 and an original size of 20 gives
    // 1.5.
    bmFontScale_ = 1;
    if (labelType_ == kBMFont) {
        const int original = static_cast<const FontFNT*>(fontAtlas_->getFont())->getOriginalFontSize();
        if (original > 0) bmFontScale_ = bmFontSize_ * c / static_cast<float>(original);
    }
    const float scale = bmFontScale_;
    int lineIndex = 0;
    float nextTokenX = 0, nextTokenY = 0, longestLine = 0, letterRight = 0, highestY = 0, lowestY = 0;
    // Lives outside the token loop so that a back space at the end of one token still affects the
    // first letter of the next.
    bool takesAdvance = true;
    // With a line height of 20, scale 1 and spacing 4, the pen drops to -24 for the second line
    // and -48 for the third.
    auto closeLine = [&] {
        linesWidth_.push_back(letterRight);
        letterRight = 0;
        ++lineIndex;
        nextTokenX = 0;
        nextTokenY -= lineHeight_ * scale + spacing;
    };
    for (int index = 0; index < length;) {
        const char16_t first = utf16Text_[std::size_t(index)];
        if (first == u'\n') {
            closeLine();
            recordPlaceholderInfo(index, first);
            ++index;
            continue;
        }
        const int tokenLength = byWord ? firstWordLength(index, length) : codePointAt(utf16Text_, std::size_t(index)).units;
        // The extents are kept in token copies and committed below once the whole token is placed;
        // a token sent to the next line must not widen the line it left.
        float tokenHighestY = highestY, tokenLowestY = lowestY, tokenRight = letterRight;
        float nextLetterX = nextTokenX;
        bool newLine = false;
        // units is set from the letter being handled, so each continue in the body still steps
        // over a whole surrogate pair.
        for (int k = 0, units = 1; k < tokenLength; k += units) {
            const int letterIndex = index + k;
            const CodePoint point = codePointAt(utf16Text_, std::size_t(letterIndex));
            const char32_t unit = point.code;
            units = point.units;
            // A pair's second unit is no letter of its own.
            if (units == 2) recordPlaceholderInfo(letterIndex + 1, utf16Text_[std::size_t(letterIndex) + 1]);
            if (unit == u'\r') {
                recordPlaceholderInfo(letterIndex, unit);
                continue;
            }
            if (unit == 8) {
                // Back space: the next letter is drawn over the previous one.
                recordPlaceholderInfo(letterIndex, unit);
                takesAdvance = false;
                continue;
            }
            const FontLetterDefinition* found = findDefinition(unit);
            if (!found) {
                recordPlaceholderInfo(letterIndex, unit);
                continue;
            }
            const FontLetterDefinition& d = *found;
            const float letterX = (nextLetterX + d.offsetX * scale) / c;
            // With a limit of 100, a letter at x = 95 that is 10 wide sends its whole token to a
            // new line. The nextTokenX > 0 test keeps a token at the start of a line where it is;
            // without it an oversized token would be retried forever. Spaces may hang over the
            // edge.
            if (maxLineWidth_ > 0 && nextTokenX > 0 && letterX + d.width * scale > maxLineWidth_ &&
                !isUnicodeSpace(unit) && takesAdvance) {
                closeLine();
                newLine = true;
                break;
            }
            const float letterY = (nextTokenY - d.offsetY * scale) / c;
            recordLetterInfo(letterX, letterY, unit, letterIndex, lineIndex);
            if (takesAdvance) {
                // The kerning entry of a letter is the gap before it, so the next letter's entry
                // is added here; the last letter has no next entry and reads nothing.
                if (!horizontalKernings_.empty() && letterIndex + units < length)
                    nextLetterX += static_cast<float>(horizontalKernings_[std::size_t(letterIndex + units)]);
                nextLetterX += static_cast<float>(d.xAdvance) * scale + additionalKerning_;
                tokenRight = nextLetterX / c;
            }
            takesAdvance = true;
            tokenHighestY = std::max(tokenHighestY, letterY);
            tokenLowestY = std::min(tokenLowestY, letterY - d.height * scale);
        }
        // index has not moved, so the same token is laid out again from the start of the new line.
        if (newLine) continue;
        nextTokenX = nextLetterX;
        letterRight = tokenRight;
        highestY = std::max(highestY, tokenHighestY);
        lowestY = std::min(lowestY, tokenLowestY);
        longestLine = std::max(longestLine, letterRight);
        index += tokenLength;
    }
    // The last line is not ended by closeLine, so its width is added here. Text ending in a
    // newline thus gets an extra line of width 0.
    linesWidth_.push_back(letterRight);
    numberOfLines_ = lineIndex + 1;
    // Spacing counts between lines only: 3 lines of height 20 with spacing 4 give 60 + 8 = 68 when
    // scale and c are 1.
    textDesiredHeight_ = static_cast<float>(numberOfLines_) * lineHeight_ * scale / c;
    if (numberOfLines_ > 1) textDesiredHeight_ += static_cast<float>(numberOfLines_ - 1) * lineSpacing_;
    // A width or height set on the label wins over the measured one; zero or less means it follows
    // the text.
    Size size(labelWidth_, labelHeight_);
    if (labelWidth_ <= 0) size.width = longestLine;
    if (labelHeight_ <= 0) size.height = textDesiredHeight_;
    setContentSize(size);
    tailoredTopY_ = size.height;
    tailoredBottomY_ = 0;
    // The clipping window is widened for glyphs that reach outside their lines. With a height of
    // 40, a letter top at 3 moves the upper limit to 43, and a lowest point of -42 in text 40 high
    // moves the lower one to -2.
    if (highestY > 0) tailoredTopY_ = size.height + highestY;
    if (lowestY < -textDesiredHeight_) tailoredBottomY_ = textDesiredHeight_ + lowestY;
    return true;
}

// Needs the line widths and content size from multilineTextWrap. A 120 wide line in a 200 wide
// label is shifted by 40 when centred and 80 when right-aligned; a line wider than the label gets
// a negative shift.
void Label::computeAlignmentOffset() {
    const Size size = Node::getContentSize();
    linesOffsetX_.clear();
    for (float width : linesWidth_)
        linesOffsetX_.push_back(hAlignment_ == kHCenter ? (size.width - width) / 2
                                : hAlignment_ == kRight ? size.width - width
                                                        : 0.0f);
    // Letter positions count down from 0, so this is the height at which the text's top edge is
    // put. For a label 100 high with 40 of text it is 100 at the top, 70 centred and 40 at the
    // bottom.
    letterOffsetY_ = vAlignment_ == kTop       ? size.height
                     : vAlignment_ == kVCenter ? (size.height + textDesiredHeight_) / 2
                                               : textDesiredHeight_;
}

// Texture sizes are raised to at least 1 because writeLetterQuad divides by them.
Label::QuadFrame Label::quadFrame(const Texture2D& texture) const {
    return {fontContentScale(), static_cast<float>(std::max(1, texture.getPixelsWide())),
            static_cast<float>(std::max(1, texture.getPixelsHigh())), letterScale()};
}

bool Label::findLetterPlace(const QuadFrame& frame, const LetterInfo& info, LetterPlace& place) const {
    const FontLetterDefinition* found = findDefinition(info.code);
    if (!found) return false;
    const FontLetterDefinition& d = *found;
    const float scale = frame.letterScale;
    Rect& rect = place.rect;
    rect = Rect(d.U, d.V, d.width, d.height);
    float py = info.positionY + letterOffsetY_;
    // Clipping applies to labels of fixed height. At scale 1, a 20 high letter with its top at 50
    // and a limit of 45 loses 5: its texture rectangle starts 5 lower, its height is 15 and its
    // top is 45.
    if (labelHeight_ > 0) {
        if (py > tailoredTopY_) {
            const float clipTop = py - tailoredTopY_;
            rect.origin.y += clipTop;
            rect.size.height -= clipTop;
            py -= clipTop;
        }
        // A letter that starts below the limit gets height 0 and is rejected by the next test; one
        // that straddles it keeps the part above.
        if (py - d.height * scale < tailoredBottomY_) rect.size.height = py < tailoredBottomY_ ? 0.0f : py - tailoredBottomY_;
    }
    // Also turns away glyphs without a picture, which need a place in the line but no quad.
    if (rect.size.width <= 0 || rect.size.height <= 0) return false;
    place.x = info.positionX + (linesOffsetX_.empty() ? 0.0f : linesOffsetX_[std::size_t(std::max(0, info.lineIndex))]);
    place.y = py;
    place.definition = found;
    place.hasRing = outlineSize_ > 0 && d.outline.has_value();
    return true;
}

void Label::writeLetterQuad(const QuadFrame& frame, const LetterPlace& place, bool ring, V3F_C4B_T2F_Quad& q) const {
    const float scale = frame.letterScale;
    Rect r = place.rect;
    float left = place.x, top = place.y;
    if (ring) {
        const auto& o = *place.definition->outline;
        // The ring has its own rectangle in the texture. For a letter 10 wide and a ring 14 wide
        // at scale 1, left moves by (10 - 14) / 2 = -2, leaving 2 on each side; top rises in the
        // same way.
        r = Rect(o.x, o.y, o.width, o.height);
        // Centred on the letter's box, as a trimmed frame on its untrimmed size.
        left = place.x + (place.rect.size.width - r.size.width) / 2 * scale;
        top = place.y - (place.rect.size.height - r.size.height) / 2 * scale;
    }
    const float width = r.size.width * scale, height = r.size.height * scale;
    const float c = frame.contentScale, tw = frame.textureWide, th = frame.textureHigh;
    // Rectangles are in label units, so the content scale turns them into pixels before the
    // division: x = 32 at scale 2 in a 256 wide texture gives 0.25.
    const float u0 = r.origin.x * c / tw, u1 = (r.origin.x + r.size.width) * c / tw;
    const float v0 = r.origin.y * c / th, v1 = (r.origin.y + r.size.height) * c / th;
    q.tl.x = q.bl.x = left;
    q.tr.x = q.br.x = left + width;
    q.tl.y = q.tr.y = top;
    q.bl.y = q.br.y = top - height;
    q.tl.z = q.bl.z = q.tr.z = q.br.z = 0;
    q.tl.u = q.bl.u = u0, q.tr.u = q.br.u = u1;
    // The smaller v goes to the top corners, as the rectangle's y grows downwards while the
    // label's grows upwards.
    q.tl.v = q.tr.v = v0, q.bl.v = q.br.v = v1;
}

// Fills positions and texture coordinates but no colours, and claims no atlas slot. When it
// returns false, main, ring and hasRing are unchanged.
bool Label::letterQuads(const QuadFrame& frame, const LetterInfo& info, V3F_C4B_T2F_Quad& main,
                        V3F_C4B_T2F_Quad& ring, bool& hasRing) const {
    LetterPlace place;
    if (!findLetterPlace(frame, info, place)) return false;
    hasRing = place.hasRing;
    if (hasRing) writeLetterQuad(frame, place, true, ring);
    writeLetterQuad(frame, place, false, main);
    return true;
}

bool Label::updateQuads() {
    // Quads are appended below, so all pages are emptied first; this also clears a page used by an
    // earlier layout.
    for (SpriteBatchNode* node : batchNodes_)
        if (node) node->getTextureAtlas()->removeAllQuads();
    SpriteBatchNode* pageNode =
        pageIndex_ >= 0 && pageIndex_ < static_cast<int>(batchNodes_.size()) ? batchNodes_[std::size_t(pageIndex_)] : nullptr;
    if (!pageNode) return true;
    TextureAtlas& atlas = *pageNode->getTextureAtlas();
    const Texture2D& texture = *atlas.getTexture();
    float step[4] = {0, 0, 0, 0};
    if (gradientEnabled_) {
        const std::uint8_t s[4] = {gradientStart_.r, gradientStart_.g, gradientStart_.b, gradientStart_.a};
        const std::uint8_t e[4] = {gradientEnd_.r, gradientEnd_.g, gradientEnd_.b, gradientEnd_.a};
        for (int k = 0; k < 4; ++k)
            step[k] = static_cast<float>(int(e[k]) - int(s[k])) / static_cast<float>(std::max(1, lengthOfString_));
        // Stays true for two or more letters when neighbours are at least requestedFontSize_ apart
        // in height, a column of single letters. The y used is limited at the top as
        // findLetterPlace does it.
        oneLetterPerLine_ = lengthOfString_ >= 2;
        float previousY = 0;
        for (int i = 0; oneLetterPerLine_ && i < lengthOfString_ && i < static_cast<int>(lettersInfo_.size()); ++i) {
            const LetterInfo& info = lettersInfo_[std::size_t(i)];
            if (!info.valid) continue;
            float y = info.positionY + letterOffsetY_;
            if (labelHeight_ > 0 && y > tailoredTopY_) y = tailoredTopY_;
            if (i > 0 && std::fabs(y - previousY) < requestedFontSize_) oneLetterPerLine_ = false;
            previousY = y;
        }
    }
    // The step is the full difference divided by the letter count, so i = 0 gives the start colour
    // and i + 1 on the last letter reaches the end. Neighbours share the colour of their common
    // edge. The index counts placeholders too.
    auto gradientAt = [&](int i) {
        return Color4B(channel(gradientStart_.r, step[0], i), channel(gradientStart_.g, step[1], i),
                       channel(gradientStart_.b, step[2], i), channel(gradientStart_.a, step[3], i));
    };
    const Color4B plain = letterColour(), ring = outlineColour();
    const QuadFrame frame = quadFrame(texture);
    for (int i = 0; i < lengthOfString_ && i < static_cast<int>(lettersInfo_.size()); ++i) {
        LetterInfo& info = lettersInfo_[std::size_t(i)];
        // Cleared before any skip, so a letter that gets no quad this time cannot recolour a slot
        // that now belongs to another.
        info.atlasIndex = info.outlineIndex = -1;
        if (!info.valid) continue;
        LetterPlace place;
        if (!findLetterPlace(frame, info, place)) continue;
        // Written in place: a slot claimed later may move the array.
        if (place.hasRing)
            if (V3F_C4B_T2F_Quad* ringSlot = claimQuad(atlas, info.outlineIndex)) {
                writeLetterQuad(frame, place, true, *ringSlot);
                setCorners(*ringSlot, ring, ring, ring, ring);
            }
        // Claimed after the ring, so the letter is drawn over it. When the atlas cannot grow, the
        // index stays -1 and the letter is left out.
        V3F_C4B_T2F_Quad* quadSlot = claimQuad(atlas, info.atlasIndex);
        if (!quadSlot) continue;
        V3F_C4B_T2F_Quad& quad = *quadSlot;
        writeLetterQuad(frame, place, false, quad);
        if (!gradientEnabled_) {
            setCorners(quad, plain, plain, plain, plain);
        } else if (!oneLetterPerLine_) {
            // On a normal line a horizontal gradient runs across the whole text, while a vertical
            // one repeats in full inside each letter. In the column cases below it is the other
            // way round.
            if (gradientHorizontal_)
                setCorners(quad, gradientAt(i), gradientAt(i + 1), gradientAt(i), gradientAt(i + 1));
            else
                setCorners(quad, gradientEnd_, gradientEnd_, gradientStart_, gradientStart_);
        } else if (gradientHorizontal_) {
            setCorners(quad, gradientStart_, gradientEnd_, gradientStart_, gradientEnd_);
        } else {
            setCorners(quad, gradientAt(i + 1), gradientAt(i + 1), gradientAt(i), gradientAt(i));
        }
    }
    return true;
}

void Label::updateColor() {
    if (isBatchMode()) {
        textColorDirty_ = true;  // the quads in the batch node are coloured again at the next visit
        return;
    }
    if (batchNodes_.empty()) return;
    if (gradientEnabled_) {
        // Gradient colours are written into the corners during layout, so a change asks for new
        // content instead of recolouring. The displayed opacity replaces the alpha of both
        // gradient colours.
        const std::uint8_t a = getDisplayedOpacity();
        gradientStart_.a = gradientEnd_.a = a;
        contentDirty_ = true;
        return;
    }
    SpriteBatchNode* pageNode =
        pageIndex_ >= 0 && pageIndex_ < static_cast<int>(batchNodes_.size()) ? batchNodes_[std::size_t(pageIndex_)] : nullptr;
    if (!pageNode) return;
    TextureAtlas& atlas = *pageNode->getTextureAtlas();
    const Color4B letter = letterColour(), outline = outlineColour();
    // Recolours the existing quads through the indices stored by updateQuads, without a new
    // layout.
    for (int i = 0; i < lengthOfString_ && i < static_cast<int>(lettersInfo_.size()); ++i) {
        const LetterInfo& info = lettersInfo_[std::size_t(i)];
        if (!info.valid) continue;
        colourQuad(atlas, info.outlineIndex, outline);
        colourQuad(atlas, info.atlasIndex, letter);
    }
}

// ---- letters handed to scripts ----

void Label::placeLetter(LabelLetter* letter, const LetterInfo& info, const FontLetterDefinition& d) {
    // pageIndex_ is not checked here; the caller must have made sure it lies within batchNodes_.
    SpriteBatchNode* pageNode = batchNodes_[std::size_t(pageIndex_)];
    const float offsetX = linesOffsetX_.empty() ? 0 : linesOffsetX_[std::size_t(std::max(0, info.lineIndex))];
    // A letter is placed by its centre while the layout stores its top left corner: x = 10 with a
    // width of 8 gives 14.
    letter->setPosition(info.positionX + d.width / 2 + offsetX, info.positionY - d.height / 2 + letterOffsetY_);
    letter->setAtlas(pageNode ? pageNode->getTextureAtlas() : nullptr);
    // The letter works on the quad the label already draws, so its index must be handed over again
    // after each layout.
    letter->setAtlasIndex(info.atlasIndex);
}

LabelLetter* Label::getLetter(int index) {
    if (labelType_ == kSystemFont || systemFontDirty_) return nullptr;
    // Pending content is laid out first; otherwise the index would be checked against the old
    // text.
    if (contentDirty_) updateContent();
    if (index < 0 || index >= lengthOfString_ || index >= static_cast<int>(lettersInfo_.size())) return nullptr;
    const LetterInfo& info = lettersInfo_[std::size_t(index)];
    if (!info.valid) return nullptr;
    // Repeated calls for an index return the same node, so changes a script made to it are kept.
    if (const auto it = letters_.find(index); it != letters_.end()) return it->second;
    const FontLetterDefinition* found = findDefinition(info.code);
    const FontLetterDefinition d = found ? *found : FontLetterDefinition{};
    SpriteBatchNode* pageNode =
        pageIndex_ >= 0 && pageIndex_ < static_cast<int>(batchNodes_.size()) ? batchNodes_[std::size_t(pageIndex_)] : nullptr;
    LabelLetter* letter = nullptr;
    if (d.width > 0 && d.height > 0 && pageNode) {
        letter = LabelLetter::createWithTexture(fontAtlas_->getTexture(pageIndex_), Rect(d.U, d.V, d.width, d.height));
        if (letter) {
            placeLetter(letter, info, d);
            letter->setOpacity(getOpacity());
        }
    } else {
        // A character without a picture, such as a space, still yields a node, but one with no
        // atlas set here.
        letter = LabelLetter::create();
    }
    if (!letter) return nullptr;
    addChild(letter);
    letters_[index] = letter;
    return letter;
}

// Must follow updateQuads, which assigns the atlas indices copied into the letters here. Letters
// beyond the end of a shortened text are removed.
void Label::updateLabelLetters() {
    if (batchNodes_.empty()) return;
    for (auto it = letters_.begin(); it != letters_.end();) {
        const int index = it->first;
        LabelLetter* letter = it->second;
        if (index >= lengthOfString_ || index >= static_cast<int>(lettersInfo_.size())) {
            // The map entry goes before the child is removed, and erase supplies the next
            // iterator, so the loop holds no reference to the removed letter.
            it = letters_.erase(it);
            Node::removeChild(letter, true);
            continue;
        }
        const LetterInfo& info = lettersInfo_[std::size_t(index)];
        const FontLetterDefinition* found = findDefinition(info.code);
        const FontLetterDefinition d = found ? *found : FontLetterDefinition{};
        if (d.width > 0 && d.height > 0 && batchNodes_[std::size_t(pageIndex_)]) {
            letter->setTexture(fontAtlas_->getTexture(pageIndex_));
            letter->setTextureRect(Rect(d.U, d.V, d.width, d.height));
            placeLetter(letter, info, d);
        } else {
            // Without an atlas, updateTransform and updateColor return at once and leave the
            // label's quads alone.
            letter->setAtlas(nullptr);
        }
        letter->setScale(letterScale());
        ++it;
    }
}

LabelLetter* LabelLetter::create() {
    return makeNode<LabelLetter>([](LabelLetter* letter) { return letter->init(); });
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeNode<LabelLetter>([&](LabelLetter* letter) {
        if (!letter->initWithTexture(texture, rect, rotated)) return false;
        // The node's own visible flag stays off because its picture is drawn from the label's
        // atlas. LabelLetter::setVisible leaves that flag alone and works through alpha.
        letter->Node::setVisible(false);
        return true;
    });
}

void LabelLetter::setVisible(bool visible) {
    letterVisible_ = visible;
    updateColor();
}

void LabelLetter::updateTransform() {
    // Guards against an index of -1, for a letter without a quad, and against an atlas that now
    // holds fewer quads.
    if (!atlas_ || getAtlasIndex() < 0 || getAtlasIndex() >= atlas_->getTotalQuads()) return;
    const Mat4& m = getNodeToParentTransform();
    float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    // Swapping the x or y ends mirrors the picture, because the texture coordinates stay with
    // their corners.
    if (isFlippedX()) std::swap(x1, x2);
    if (isFlippedY()) std::swap(y1, y2);
    // Starts from the current quad so that colours and texture coordinates are kept; just the
    // corner positions change, moved into the label's space by the letter's transform.
    V3F_C4B_T2F_Quad quad = atlas_->peekQuads()[getAtlasIndex()];
    auto place = [&](V3F_C4B_T2F& v, float x, float y) {
        v.x = m.m[0] * x + m.m[4] * y + m.m[12];
        v.y = m.m[1] * x + m.m[5] * y + m.m[13];
        v.z = getPositionZ();
    };
    place(quad.bl, x1, y1), place(quad.br, x2, y1), place(quad.tl, x1, y2), place(quad.tr, x2, y2);
    atlas_->updateQuad(quad, getAtlasIndex());
}

void LabelLetter::updateColor() {
    if (!atlas_ || getAtlasIndex() < 0 || getAtlasIndex() >= atlas_->getTotalQuads()) return;
    const Color3B& c = getDisplayedColor();
    // A hidden letter keeps its quad and is written with alpha 0, so the indices of other letters
    // do not shift.
    const std::uint8_t a = letterVisible_ ? getDisplayedOpacity() : 0;
    Color4B colour(c.r, c.g, c.b, a);
    // Premultiplied colour: 200 at alpha 128 becomes 200 * 128 / 255 = 100.
    if (isOpacityModifyRGB())
        colour = Color4B(static_cast<std::uint8_t>(c.r * a / 255), static_cast<std::uint8_t>(c.g * a / 255),
                         static_cast<std::uint8_t>(c.b * a / 255), a);
    V3F_C4B_T2F_Quad quad = atlas_->peekQuads()[getAtlasIndex()];
    setCorners(quad, colour, colour, colour, colour);
    atlas_->updateQuad(quad, getAtlasIndex());
}

// ---- underline and strikethrough ----

void Label::drawUnderlines() {
    if (!underlineNode_) return;
    // Cleared before the line-count test, so lines from earlier text do not remain when there are
    // none to draw.
    underlineNode_->clear();
    if (numberOfLines_ <= 0) return;
    // An average that includes the spacing between lines; it sets both the line thickness and the
    // distance between lines.
    const float charHeight = textDesiredHeight_ / static_cast<float>(numberOfLines_);
    underlineNode_->setLineWidth(charHeight / 6);
    for (int i = 0; i < numberOfLines_ && i < static_cast<int>(linesWidth_.size()); ++i) {
        // Counted from the bottom: three lines of 20 get y = 40, 20 and 0, and a strikethrough
        // lies 10 higher.
        float y = static_cast<float>(numberOfLines_ - i - 1) * charHeight;
        if (strikethroughEnabled_) y += charHeight / 2;
        const float x = i < static_cast<int>(linesOffsetX_.size()) ? linesOffsetX_[std::size_t(i)] : 0.0f;
        underlineNode_->drawLine(Vec2(x, y), Vec2(x + linesWidth_[std::size_t(i)], y), textColorF_, false);
    }
}

}  // namespace engine
