// System-font labels: the whole text rendered into one texture shown by a child-less sprite,
// built at once or asynchronously (the old sprites stay until the new one is ready), its shadow
// sprite, and the outline made by stamping the text sprite around a circle into a render
// texture.
#include <cmath>

#include "engine/2d/Camera.h"
#include "engine/2d/RenderTexture.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/kit/Math.h"
#include "engine/renderer/Texture2D.h"
#include "text/Label.h"

namespace engine {

namespace {

constexpr std::uint32_t kSaturateSrc = 776;  // GL_SRC_ALPHA_SATURATE
constexpr std::uint32_t kOne = 1;

// True when the configuration holds no value. buildOutlineTexture and drawTextSprite both ask it,
// and the two answers must agree, or the text would be drawn twice or not at all.
bool textIntoOutline() {
    return Configuration::getInstance()->getValue("engine.label.text_into_outline", ConfigValue(true)).asBool();
}

// Takes the pointer by reference because null afterwards means "not built", which drawTextSprite
// tests before it makes the outline and the shadow again.
template <class T>
void releaseAndClear(T*& object) {
    if (object) object->release();
    object = nullptr;
}

Color3B rgbOf(const Color4F& c) {
    const Color4B bytes = bytesOf(c);
    return Color3B(bytes.r, bytes.g, bytes.b);
}

}  // namespace

// Leaves pendingTextSprite_ alone, so drawTextSprite can drop the old sprites while the new one
// waits to take their place.
void Label::releaseSystemFontSprites() {
    releaseAndClear(textSprite_);
    releaseAndClear(shadowNode_);
    releaseAndClear(outlineTexture_);
}

void Label::setSystemFontMultiLine(bool on) { systemFontMultiLine_ = on; }

void Label::setSystemFontUnderline(bool on) {
    if (on == systemFontUnderline_) return;
    systemFontUnderline_ = on;
    contentDirty_ = true;
}

FontDefinition Label::getFontDefinition() const {
    FontDefinition d;
    d.fontName = systemFont_;
    // The size is cut to a whole number, so 24.9 gives 24.
    d.fontSize = static_cast<int>(systemFontSize_);
    d.horizontalAlignment = hAlignment_;
    d.verticalAlignment = vAlignment_;
    d.dimensionWidth = labelWidth_;
    d.dimensionHeight = labelHeight_;
    d.fillColor[0] = textColor_.r, d.fillColor[1] = textColor_.g, d.fillColor[2] = textColor_.b;
    d.fillAlpha = textColor_.a;
    d.shadowEnabled = shadowEnabled_;
    d.shadowOffsetX = shadowOffset_.width;
    d.shadowOffsetY = shadowOffset_.height;
    d.shadowBlur = shadowBlurRadius_;
    d.shadowOpacity = static_cast<float>(shadowOpacity_);
    // An outline of size zero counts as none here, as it does in onTextSpriteReady.
    if (currentEffect_ == kOutline && outlineSize_ > 0) {
        d.strokeEnabled = true;
        d.strokeSize = outlineSize_;
        const Color3B stroke = rgbOf(effectColor_);
        d.strokeColor[0] = stroke.r, d.strokeColor[1] = stroke.g, d.strokeColor[2] = stroke.b;
        d.strokeAlpha = channelByte(effectColor_.a);
    }
    d.wrapEnabled = true;
    d.overflow = 0;
    // drawText in SystemFontText.cpp reads textFlag1 as word wrap against a single line;
    // renderTextToImageData turns textFlag2 into the underline flag.
    d.textFlag1 = systemFontMultiLine_;
    d.textFlag2 = systemFontUnderline_;
    return d;
}

// Works through the setters. A definition without a stroke or shadow leaves the label's current
// one as it is.
void Label::setFontDefinition(const FontDefinition& d) {
    setSystemFontName(d.fontName);
    setSystemFontSize(static_cast<float>(d.fontSize));
    setAlignment(d.horizontalAlignment, d.verticalAlignment);
    setDimensions(d.dimensionWidth, d.dimensionHeight);
    setTextColor(Color4B(d.fillColor[0], d.fillColor[1], d.fillColor[2], d.fillAlpha));
    if (d.strokeEnabled && d.strokeSize > 0)
        enableOutline(Color4B(d.strokeColor[0], d.strokeColor[1], d.strokeColor[2], d.strokeAlpha), d.strokeSize);
    if (d.shadowEnabled)
        enableShadow(Color4B(0, 0, 0, channelByte(d.shadowOpacity)),
                     Size(d.shadowOffsetX, d.shadowOffsetY), d.shadowBlur);
}

void Label::failSystemFontText() {
    // The text cannot be shown: failed, and an asynchronous label still hears of it once.
    resState_ = 3;
    if (isAsyncEnabled()) notifyAsyncDone();
}

// resState_ is 0 while an asynchronous image is pending, 2 once it is shown and 3 when it failed.
// A synchronous label gets its textSprite_ here; an asynchronous one gets pendingTextSprite_,
// which drawTextSprite swaps in later. textSprite_ is overwritten without a release, so for a
// synchronous label it must already be null.
void Label::createSpriteForSystemFont(const FontDefinition& definition) {
    labelType_ = kSystemFont;
    const bool async = isAsyncEnabled();
    auto* texture = new Texture2D();
    if (!texture->initWithString(utf8Text_, definition, async)) {
        texture->release();
        failSystemFontText();
        return;
    }
    // An image still pending for an earlier text is dropped, so it cannot be swapped in over the
    // newer one.
    releaseAndClear(pendingTextSprite_);
    Sprite* sprite = Sprite::createWithTexture(texture, async);
    texture->release();
    if (!sprite) {
        failSystemFontText();
        return;
    }
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(0, 0);
    // An asynchronous sprite that is ready already gives its size now; it still goes through
    // pendingTextSprite_, and onTextSpriteReady runs again at the swap.
    const bool ready = !async || sprite->getResState() == 2;
    if (ready) onTextSpriteReady(sprite);
    // The sprite is a member and not a child, so the label needs a reference of its own, given
    // back by releaseAndClear. For the same reason the displayed colour, opacity, draw order and
    // camera mask are copied to it by hand below.
    sprite->retain();
    sprite->setColor(Color3B(textColor_.r, textColor_.g, textColor_.b));
    sprite->updateDisplayedColor(getDisplayedColor());
    sprite->updateDisplayedOpacity(getDisplayedOpacity());
    if (gradientEnabled_) {
        if (gradientHorizontal_)
            sprite->setGradualChangeColor(gradientStart_, gradientEnd_, gradientStart_, gradientEnd_);
        else
            sprite->setGradualChangeColor(gradientEnd_, gradientEnd_, gradientStart_, gradientStart_);
    }
    sprite->setGlobalZOrder(getGlobalZOrder());
    sprite->setCameraMask(getCameraMask(), true);
    sprite->setSecondDrawOrder(getSecondDrawOrder());
    if (async) {
        pendingTextSprite_ = sprite;
        resState_ = 0;
    } else {
        textSprite_ = sprite;
        resState_ = 2;
    }
}

// Text of 100 x 20 with an outline of 4 gives 104 x 24, which is what buildOutlineTexture arrives
// at too, apart from rounding up, so the layout holds still when the outline appears.
void Label::onTextSpriteReady(Sprite* sprite) {
    Size size = sprite->getContentSize();
    if (currentEffect_ == kOutline && outlineSize_ > 0) size = Size(size.width + outlineSize_, size.height + outlineSize_);
    setContentSize(size);
    if (blendDirty_) sprite->setBlendFunc(blend_);
}

// Prefers the outline's texture, so that the shadow has the shape of text and outline together;
// without one it shares the text sprite's texture.
void Label::createShadowSpriteForSystemFont() {
    Sprite* shadow = nullptr;
    if (outlineTexture_ && outlineTexture_->getSprite()) {
        shadow = Sprite::createWithTexture(outlineTexture_->getSprite()->getTexture(), isAsyncEnabled());
        if (shadow) {
            // The render texture's image is upside down. Flipping it about its top edge, the
            // anchor, makes it reach upwards from the shadow's position, just as the unflipped
            // text sprite does with its anchor at the bottom.
            shadow->setScaleY(-1);
            shadow->setAnchorPoint(Vec2(0, 1));
        }
    } else if (textSprite_) {
        shadow = Sprite::createWithTexture(textSprite_->getTexture());
        if (shadow) shadow->setAnchorPoint(Vec2(0, 0));
    }
    // shadowNode_ stays null, so drawTextSprite tries again at the next draw.
    if (!shadow) return;
    if (blendDirty_) shadow->setBlendFunc(blend_);
    shadow->setCameraMask(getCameraMask(), true);
    shadow->setGlobalZOrder(getGlobalZOrder());
    shadow->setSecondDrawOrder(getSecondDrawOrder());
    shadow->setPosition(shadowOffset_.width, shadowOffset_.height);
    shadow->retain();
    shadow->setColor(shadowColor_);
    shadow->setOpacity(shadowOpacity_);
    shadow->updateDisplayedColor(getDisplayedColor());
    shadow->updateDisplayedOpacity(getDisplayedOpacity());
    shadowNode_ = shadow;
}

// Borrows the text sprite as a stamp: its state is saved, changed for the stamps and put back
// before the text itself is drawn. Needs textSprite_ to be set and outlineTexture_ to be null.
void Label::buildOutlineTexture(std::uint32_t flags) {
    const float c = fontDefinition_.strokeSize / 2;
    const Size text = textSprite_->getContentSize();
    const int w = static_cast<int>(std::ceil(2 * c + text.width)), h = static_cast<int>(std::ceil(2 * c + text.height));
    if (w <= 0 || h <= 0) {
        // Turning the stroke off in the stored definition keeps drawTextSprite from trying again
        // at each draw; the text is then shown without an outline.
        fontDefinition_.strokeEnabled = false;
        return;
    }
    RenderTexture* target = RenderTexture::create(w, h, 2);
    if (!target) {
        fontDefinition_.strokeEnabled = false;
        return;
    }
    target->setCameraMask(getCameraMask(), true);
    target->setGlobalZOrder(getGlobalZOrder());
    if (Texture2D* texture = target->getSprite() ? target->getSprite()->getTexture() : nullptr)
        texture->setAntiAliasTexParameters();
    const std::uint8_t opacity = textSprite_->getOpacity();
    const bool visible = textSprite_->isVisible();
    const SpriteBlendFunc blend = textSprite_->getBlendFunc();
    const float scaleX = textSprite_->getScaleX(), scaleY = textSprite_->getScaleY();
    textSprite_->setColor(rgbOf(effectColor_));
    textSprite_->setOpacity(255);
    // A hidden sprite would leave no stamps, so it is shown for now and its own visibility comes
    // back below.
    textSprite_->setVisible(true);
    // The colour factor is the smaller of the source alpha and one minus the target alpha, so
    // overlapping stamps add no more colour where the target is already opaque.
    textSprite_->setBlendFunc({kSaturateSrc, kOne});
    textSprite_->setScale(1);
    target->setGroupFirst(false);
    target->beginWithClear(0, 0, 0, 0);
    // Nine stamps, at 0, 40 and so on up to 320 degrees.
    for (int degrees = 0; degrees < 360; degrees += 40) {
        const float a = static_cast<float>(degrees) * 3.14159265f / 180;
        // Each offset runs from 0 to 2c, so the stamps stay inside the texture. With a stroke of
        // 4, c is 2 and the first stamp lies at (2, 4).
        textSprite_->setPosition((std::sin(a) + 1) * c, (std::cos(a) + 1) * c);
        textSprite_->visit(Mat4::identity(), flags | 1);
    }
    // The middle of the ring of stamps, kept for the text whether it goes into this texture or is
    // drawn over it later.
    textSprite_->setPosition(c, c);
    // The stamps above take the effect colour before the sprite is coloured again.
    ThreadTaskManager::getInstance()->postRenderCommandFlush();
    if (gradientEnabled_) {
        if (gradientHorizontal_)
            textSprite_->setGradualChangeColor(gradientStart_, gradientEnd_, gradientStart_, gradientEnd_);
        else
            textSprite_->setGradualChangeColor(gradientStart_, gradientStart_, gradientEnd_, gradientEnd_);
    } else {
        textSprite_->setColor(Color3B(textColor_.r, textColor_.g, textColor_.b));
    }
    textSprite_->setOpacity(opacity);
    textSprite_->setBlendFunc(blend);
    textSprite_->setVisible(visible);
    textSprite_->setScaleX(scaleX);
    textSprite_->setScaleY(scaleY);
    const bool intoOutline = textIntoOutline();
    if (intoOutline) textSprite_->visit(Mat4::identity(), flags | 1);
    target->end();
    setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
    target->setColor(getDisplayedColor());
    if (intoOutline) {
        target->setOpacity(getDisplayedOpacity());
    } else {
        // With the text drawn on its own, only the outline takes the stroke's alpha: opacity 200
        // with stroke alpha 128 gives 100.
        target->setOpacity(static_cast<std::uint8_t>(getDisplayedOpacity() * fontDefinition_.strokeAlpha / 255));
        textSprite_->setColor(getDisplayedColor());
        textSprite_->setOpacity(getDisplayedOpacity());
    }
    // The centre of the image before its sides were rounded up, which puts its lower left corner
    // at the label's origin.
    target->setPosition(text.width / 2 + c, text.height / 2 + c);
    target->setSecondDrawOrder(getSecondDrawOrder());
    target->retain();
    outlineTexture_ = target;
}

void Label::drawTextSprite(std::uint32_t flags) {
    // A text colour that differs from the stored definition brings the content up to date before
    // anything is drawn.
    if (fontDefinition_.fillColor[0] != textColor_.r || fontDefinition_.fillColor[1] != textColor_.g ||
        fontDefinition_.fillColor[2] != textColor_.b)
        updateContent();
    if (isAsyncEnabled() && resState_ != 2 && pendingTextSprite_) {
        if (pendingTextSprite_->checkTextureReady()) {
            onTextSpriteReady(pendingTextSprite_);
            // The shadow and outline show the old text, so they go too and are made again below.
            // The pending sprite's reference passes to textSprite_, which is why there is no
            // retain or release.
            releaseSystemFontSprites();
            textSprite_ = pendingTextSprite_;
            pendingTextSprite_ = nullptr;
            resState_ = 2;
        } else if (pendingTextSprite_->getResState() == 3) {
            releaseAndClear(pendingTextSprite_);
            failSystemFontText();
        }
    }
    Director* director = Director::getInstance();
    if (fontDefinition_.strokeEnabled && !outlineTexture_ && !director->isNotRender() && textSprite_ &&
        isVisitableByVisitingCamera())
        buildOutlineTexture(flags);
    // Must follow the outline step, because the shadow copies the outline's texture when there is
    // one.
    if (shadowEnabled_ && !shadowNode_) createShadowSpriteForSystemFont();
    const Mat4& transform = getModelViewTransform();
    // Visited first so that it lies under the outline and the text.
    if (shadowNode_) shadowNode_->visit(transform, flags);
    if (!textSprite_) return;
    if (!outlineTexture_) {
        textSprite_->visit(transform, flags);
        return;
    }
    outlineTexture_->visit(transform, flags);
    if (!textIntoOutline()) textSprite_->visit(transform, flags);
}

}  // namespace engine
