/*
 * Shows a string either as glyphs from a shared font atlas or as a system font sprite, with
 * labelType_ telling which source is in use. Most setters store a value and raise contentDirty_ or
 * systemFontDirty_; the layout itself waits until visit() or getContentSize() needs it. Font
 * setters fetch an atlas from FontAtlasCache and hand its reference to setFontAtlas(), while a
 * failed fetch sends the label through reset(). Purge and reset events let a TTF label drop its
 * atlas and fetch it again.
 */
#include "text/Label.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "engine/2d/DrawNode.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputEvents.h"
#include "engine/window/InputListeners.h"
#include "text/FontAtlas.h"
#include "text/FontFNT.h"
#include "text/LabelProxy.h"
#include "text/TextUnicode.h"

namespace engine {

// ---- creation ----

Label* Label::create() {
    auto* label = new Label(kLeft, kVCenter);
    if (!label->initProxy()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

// Null comes back when initWithTTF() returns false, which it does for a font file that does not
// exist. The result is autoreleased, so a caller that keeps it must retain it.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                            int hAlignment, int vAlignment) {
    auto* label = new Label(hAlignment, vAlignment);
    if (!label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label::Label(int hAlignment, int vAlignment) {
    setAnchorPoint(Vec2(0, 0));
    // reset() sets the alignment to left and top, so the constructor's own values have to be
    // stored after it.
    reset();
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    textColorDirty_ = true;
    EventDispatcher* events = EventDispatcher::getInstance();
    // Both callbacks capture this, which is why the destructor must remove both listeners.
    purgeListener_ = EventListenerCustom::create(
        "__cc_PURGE_FONTATLAS", [this](EventCustom* event) { onFontAtlasPurged(event->getUserData()); });
    resetListener_ = EventListenerCustom::create(
        "__cc_RESET_FONTATLAS", [this](EventCustom* event) { onFontAtlasReset(event->getUserData()); });
    events->addEventListenerWithFixedPriority(purgeListener_, 1);
    events->addEventListenerWithFixedPriority(resetListener_, 2);
}

Label::~Label() {
    if (fontAtlas_) {
        // The letters are children that use the atlas textures, so they go before the batch nodes
        // and the atlas.
        Node::removeAllChildrenWithCleanup(true);
        releaseBatchNodes();
        releaseFontAtlas();
    }
    EventDispatcher* events = EventDispatcher::getInstance();
    events->removeEventListener(purgeListener_);
    events->removeEventListener(resetListener_);
    releaseSystemFontSprites();
    if (pendingTextSprite_) pendingTextSprite_->release();
    releaseTwin(proxy_, &LabelProxy::owner);
}

bool Label::initProxy() {
    ensureLabelCommandHandler();
    // A proxy from an earlier call is let go first, so the label has one at a time, and its owner
    // field points back here.
    releaseTwin(proxy_, &LabelProxy::owner);
    proxy_ = new LabelProxy();
    proxy_->owner = this;
    ThreadTaskManager::getInstance()->postRenderTask([] {});
    return true;
}

void Label::onRelease() {
    releaseTwin(proxy_, &LabelProxy::owner);
    fence_.post();
}

// Puts the label back to an empty system font label. It runs from the constructor and also
// whenever a font setter gets no atlas, so after such a failure the text, dimensions, colours and
// alignment are gone too and must be set again by the caller. The proxy is kept.
void Label::reset() {
    releaseSystemFontSprites();
    Node::removeAllChildrenWithCleanup(true);
    underlineNode_ = nullptr;
    // The map holds plain pointers to children that were just removed, so it is emptied before
    // anything can look a letter up.
    letters_.clear();
    releaseBatchNodes();
    lettersInfo_.clear();
    releaseFontAtlas();
    labelType_ = kSystemFont;
    currentEffect_ = kNormal;
    contentDirty_ = false;
    numberOfLines_ = 0;
    lengthOfString_ = 0;
    utf16Text_.clear();
    utf8Text_.clear();
    fontConfig_ = TTFConfig();
    outlineSize_ = 0;
    bmFontPath_.clear();
    systemFontDirty_ = false;
    systemFont_ = "Helvetica";
    systemFontSize_ = 12;
    horizontalKernings_.clear();
    additionalKerning_ = lineHeight_ = lineSpacing_ = 0;
    maxLineWidth_ = 0;
    labelDimensions_ = Size();
    labelWidth_ = labelHeight_ = 0;
    lineBreakWithoutSpaces_ = false;
    hAlignment_ = kLeft;
    vAlignment_ = kTop;
    effectColor_ = Color4F{0, 0, 0, 1};
    textColor_ = Color4B(255, 255, 255, 255);
    textColorF_ = Color4F{1, 1, 1, 1};
    Node::setColor(Color3B(255, 255, 255));
    useDistanceField_ = false;
    shadowBlurRadius_ = 0;
    blend_ = {1, 771};
    insideBounds_ = true;
    opacityModifyRGB_ = false;
    boldEnabled_ = false;
    // Stays at -1 until setBMFontFilePath() is given a size of zero or more.
    bmFontSize_ = -1;
    bmFontScale_ = 1;
    requestedFontSize_ = 0;
    strikethroughEnabled_ = false;
    setRotationSkewX(0);
}

void Label::releaseBatchNodes() {
    for (SpriteBatchNode* node : batchNodes_)
        if (node) node->release();
    batchNodes_.clear();
}

void Label::releaseFontAtlas() {
    FontAtlasCache::releaseFontAtlas(fontAtlas_);
    // The pointer is cleared along with the reference, so the same atlas is not given back twice.
    fontAtlas_ = nullptr;
}

std::string Label::getDescription() const {
    char buffer[255];
    std::snprintf(buffer, sizeof buffer, "<Label | Tag = %d, Label = >", getTag());
    // The text is appended outside the fixed buffer, so a long string is not cut at 255 bytes.
    return buffer + utf8Text_;
}

// ---- font sources ----

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                        int hAlignment, int vAlignment) {
    if (!proxy_) initProxy();
    if (!FontFreeType::fileExists(fontFile)) return false;
    TTFConfig config;
    config.fontFilePath = fontFile;
    config.fontSize = fontSize;
    // The font comes first because a failed load calls reset(), which would wipe text and
    // dimensions set earlier. On that failure the three settings are skipped.
    if (setTTFConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
        setAlignment(hAlignment, vAlignment);
    }
    return true;
}

bool Label::setTTFConfig(const TTFConfig& config) {
    // The requested size is recorded before the atlas is fetched; a failure resets it to 0 through
    // reset().
    requestedFontSize_ = config.fontSize;
    return setTTFConfigInternal(config);
}

bool Label::setTTFConfigInternal(const TTFConfig& config) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    if (!atlas) {
        reset();
        return false;
    }
    // The type is set before setFontAtlas(), which updates the shader at once for other types. For
    // TTF the update waits until the outline and A8 choices below are made.
    labelType_ = kTTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    fontConfig_ = config;
    if (FontFreeType* face = atlas->getFreeTypeFont()) face->setOutlineSize(config.outlineSize);
    // An outline rules out both the distance field and the A8 shader: a config with outlineSize 2
    // and distanceFieldEnabled true ends as kOutline with both off. The stored config is changed
    // too, so a later reload from fontConfig_ makes the same choice.
    if (fontConfig_.outlineSize > 0) {
        fontConfig_.distanceFieldEnabled = false;
        useDistanceField_ = false;
        useA8Shader_ = false;
        currentEffect_ = kOutline;
    } else {
        useA8Shader_ = true;
        currentEffect_ = kNormal;
    }
    updateShaderProgram();
    // These flags only switch styles on: a config with italics false leaves an earlier skew of 12
    // in place, and reset() is what returns it to 0.
    if (config.italics) setRotationSkewX(12);
    if (config.bold) enableBold();
    if (config.underline) enableUnderline();
    if (config.strikethrough) enableStrikethrough();
    // One atlas serves every size and outline of its font: the letters are prepared again.
    contentDirty_ = true;
    return true;
}

bool Label::setBMFontFilePath(const std::string& path, Vec2 imageOffset, float fontSize) {
    if (!proxy_) initProxy();
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(path, imageOffset);
    if (!atlas) {
        reset();
        return false;
    }
    const auto* font = static_cast<const FontFNT*>(atlas->getFont());
    // A size of about zero means the font's own size in points of the current content scale: an
    // original size of 32 at scale 2 gives 16. A negative size leaves bmFontSize_ as it was.
    if (std::fabs(fontSize) < FLT_EPSILON)
        bmFontSize_ = static_cast<float>(font->getOriginalFontSize()) /
                      fontContentScale();
    else if (fontSize > 0)
        bmFontSize_ = fontSize;
    bmFontPath_ = path;
    // Must precede setFontAtlas(), which reads the type to decide whether to update the shader.
    labelType_ = kBMFont;
    setFontAtlas(atlas, false, false);
    return true;
}

// Shared end of the setCharMap() overloads: it takes over the reference to the fetched atlas, or
// resets the label when there is none.
bool Label::useNonTrueTypeAtlas(FontAtlas* atlas, int type) {
    if (!atlas) {
        reset();
        return false;
    }
    labelType_ = type;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(const std::string& plistFile) {
    if (!proxy_) initProxy();
    return useNonTrueTypeAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile), kCharMap);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
    if (!proxy_) initProxy();
    return useNonTrueTypeAtlas(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startChar), kCharMap);
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar) {
    if (!proxy_) initProxy();
    return useNonTrueTypeAtlas(FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startChar),
                               kCharMap);
}

