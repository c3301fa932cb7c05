#include "widgets/Scale9Sprite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"

namespace engine {
namespace {

constexpr std::uint32_t kGLOne = 1, kGLSrcAlpha = 770, kGLOneMinusSrcAlpha = 771;

bool sameSize(Size a, Size b) {
    return std::fabs(a.width - b.width) <= FLT_EPSILON && std::fabs(a.height - b.height) <= FLT_EPSILON;
}

// Message boxes of the platform are log lines here.
void showMessageBox(const char* message) { logError("ERROR!: %s", message); }

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    auto* node = new Scale9Sprite();
    node->autorelease();
    return node;
}

Scale9Sprite* Scale9Sprite::createWithImageName(const std::string& name, bool repeat, bool useExistFrames) {
    auto* node = new Scale9Sprite();
    node->autorelease();
    return node->initWithImageName(name, repeat, useExistFrames) ? node : nullptr;
}

Scale9Sprite::~Scale9Sprite() {
    releasePieces();
    if (image_) image_->release();
}

template <class Action>
void Scale9Sprite::forEachPart(Action action) {
    if (image_) action(*image_);
    for (ShaderSprite* piece : pieces_) action(*piece);
}

void Scale9Sprite::releasePieces() {
    for (ShaderSprite* piece : pieces_) piece->release();
    pieces_.clear();
    slots_.fill(nullptr);
}

// ---- initialisers ----

bool Scale9Sprite::initWithImageName(const std::string& name, bool repeat, bool useExistFrames) {
    spriteRect_ = Rect();
    originalSize_ = Size();
    resState_ = 0;
    if (useExistFrames) {
        if (!initWithSpriteFrameName(name)) return false;
    } else {
        ShaderSprite* sprite = ShaderSprite::createEmpty();
        if (!sprite) return false;
        sprite->setAsyncCallback(isAsyncEnabled(), nullptr);
        // A sprite that failed goes with the autorelease pool.
        if (!sprite->initWithFile(name)) return false;
        sprite->retain();
        if (image_) image_->release();
        image_ = sprite;
        if (!getContentSize().isZero()) image_->setContentSize(getContentSize());
    }
    repeat_ = repeat;
    enableImageMode();
    sliceDirty_ = true;
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logError("s9s SpriteFrame:%s is NULL", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    ShaderSprite* sprite = ShaderSprite::createWithSpriteFrame(frame);
    if (!sprite) return false;
    return applyImageSprite(sprite, frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize(),
                            capInsets);
}

bool Scale9Sprite::applyImageSprite(ShaderSprite* sprite, const Rect& rect, bool rotated, Vec2 offset,
                                    Size originalSize, const Rect& capInsets) {
    sliceVertices_.clear();
    sliceIndices_.clear();
    bool premultiplied = false;
    if (sprite) {
        if (!image_) {
            image_ = sprite;
            image_->retain();
        } else if (image_ != sprite) {
            image_->setSpriteFrame(sprite->getSpriteFrame());
        }
        premultiplied = sprite->getTexture() && sprite->getTexture()->hasPremultipliedAlpha();
    } else if (image_) {
        image_->release();
        image_ = nullptr;
    }
    blendFunc_ = premultiplied ? SpriteBlendFunc{kGLOne, kGLOneMinusSrcAlpha} : SpriteBlendFunc{kGLSrcAlpha, kGLOneMinusSrcAlpha};
    setOpacityModifyRGB(premultiplied);
    if (!image_) return false;

    Rect r = rect;
    if (r == Rect()) {
        const TextureSize textureSize = image_->getTexture() ? image_->getTexture()->getContentSize() : TextureSize{};
        r = Rect(0, 0, textureSize.width, textureSize.height);
    }
    const Size size = originalSize.isZero() ? r.size : originalSize;
    spriteRect_ = r;
    rotated_ = rotated;
    originalSize_ = size;
    offset_ = offset;
    capInsets_ = capInsets;
    if (imageMode_) {
        image_->setAnchorPoint({0, 0});
        image_->setPosition(0, 0);
        sliceDirty_ = true;
    }
    image_->setBlendFunc(blendFunc_);
    applyEffectState(effectState_);
    if (targetSize_.isZero()) targetSize_ = size;
    if (getContentSize().isZero()) setContentSize(size);
    return true;
}

void Scale9Sprite::enableImageMode() {
    imageMode_ = true;
    sliceVertices_.clear();
    sliceIndices_.clear();
    markTransformDirty();
    if (!image_) return;
    if (!isAsyncEnabled()) {
        if (image_->checkTextureReady()) resState_ = 2;
    } else if (resState_ != 2) {
        return;  // the visit finishes once the image has arrived
    }
    applyImageSprite(image_, spriteRect_, rotated_, offset_, originalSize_, capInsets_);
}

// ---- cap insets ----

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    if (!imageMode_) return;
    const Size size = getContentSize();
    if (resState_ == 2) {
        applyImageSprite(image_, spriteRect_, rotated_, offset_, originalSize_, capInsets);
    } else {
        capInsets_ = capInsets;
    }
    if (!capInsetsApplied_) {
        capInsetsApplied_ = true;
        sliceDirty_ = true;
    }
    setContentSize(size);
}

void Scale9Sprite::setCapInsetsWithInsets(const Rect& c) {
    insets_ = {c.origin.x, c.origin.y, spriteRect_.size.width - c.origin.x - c.size.width,
               spriteRect_.size.height - c.origin.y - c.size.height};
    setCapInsets(c);
}

void Scale9Sprite::setInset(int which, float value) {
    insets_[static_cast<std::size_t>(which)] = value;
    updateCapInsets();
}

void Scale9Sprite::updateCapInsets() {
    const auto [left, top, right, bottom] = insets_;
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        setCapInsets(Rect());
    } else {
        setCapInsets(Rect(left, top, spriteRect_.size.width - left - right, spriteRect_.size.height - top - bottom));
    }
}

