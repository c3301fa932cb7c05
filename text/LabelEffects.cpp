// The label's effects on the game thread: shadow, outline, glow, bold, italics, underline and
// strikethrough decide what the twin draws and with which program.
#include "engine/2d/DrawNode.h"
#include "engine/2d/RenderTexture.h"
#include "engine/2d/Sprite.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "text/Label.h"
#include "text/LabelProxy.h"

namespace engine {

namespace {
// Far above ordinary child orders, so the line sorts after the other children and is drawn over
// them.
constexpr int kUnderlineZ = 100000;
// Maps a byte channel to the range 0 to 1, so 51 becomes 0.2.
Color4F toFloats(const Color4B& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
}  // namespace

// Stores the colour both as bytes, for the shadow sprite, and as floats, for the twin's shadow
// pass. A shadow sprite that already exists is changed in place instead of being built again.
void Label::enableShadow(const Color4B& colour, Size offset, float blurRadius) {
    shadowDirty_ = true;
    shadowEnabled_ = true;
    shadowOffset_ = offset;
    shadowColor_ = Color3B(colour.r, colour.g, colour.b);
    shadowOpacity_ = colour.a;
    shadowColorF_ = toFloats(colour);
    if (textSprite_ && shadowNode_) {
        shadowNode_->setColor(shadowColor_);
        shadowNode_->setOpacity(shadowOpacity_);
        shadowNode_->setPosition(offset.width, offset.height);
        // The sprite's shown colour and opacity also depend on the label's, so both are worked out
        // again after its own values change.
        shadowNode_->updateDisplayedColor(getDisplayedColor());
        shadowNode_->updateDisplayedOpacity(getDisplayedOpacity());
    }
    // Without a shadow these two types are drawn by their page nodes, but with one they go through
    // the twin, which therefore needs a program choice.
    if ((labelType_ == kBMFont || labelType_ == kCharMap) && proxy_) {
        LabelProxy* twin = proxy_;
        ThreadTaskManager::getInstance()->postRenderTask([twin] { twin->setShaderChoice(kNormal, false, false, true); });
    }
}

// A size of zero or less is accepted only while an outline is on. For TrueType the size is part of
// the font configuration, so a new size goes through setTTFConfig(), while a new colour alone only
// changes effectColor_.
void Label::enableOutline(const Color4B& colour, float size) {
    if (size <= 0 && currentEffect_ != kOutline) return;
    if (labelType_ == kTTF) {
        effectColor_ = toFloats(colour);
        if (size > 0 && size != fontConfig_.outlineSize) {
            TTFConfig config = fontConfig_;
            config.outlineSize = size;
            // Set before setTTFConfig(), so that work done inside that call already sees the new
            // size.
            outlineSize_ = size;
            setTTFConfig(config);
        }
    } else {
        const Color4F wanted = toFloats(colour);
        if (!(wanted == effectColor_) || size != outlineSize_) {
            effectColor_ = wanted;
            currentEffect_ = kOutline;
            contentDirty_ = true;
        }
    }
    outlineSize_ = size;
}

void Label::disableOutline() {
    if (currentEffect_ == kOutline && labelType_ == kTTF) {
        TTFConfig config = fontConfig_;
        config.outlineSize = 0;
        setTTFConfig(config);
    }
    currentEffect_ = kNormal;
    dropSystemFontEffects();
    updateShaderProgram();
    outlineSize_ = 0;
    contentDirty_ = true;
}

// Both references are given up and the pointers cleared, so a second call does nothing.
void Label::dropSystemFontEffects() {
    // Built again at the next draw from the stored definition.
    if (outlineTexture_) outlineTexture_->release();
    outlineTexture_ = nullptr;
    if (shadowNode_) shadowNode_->release();
    shadowNode_ = nullptr;
}

// Outline and distance field are not kept together: switching in either direction also sets the
// configured outline size to 0.
void Label::setDistanceField(bool on) {
    if (fontConfig_.distanceFieldEnabled == on) return;
    TTFConfig config = fontConfig_;
    config.outlineSize = 0;
    config.distanceFieldEnabled = on;
    setTTFConfig(config);
    useDistanceField_ = on;
    contentDirty_ = true;
}

// Glow needs the distance-field letters, so the font configuration changes first. The program
// choice is posted last, because updateShaderProgram() copies the fields as they stand at that
// moment.
void Label::enableGlow(const Color4B& colour) {
    if (labelType_ != kTTF) return;
    setDistanceField(true);
    currentEffect_ = kGlow;
    effectColor_ = toFloats(colour);
    updateShaderProgram();
}

void Label::disableGlow(const Color4B& colour) {
    setDistanceField(false);
    currentEffect_ = kNormal;
    effectColor_ = toFloats(colour);
    updateShaderProgram();
}

void Label::disableShadow() {
    updateShaderProgram();
    shadowEnabled_ = false;
    if (shadowNode_) shadowNode_->release();
    shadowNode_ = nullptr;
    contentDirty_ = true;
}

// Bold is imitated by a white shadow 0.9 to the right, so it replaces the settings of an earlier
// shadow. The early return keeps repeated calls from widening the kerning again.
void Label::enableBold() {
    if (boldEnabled_) return;
    enableShadow(Color4B(255, 255, 255, 255), Size(0.9f, 0), 0);
    if (labelType_ != kSystemFont) {
        additionalKerning_ += 1;
        contentDirty_ = true;
    }
    boldEnabled_ = true;
}

void Label::enableUnderline() {
    if (underlineNode_) return;
    underlineNode_ = DrawNode::create(2.0f);
    // If the node cannot be created, the label stays without a line and a later call may try
    // again.
    if (!underlineNode_) return;
    addChild(underlineNode_, kUnderlineZ);
    contentDirty_ = true;
}

void Label::disableUnderline() {
    if (!underlineNode_) return;
    DrawNode* node = underlineNode_;
    // The member is cleared before the removal, so nothing that runs during it can reach the
    // departing node through the label.
    underlineNode_ = nullptr;
    Node::removeChild(node, true);
    contentDirty_ = true;
}

// Underline and strikethrough share underlineNode_, which is created here if it is missing.
void Label::enableStrikethrough() {
    if (strikethroughEnabled_) return;
    enableUnderline();
    strikethroughEnabled_ = true;
}

// Each case undoes its effect only where it is on, so turning off an inactive effect is harmless.
// Whatever the value, even an unknown one, the cached system-font outline and shadow are dropped
// at the end.
void Label::disableEffect(int effect) {
    switch (effect) {
    case kOutline:
        if (currentEffect_ == kOutline) {
            if (labelType_ == kTTF) {
                TTFConfig config = fontConfig_;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            currentEffect_ = kNormal;
            contentDirty_ = true;
        }
        break;
    case kShadow:
        if (shadowEnabled_) {
            shadowEnabled_ = false;
            if (shadowNode_) shadowNode_->release();
            shadowNode_ = nullptr;
            updateShaderProgram();
        }
        break;
    case kGlow:
        if (currentEffect_ == kGlow) {
            currentEffect_ = kNormal;
            updateShaderProgram();
        }
        break;
    case kItalics:
        // Italics are a horizontal skew of the node, so no letters have to be built again.
        setRotationSkewX(0);
        break;
    case kBold:
        if (boldEnabled_) {
            boldEnabled_ = false;
            additionalKerning_ -= 1;
            // The bold look is itself a shadow, so it is removed through the shadow case.
            disableEffect(kShadow);
        }
        break;
    case kUnderline:
        disableUnderline();
        break;
    case kStrikethrough:
        strikethroughEnabled_ = false;
        disableUnderline();
        break;
    case kAll:
        // The list leaves out kAll, so the recursion ends. kShadow comes before kBold, whose own
        // shadow removal then finds nothing left to do.
        for (int each : {kShadow, kGlow, kOutline, kItalics, kBold, kUnderline, kStrikethrough}) disableEffect(each);
        break;
    default:
        break;
    }
    dropSystemFontEffects();
}

}  // namespace engine