void Label::setSystemFontName(const std::string& name) {
    if (name == systemFont_) return;
    systemFont_ = name;
    // Only the type and the dirty flag change here; an atlas the label already holds is not
    // released by this setter.
    labelType_ = kSystemFont;
    systemFontDirty_ = true;
}

void Label::setSystemFontSize(float size) {
    if (size == systemFontSize_) return;
    systemFontSize_ = size;
    requestedFontSize_ = size;
    labelType_ = kSystemFont;
    systemFontDirty_ = true;
}

// Takes over the caller's reference to the atlas. Passing null drops the current atlas and batch
// nodes and leaves the label without one.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceField, bool useA8Shader) {
    if (atlas) systemFontDirty_ = false;
    if (atlas == fontAtlas_) {
        // The label already holds a reference to this atlas, so the extra one goes back to the
        // cache. Nothing is marked dirty on this path, so a caller that needs a new layout must
        // raise contentDirty_ itself, as setTTFConfigInternal() does.
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    // The batch nodes were built for the old atlas, so they go before it is released.
    releaseBatchNodes();
    releaseFontAtlas();
    fontAtlas_ = atlas;
    if (!fontAtlas_) return;
    lineHeight_ = fontAtlas_->getLineHeight();
    contentDirty_ = true;
    useDistanceField_ = distanceField;
    useA8Shader_ = useA8Shader;
    if (labelType_ != kTTF) {
        currentEffect_ = kNormal;
        updateShaderProgram();
    }
}