// ---- sizes ----

void Scale9Sprite::setContentSize(Size size) {
    if (sameSize(size, getContentSize())) return;
    Node::setContentSize(size);
    if (image_) image_->setContentSize(size);
    if (imageMode_) {
        targetSize_ = size;
        sliceDirty_ = true;
    }
}

void Scale9Sprite::setTargetSize(Size size) {
    setContentSize(size);
    targetSize_ = size;
}

void Scale9Sprite::setIsFillCenter(bool fill) {
    if (fill == fillCentre_) return;
    fillCentre_ = fill;
    sliceDirty_ = true;
}

Size Scale9Sprite::getLaidOutContentSize() {
    if (updateResState() && imageMode_ && sliceDirty_) {
        rebuildSlices();
        sliceDirty_ = false;
    }
    return getContentSize();
}

// ---- loading ----

void Scale9Sprite::finishLoad(int state) {
    resState_ = state;
    if (isAsyncEnabled()) notifyAsyncDone();
}

bool Scale9Sprite::updateResState() {
    if (resState_ == 2) return true;
    if (resState_ == 3 || !imageMode_ || !image_) return false;
    if (!image_->checkTextureReady()) {
        // An image that failed ends the wait, reported once like a success.
        if (image_->getResState() == 3) finishLoad(3);
        return false;
    }
    resState_ = 2;
    SpriteFrame* frame = image_->getSpriteFrame();
    applyImageSprite(image_, frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize(),
                     capInsets_);
    sliceDirty_ = true;
    finishLoad(2);
    return true;
}

// ---- geometry ----