// ---- text and layout settings ----

void Label::setString(const std::string& text) {
    if (text == utf8Text_) return;
    // The stored letter positions belong to the old text and would not match the new indices.
    lettersInfo_.clear();
    utf8Text_ = text;
    contentDirty_ = true;
    utf8ToUtf16Strict(text, utf16Text_);
}

int Label::getStringLength() {
    // Counts UTF-16 units, not characters: one outside the Basic Multilingual Plane, such as most
    // emoji, counts as two.
    lengthOfString_ = static_cast<int>(utf16Text_.size());
    return lengthOfString_;
}

void Label::setAlignment(int h, int v) {
    if (h == hAlignment_ && v == vAlignment_) return;
    hAlignment_ = h;
    vAlignment_ = v;
    contentDirty_ = true;
}

void Label::setDimensions(float width, float height) {
    if (width == labelWidth_ && height == labelHeight_) return;
    // A fixed width is also the wrapping width, so maxLineWidth_ follows it.
    labelWidth_ = labelDimensions_.width = maxLineWidth_ = width;
    labelHeight_ = labelDimensions_.height = height;
    contentDirty_ = true;
}

void Label::setMaxLineWidth(float width) {
    // A fixed width wins: after setDimensions(200, 0), setMaxLineWidth(100) changes nothing and
    // lines still wrap at 200.
    if (labelWidth_ != 0 || width == maxLineWidth_) return;
    maxLineWidth_ = width;
    contentDirty_ = true;
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == lineBreakWithoutSpaces_) return;
    lineBreakWithoutSpaces_ = breakWithoutSpace;
    contentDirty_ = true;
}

void Label::setLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    contentDirty_ = true;
}

void Label::setAdditionalKerning(float kerning) {
    if (kerning == additionalKerning_) return;
    additionalKerning_ = kerning;
    contentDirty_ = true;
}

float Label::getRenderingFontSize() const {
    if (labelType_ == kTTF) return fontConfig_.fontSize;
    if (labelType_ == kBMFont) return bmFontSize_;
    return systemFontSize_;
}

Size Label::getContentSize() const {
    // Pending changes are laid out here, despite const, because the stored size would otherwise
    // still be that of the old text.
    auto* self = const_cast<Label*>(this);
    if ((systemFontDirty_ || contentDirty_) && isBatchMode())
        self->updateContentBatched();
    else if (systemFontDirty_ || contentDirty_)
        self->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const {
    // Called for its side effect: the base class computes the box from a size that must be up to
    // date.
    getContentSize();
    return Node::getBoundingBox();
}

// ---- colours ----

void Label::setTextColor(const Color4B& c) {
    if (c.r != textColor_.r || c.g != textColor_.g || c.b != textColor_.b || c.a != textColor_.a) {
        textColorDirty_ = true;
        // A system font label needs its content made again for a new colour; for the other types
        // textColorDirty_ is enough.
        if (labelType_ == kSystemFont) contentDirty_ = true;
        textColor_ = c;
        textColorF_ = Color4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    } else if (labelType_ == kSystemFont && textSprite_) {
        textSprite_->enableGradualChangeColor(false);
    }
    // A plain colour ends the gradient even when the colour is unchanged, so
    // setGradualChangeColor() has to come after setTextColor().
    gradientEnabled_ = false;
}

void Label::setGradualChangeColor(const Color4B& start, const Color4B& end) {
    gradientStart_ = start;
    gradientEnd_ = end;
    contentDirty_ = true;
    gradientEnabled_ = true;
}

void Label::setGradualChangeHorizontal(bool horizontal) {
    if (horizontal == gradientHorizontal_) return;
    gradientHorizontal_ = horizontal;
    // Without a gradient the direction is just remembered and costs no new layout.
    if (gradientEnabled_) contentDirty_ = true;
}

namespace {
Color4B faded(Color4B c, std::uint8_t opacity, bool opacityModifyRGB) {
    const auto times = [](int value, int by) { return static_cast<std::uint8_t>(value * by / 255); };
    // Alpha is scaled first and the colour is then multiplied by the new alpha. For (200, 100, 50,
    // 255) at opacity 128, alpha becomes 128 and the colour (100, 50, 25), each division rounding
    // down.
    c.a = times(c.a, opacity);
    if (opacityModifyRGB) c = Color4B(times(c.r, c.a), times(c.g, c.a), times(c.b, c.a), c.a);
    return c;
}
}  // namespace

Color4B Label::letterColour() const {
    const Color3B& shown = getDisplayedColor();
    // TTF letters take the text colour with its own alpha; other types take the node's displayed
    // colour at full alpha. The displayed opacity is applied to both afterwards.
    const Color4B base = labelType_ == kTTF ? textColor_ : Color4B(shown.r, shown.g, shown.b, 255);
    return faded(base, getDisplayedOpacity(), opacityModifyRGB_);
}

Color4B Label::outlineColour() const { return faded(bytesOf(effectColor_), getDisplayedOpacity(), opacityModifyRGB_); }

Color4B Label::shadowQuadColour() const {
    return faded(Color4B(shadowColor_.r, shadowColor_.g, shadowColor_.b, shadowOpacity_), getDisplayedOpacity(),
                 opacityModifyRGB_);
}

Color4F Label::shadowPassColour() const {
    // Bold letters are drawn twice in the text colour; the shadow in its own.
    Color4F c = boldEnabled_ ? textColorF_ : shadowColorF_;
    // Only alpha is scaled here, whatever opacityModifyRGB_ says: alpha 1 at opacity 51 gives 0.2.
    c.a *= static_cast<float>(getDisplayedOpacity()) / 255.0f;
    return c;
}

void Label::setOpacityModifyRGB(bool on) {
    if (on == opacityModifyRGB_) return;
    opacityModifyRGB_ = on;
    updateColor();
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (labelType_ == kTTF) {
        const Color3B& c = getDisplayedColor();
        // For TTF the displayed colour replaces the text colour, with alpha back at 255, since
        // letterColour() reads textColor_ for that type.
        setTextColor(Color4B(c.r, c.g, c.b, 255));
    }
    // The casts give the list a single element type; each sprite may be null.
    for (Node* sprite : {static_cast<Node*>(textSprite_), static_cast<Node*>(shadowNode_),
                         static_cast<Node*>(outlineTexture_)})
        if (sprite) sprite->updateDisplayedColor(getDisplayedColor());
    if (underlineNode_) contentDirty_ = true;
    for (auto& [index, letter] : letters_) letter->updateDisplayedColor(getDisplayedColor());
}

void Label::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    // The shadow and outline sprites are updated only while there is a text sprite.
    if (textSprite_)
        for (Node* sprite : {static_cast<Node*>(textSprite_), static_cast<Node*>(shadowNode_),
                             static_cast<Node*>(outlineTexture_)})
            if (sprite) sprite->updateDisplayedOpacity(getDisplayedOpacity());
    for (auto& [index, letter] : letters_) letter->updateDisplayedOpacity(getDisplayedOpacity());
}