void Scale9Sprite::rebuildSlices() {
    if (!imageMode_ || !image_ || !image_->getTexture()) return;
    if (!capInsetsApplied_) {
        insets_.fill(0);
        updateCapInsets();
        image_->setContentSize(getContentSize());
    }
    Texture2D* texture = image_->getTexture();
    SliceSource source;
    source.spriteRect = spriteRect_;
    source.rotated = rotated_;
    source.capInsets = capInsets_;
    source.originalSize = originalSize_;
    source.offset = offset_;
    source.contentScale = Director::getInstance()->getContentScaleFactor();
    source.texturePixelsWide = std::max(1, texture->getPixelsWide());
    source.texturePixelsHigh = std::max(1, texture->getPixelsHigh());
    Size target = targetSize_;
    const SliceGrid grid = computeSliceGrid(source, target);
    if (grid.grew) {
        // Smaller than the borders: grow back to them without marking anything dirty.
        targetSize_ = target;
        Node::setContentSize(target);
    }

    SliceLayout layout = SliceLayout::Stretched;
    if (repeat_) {
        releasePieces();
        const float csf = source.contentScale;
        const TileAxis ax = tileAxis(grid.x[2] - grid.x[1], grid.capPixels.size.width / csf);
        const TileAxis ay = tileAxis(grid.y[2] - grid.y[1], grid.capPixels.size.height / csf);
        layout = SliceLayout::Tiled;
        // The real counts decide: past 16 bits the shader's repeat takes the edges and the centre.
        if (!tiledCounts(ax, ay, fillCentre_).fitsSixteenBits()) {
            makeRepeatPieces(grid);
            layout = SliceLayout::CornersOnly;
        }
    }
    const Color3B c = getDisplayedColor();
    std::vector<V3F_C4B_T2F> vertices;
    std::vector<std::uint16_t> indices;
    buildSliceTriangles(grid, source, layout, fillCentre_, {c.r, c.g, c.b, getDisplayedOpacity()}, vertices, indices);
    sliceVertices_.swap(vertices);
    sliceIndices_.swap(indices);
    PolygonInfo polygon;
    polygon.setTriangles(sliceVertices_.data(), sliceIndices_.data(), static_cast<int>(sliceVertices_.size()),
                         static_cast<int>(sliceIndices_.size()));
    image_->setPolygonInfo(polygon);
    image_->updateColor();
    if (layout == SliceLayout::CornersOnly) fitRepeatPieces(grid);
}

void Scale9Sprite::makeRepeatPieces(const SliceGrid& g) {
    struct PieceSpec {
        Slot slot;
        float x, y, w, h;
        int axis;
        const char* message;
    };
    const float csf = Director::getInstance()->getContentScaleFactor();
    const SliceCells& c = g.cells;
    const float tx = spriteRect_.origin.x * csf, ty = spriteRect_.origin.y * csf;
    const PieceSpec specs[] = {
        {Centre, tx + c.leftW, ty + c.topH, c.centreW, c.centreH, 2, "Scale9Sprite setCapInsets centerFrame create failed!"},
        {Top, tx + c.leftW, ty, c.centreW, c.topH, 0, "Scale9Sprite setCapInsets topFrame create failed!"},
        {Bottom, tx + c.leftW, ty + c.topH + c.centreH, c.centreW, c.bottomH, 0,
         "Scale9Sprite setCapInsets bottomFrame create failed!"},
        {Left, tx, ty + c.topH, c.leftW, c.centreH, 1, "Scale9Sprite setCapInsets leftFrame create failed!"},
        {Right, tx + c.leftW + c.centreW, ty + c.topH, c.rightW, c.centreH, 1,
         "Scale9Sprite setCapInsets rightFrame create failed!"},
    };
    for (const PieceSpec& s : specs) {
        ShaderSprite* piece = ShaderSprite::createWithTextureAndRect(
            image_->getTexture(), Rect(s.x / csf, s.y / csf, s.w / csf, s.h / csf), rotated_);
        if (!piece) {
            showMessageBox(s.message);
            return;
        }
        piece->setRepeat(true, s.axis);
        piece->retain();
        slots_[s.slot] = piece;
        pieces_.push_back(piece);
    }
}