void Label::setBlendFunc(const SpriteBlendFunc& blend) {
    blend_ = blend;
    blendDirty_ = true;
    if (textSprite_) textSprite_->setBlendFunc(blend);
    if (shadowNode_) shadowNode_->setBlendFunc(blend);
}

Texture2D* Label::getTextSpriteTexture() const { return textSprite_ ? textSprite_->getTexture() : nullptr; }

void Label::setTextSpriteTexture(Texture2D* texture) {
    if (textSprite_ && texture) textSprite_->setTexture(texture);
}

// ---- node ----

void Label::setGlobalZOrder(float z) {
    if (z == getGlobalZOrder()) return;
    Node::setGlobalZOrder(z);
    for (Node* sprite : {static_cast<Node*>(textSprite_), static_cast<Node*>(shadowNode_),
                         static_cast<Node*>(outlineTexture_)})
        if (sprite) sprite->setGlobalZOrder(z);
    // The label holds these nodes itself, so a changed order is passed on to them directly.
    for (SpriteBatchNode* node : batchNodes_)
        if (node) node->setGlobalZOrder(z);
}

// The caller's second argument is ignored and true is always passed on.
void Label::setCameraMask(std::uint16_t mask, bool) { Node::setCameraMask(mask, true); }

void Label::removeChild(Node* child, bool cleanup) {
    Node::removeChild(child, cleanup);
    // letters_ and underlineNode_ are plain pointers to children, so a removed child must be
    // forgotten in both. It may already be destroyed by now; only its address is compared.
    for (auto it = letters_.begin(); it != letters_.end(); ++it)
        if (it->second == child) {
            letters_.erase(it);
            break;
        }
    if (child == underlineNode_) underlineNode_ = nullptr;
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    Node::removeAllChildrenWithCleanup(cleanup);
    letters_.clear();
    underlineNode_ = nullptr;
}