void Scale9Sprite::fitRepeatPieces(const SliceGrid& g) {
    ShaderSprite* centre = slots_[Centre];
    if (!centre) return;
    const float csf = Director::getInstance()->getContentScaleFactor();
    const float capX = g.capPixels.origin.x / csf, capY = g.capPixels.origin.y / csf;
    const float capW = g.capPixels.size.width / csf, capH = g.capPixels.size.height / csf;
    const float origW = g.originalPixels.width / csf, origH = g.originalPixels.height / csf;
    const float sw = g.sizableW, sh = g.sizableH;
    auto lengthen = [&](Slot slot, float w, float h) {
        if (ShaderSprite* piece = slots_[slot]) {
            const Rect r = piece->getTextureRect();
            piece->setTextureRect(Rect(r.origin.x, r.origin.y, w, h), rotated_, Size(w, h));
        }
    };
    lengthen(Centre, sw, sh);
    lengthen(Top, sw, capY);
    lengthen(Bottom, sw, origH - capY - capH);
    lengthen(Left, capX, sh);
    lengthen(Right, origW - capX - capW, sh);
    const float th = capY, bh = origH - capY - capH, rw = origW - capX - capW;
    auto place = [&](Slot slot, float x, float y) {
        if (ShaderSprite* piece = slots_[slot]) piece->setPosition(x, y);
    };
    place(Top, capX + sw / 2, bh + sh + th / 2);
    place(Left, capX / 2, bh + sh / 2);
    place(Right, capX + sw + rw / 2, bh + sh / 2);
    place(Bottom, capX + sw / 2, bh / 2);
    place(Centre, capX + sw / 2, bh + sh / 2);
}

// ---- drawing ----

void Scale9Sprite::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (updateResState() && imageMode_ && sliceDirty_) {
        rebuildSlices();
        sliceDirty_ = false;
    }
    Node::visit(parentTransform, parentFlags);
}

void Scale9Sprite::draw(const Mat4& transform, std::uint32_t flags) {
    // The image and the pieces draw in the node's space, though they are not its children.
    if (image_) image_->visit(transform, flags);
    for (ShaderSprite* piece : pieces_) {
        if (piece == slots_[Centre] && !fillCentre_) continue;
        piece->visit(transform, flags);
    }
}

// ---- effects ----

void Scale9Sprite::setGrey(bool on) {
    for (ShaderSprite* piece : pieces_) piece->setGrey(on);
    effectState_ = on ? kEffectStateGrey : kEffectStateNone;
    if (deferringEffects() || !image_) return;
    if (on) {
        image_->setGrey(true);
    } else {
        image_->resetMaterialObj();
    }
}

void Scale9Sprite::setLight(int level) {
    for (ShaderSprite* piece : pieces_) piece->setLight(level);
    lightLevel_ = static_cast<std::uint8_t>(std::clamp(level, 0, 16));
    effectState_ = level != kNeutralLight ? kEffectStateLight : kEffectStateNone;
    if (deferringEffects() || !image_) return;
    if (level == kNeutralLight) {
        image_->resetMaterialObj();
    } else {
        image_->setLight(lightLevel_);
    }
}

void Scale9Sprite::applyEffectState(int state) {
    effectState_ = state;
    if (deferringEffects() || !image_) return;
    switch (state) {
        case kEffectStateLight: image_->setLight(lightLevel_); break;
        case kEffectStateGrey: image_->setGrey(true); break;
        default: image_->resetMaterialObj(); break;
    }
}

// ---- propagation: the image and the pieces are no children ----

void Scale9Sprite::setColor(const Color3B& color) {
    forEachPart([&](ShaderSprite& s) { s.setColor(color); });
    Node::setColor(color);
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    forEachPart([&](ShaderSprite& s) { s.updateDisplayedColor(parentColor); });
    Node::updateDisplayedColor(parentColor);
}

void Scale9Sprite::setOpacity(std::uint8_t opacity) {
    forEachPart([&](ShaderSprite& s) { s.setOpacity(opacity); });
    Node::setOpacity(opacity);
}

void Scale9Sprite::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    forEachPart([&](ShaderSprite& s) { s.updateDisplayedOpacity(parentOpacity); });
    Node::updateDisplayedOpacity(parentOpacity);
}

void Scale9Sprite::setOpacityModifyRGB(bool on) {
    opacityModifyRGB_ = on;
    forEachPart([&](ShaderSprite& s) { s.setOpacityModifyRGB(on); });
}

void Scale9Sprite::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    forEachPart([&](ShaderSprite& s) { s.setGlobalZOrder(z); });
}

void Scale9Sprite::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    forEachPart([&](ShaderSprite& s) { s.setCameraMask(mask, true); });
}

}  // namespace engine