void Label::onFontAtlasPurged(void* atlas) {
    if (labelType_ != kTTF || atlas != fontAtlas_) return;
    // The atlas textures are about to go, so the letters let go of them while staying in the map
    // for onFontAtlasReset().
    for (auto& [index, letter] : letters_) letter->setTexture(static_cast<Texture2D*>(nullptr));
    releaseBatchNodes();
    // The cache's reference goes; the pointer stays for the reset that follows.
    fontAtlas_->release();
}

void Label::onFontAtlasReset(void* atlas) {
    if (labelType_ != kTTF || atlas != fontAtlas_) return;
    // The reference was already released on purge. Clearing the pointer keeps setFontAtlas() from
    // releasing it again and from mistaking a new atlas at the same address for the old one.
    fontAtlas_ = nullptr;
    setTTFConfig(fontConfig_);
    // Called for its effect on each letter, with the result unused. If the reload failed, reset()
    // has emptied the map and the loop does nothing.
    for (auto& [index, letter] : letters_) getLetter(index);
}

void Label::updateShadowTransform(const Mat4& parentTransform, std::uint32_t flags) {
    if (utf8Text_.empty() || !shadowEnabled_ || !(shadowDirty_ || (flags & 3))) return;
    const Vec2 position = getPosition();
    // The node is moved for a moment so that its own transform code yields the shadow's matrix:
    // position (10, 20) with offset (2, -2) is computed at (12, 18). The position must be put back
    // before anything else reads it.
    setPosition(position.x + shadowOffset_.width, position.y + shadowOffset_.height);
    shadowTransform_ = parentTransform * getNodeToParentTransform();
    setPosition(position.x, position.y);
    shadowDirty_ = false;
}

void Label::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (isBatchMode()) {
        visitBatched(parentTransform, parentFlags);
        return;
    }
    if (!isVisible() || (utf8Text_.empty() && getChildren().empty())) return;
    // The layout is brought up to date before the transform is processed and the text drawn.
    if (systemFontDirty_ || contentDirty_) updateContent();
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    updateShadowTransform(parentTransform, flags);
    const bool visibleByCamera = isVisitableByVisitingCamera();
    const bool systemText = textSprite_ || pendingTextSprite_;
    // This early exit, like those above, comes before pushMatrix(), so the push and the pop at the
    // end stay paired.
    if (getChildren().empty() && !systemText && !visibleByCamera) return;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(getModelViewTransform()));
    sortAllChildren();
    std::size_t i = 0;
    const std::vector<Node*>& children = getChildren();
    // Children with a negative local order go behind the text and the rest in front: with orders
    // -1, 0 and 2, the text is drawn after the first. This relies on the sort just above.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(getModelViewTransform(), flags);
    // The text sprite is drawn without the camera check made here; only atlas text depends on it.
    if (systemText)
        drawTextSprite(flags);
    else if (visibleByCamera && !utf8Text_.empty())
        draw(getModelViewTransform(), flags);
    for (; i < children.size(); ++i) children[i]->visit(getModelViewTransform(), flags);
    director->popMatrix(MatrixStack::ModelView);
}

}  // namespace engine
