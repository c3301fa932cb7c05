/*
 * Shows a stretchable picture either as one image whose polygon is cut into slices, or as separate
 * sprites held in slots. Neither kind joins the node's child list, so draw() visits them itself
 * and colour, opacity and ordering are forwarded by hand. Size and inset setters mostly record
 * values and raise dirty flags. visit() or getLaidOutContentSize() then polls the textures through
 * updateResState() and rebuilds in finishGeometry(). resState_ is 0 while waiting, 2 once ready
 * and 3 after a failure, and the polling leaves 2 and 3 as they are.
 */
#include "widgets/StretchSprite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "utils/UrlText.h"

namespace engine {
namespace {

constexpr std::uint32_t kGLOne = 1, kGLSrcAlpha = 770, kGLOneMinusSrcAlpha = 771;

// The tolerance is absolute, about 0.00000012. Neighbouring floats above 2 lie further apart than
// that, so for ordinary sizes in points this is an exact comparison.
bool sameSize(Size a, Size b) {
    return std::fabs(a.width - b.width) <= FLT_EPSILON && std::fabs(a.height - b.height) <= FLT_EPSILON;
}

}  // namespace

StretchSprite::~StretchSprite() {
    releasePieces();
    if (image_) image_->release();
}

// Only writes to the log: no dialog opens, and the caller carries on at once.
void StretchSprite::showMessageBox(const char* caption, const char* message) { logError("%s: %s", caption, message); }

// Visits the image first and then the pieces in the order they were added. Either may be absent,
// so callers need no null checks of their own.
template <class Action>
void StretchSprite::forEachPart(Action action) {
    if (image_) action(*image_);
    for (ScaleSpriteUnit* piece : pieces_) action(*piece);
}

// slots_ holds second pointers to the sprites in pieces_, without a retain of their own. Each
// piece is therefore released once, and both containers must be emptied together or slots would
// point at freed sprites.
void StretchSprite::releasePieces() {
    for (ScaleSpriteUnit* piece : pieces_) piece->release();
    pieces_.clear();
    slots_.fill(nullptr);
}

Size StretchSprite::pieceSize(int s) const { return slot(s) ? slot(s)->getContentSize() : Size(); }

// ---- image mode ----

bool StretchSprite::initWithImageName(const std::string& name, bool repeat, bool useExistFrames) {
    // The rectangle and size of the previous picture are wiped because applyImageSprite() reads a
    // zero rectangle as the whole texture. Stale values would cut the new picture by the old one's
    // frame.
    imageName_ = name;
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
        // The new sprite is retained and the old one released only after the load call succeeded,
        // so an earlier failure leaves the previous image in place.
        sprite->retain();
        if (image_) image_->release();
        image_ = sprite;
        // setContentSize() forwards a size only when it changes, so a size given before this
        // sprite existed has to be handed over here.
        if (!getContentSize().isZero()) image_->setContentSize(getContentSize());
    }
    repeat_ = repeat;
    enableImageMode();
    sliceDirty_ = true;
    return true;
}

// Resolves the name in three ways. Without a map entry the name itself is tried as a frame; an
// entry marked useSpriteFrame tries its target as a frame; any other entry loads its target as a
// file. A marked entry whose frame is not found also falls through to the file load.
bool StretchSprite::initWithResMap(const std::string& name, bool repeat) {
    resState_ = 0;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const ResMapEntry* entry = cache->getResMap(name);
    SpriteFrame* frame = !entry || entry->useSpriteFrame ? cache->getSpriteFrameByName(entry ? entry->target : name)
                                                         : nullptr;
    if (frame) {
        if (!initWithSpriteFrame(frame)) return false;
    } else {
        // Neither a frame nor a mapped file: nothing to show.
        if (!entry) return false;
        // The old image goes before the new one is tried, so a failed load leaves the node with no
        // image, unlike in initWithImageName().
        if (image_) image_->release();
        image_ = nullptr;
        ShaderSprite* sprite = ShaderSprite::createEmpty();
        if (!sprite) return false;
        sprite->setAsyncCallback(isAsyncEnabled(), nullptr);
        if (!sprite->initWithFile(entry->target)) return false;
        sprite->retain();
        image_ = sprite;
    }
    repeat_ = repeat;
    enableImageMode();
    sliceDirty_ = true;
    return true;
}

bool StretchSprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logError(texts_.missingFrame, name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

// The frame must not be null, since its rectangle is read here. When the node already has an
// image, the sprite made here merely carries the frame across and is not kept.
bool StretchSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    ShaderSprite* sprite = ShaderSprite::createWithSpriteFrame(frame);
    if (!sprite) return false;
    return applyImageSprite(sprite, frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize(),
                            capInsets);
}

// The one place where picture data enters the node. A new sprite is adopted if there is no image,
// otherwise only its frame is copied into the existing one; a null sprite drops the image and
// returns false. Passing image_ itself reapplies changed rectangles or insets, as setCapInsets()
// and updateResState() do.
bool StretchSprite::applyImageSprite(ShaderSprite* sprite, const Rect& rect, bool rotated, Vec2 offset,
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
    // Premultiplied texels already contain their alpha: half-transparent white is stored as 0.5,
    // and a source factor of one adds 0.5. Multiplying by alpha again would give 0.25 and dark
    // edges. For the same reason opacity must then scale the colour channels too, which the next
    // call switches on.
    blendFunc_ = premultiplied ? SpriteBlendFunc{kGLOne, kGLOneMinusSrcAlpha} : SpriteBlendFunc{kGLSrcAlpha, kGLOneMinusSrcAlpha};
    setOpacityModifyRGB(premultiplied);
    if (!image_) return false;

    Rect r = rect;
    if (r == Rect()) {
        const TextureSize textureSize = image_->getTexture() ? image_->getTexture()->getContentSize() : TextureSize{};
        r = Rect(0, 0, textureSize.width, textureSize.height);
    }
    // A trimmed frame keeps its full size: a 90 x 70 rectangle cut from a 100 x 80 picture counts
    // as 100 x 80. Only without an original size does the rectangle decide.
    const Size size = originalSize.isZero() ? r.size : originalSize;
    spriteRect_ = r;
    rotated_ = rotated;
    // Must be stored before the insets are fitted below, because capInsetsWithinPicture() clamps
    // against this member and not against the argument.
    originalSize_ = size;
    offset_ = offset;
    // Insets given before a picture loading in the background had arrived meet its size here.
    capInsets_ = fitCapInsets(capInsetsWithinPicture(capInsets));
    // With its anchor and position at the origin the image covers the node's own space, which is
    // what draw() relies on when it passes the node's transform unchanged.
    if (imageMode_) {
        image_->setAnchorPoint({0, 0});
        image_->setPosition(0, 0);
        sliceDirty_ = true;
    }
    image_->setBlendFunc(blendFunc_);
    applyEffectState(effectState_);
    // Only sizes still at zero take the picture's size, so one chosen before the picture arrived
    // survives.
    if (targetSize_.isZero()) targetSize_ = size;
    if (getContentSize().isZero()) setContentSize(size);
    return true;
}

void StretchSprite::enableImageMode() {
    imageMode_ = true;
    sliceVertices_.clear();
    sliceIndices_.clear();
    markTransformDirty();
    if (!image_) return;
    // Without background loading the picture is applied at once. With it, the rectangle and size
    // are not known until the texture is there, so only an image already marked ready goes on.
    if (!isAsyncEnabled()) {
        if (image_->checkTextureReady()) resState_ = 2;
    } else if (resState_ != 2) {
        return;  // the visit finishes once the image has arrived
    }
    applyImageSprite(image_, spriteRect_, rotated_, offset_, originalSize_, capInsets_);
}

// ---- piece mode ----

bool StretchSprite::addPiece(ScaleSpriteUnit* piece, int s, int repeatAxis) {
    if (!piece) return false;
    if (repeatAxis != kNoRepeat) piece->setRepeat(true, repeatAxis);
    piece->retain();
    // A later piece for the same slot takes over the slot, but the earlier one stays in pieces_
    // and goes on being drawn.
    slots_[static_cast<std::size_t>(s)] = piece;
    pieces_.push_back(piece);
    return true;
}

bool StretchSprite::addTexturePiece(const Rect& region, int s, int repeatAxis, const char* message) {
    // Cuts the region out of the image's texture, so image_ has to exist before any such piece is
    // made.
    if (addPiece(ScaleSpriteUnit::createWithTexture(image_->getTexture(), region, rotated_), s, repeatAxis)) return true;
    showMessageBox("ERROR!", message);
    return false;
}

// Changes the extent of the texture region but not its origin: a region at (4, 6) set to 200 x 10
// becomes (4, 6, 200, 10). An empty slot is skipped, so layouts need not know which pieces exist.
void StretchSprite::lengthenPiece(int s, float width, float height, bool rotated) {
    if (ScaleSpriteUnit* piece = slot(s)) {
        const Rect r = piece->getTextureRect();
        piece->setTextureRect(Rect(r.origin.x, r.origin.y, width, height), rotated, Size(width, height));
    }
}

void StretchSprite::lengthenPiece(int s, float width, float height) {
    if (ScaleSpriteUnit* piece = slot(s)) lengthenPiece(s, width, height, piece->isTextureRectRotated());
}

void StretchSprite::placePiece(int s, float x, float y) {
    if (ScaleSpriteUnit* piece = slot(s)) piece->setPosition(x, y);
}

bool StretchSprite::addFramePieces(const std::string& prefix, std::initializer_list<PieceName> names,
                                   const char* missingFormat) {
    // Stops at the first frame not found. Pieces added before it stay until releasePieces() runs.
    for (const PieceName& n : names) {
        const std::string frameName = prefix + n.suffix;
        ScaleSpriteUnit* piece = ScaleSpriteUnit::createWithSpriteFrameName(frameName);
        if (!piece) {
            logErrorDebug(missingFormat, frameName.c_str());
            return false;
        }
        // Anchored at the lower left corner, so placePiece() coordinates name that corner and not
        // the middle.
        piece->setAnchorPoint({0, 0});
        addPiece(piece, n.slot, kNoRepeat);
    }
    return true;
}

bool StretchSprite::addRepeatPieces(const std::string& prefix, std::initializer_list<PieceName> names,
                                    bool useExistFrames, const char* caption) {
    for (const PieceName& n : names) {
        const std::string pieceName = prefix + n.suffix;
        ScaleSpriteUnit* piece = useExistFrames ? ScaleSpriteUnit::createWithSpriteFrameName(pieceName)
                                                : ScaleSpriteUnit::create(pieceName, isAsyncEnabled());
        // A failed creation arrives as null, which addPiece() refuses; that refusal is the only
        // failure test here.
        if (!addPiece(piece, n.slot, n.repeatAxis)) {
            showMessageBox(caption, n.message);
            return false;
        }
    }
    return true;
}

// Cuts the name at the first listed suffix that occurs in it, so the order of the list matters
// when one suffix contains another. With "_left" in the list, "bar_left.png" gives "bar". If none
// occurs, "bar.png" also gives "bar", and a name without ".png" is returned whole.
std::string StretchSprite::repeatPrefix(const std::string& name, std::initializer_list<const char*> suffixes) {
    for (const char* suffix : suffixes) {
        if (const std::size_t at = name.rfind(suffix); at != std::string::npos) return name.substr(0, at);
    }
    const std::size_t png = name.rfind(".png");
    return png == std::string::npos ? name : name.substr(0, png);
}

void StretchSprite::sizeToPieces() {
    if (!isAsyncEnabled() || getContentSize().isZero()) {
        setContentSize(originalSize_);
    } else {
        applyContentSize();  // the size the script already set stays
    }
}

bool StretchSprite::initWithGroupName(const std::string& name) {
    releasePieces();
    resState_ = 0;
    repeatPieces_ = false;
    std::string prefix = GlobalFunc::ReplaceChar(name, '\\', '/');
    // The dot is kept: "ui\box.png" becomes "ui/box." and the piece suffixes follow directly. A
    // name without a dot is used as it is.
    if (const std::size_t dot = prefix.rfind('.'); dot != std::string::npos) prefix.resize(dot + 1);
    setAnchorPoint({0.5f, 0.5f});
    return initWithFramePrefix(prefix);
}

bool StretchSprite::initWithPlist(const std::string& name, bool antiAlias) {
    releasePieces();
    if (texts_.plistResetsState) resState_ = 0;
    repeatPieces_ = false;
    const std::string plist = GlobalFunc::ReplaceChar(name, '\\', '/');
    const std::size_t dot = plist.rfind('.');
    if (dot == std::string::npos) {
        // Neither the texture nor the frame names can be formed.
        resState_ = 3;
        return false;
    }
    const std::string texturePath = plist.substr(0, dot) + ".png";
    const std::size_t slash = plist.rfind('/');
    std::string base = slash == std::string::npos ? plist : plist.substr(slash + 1);
    // For "ui/box.plist" this leaves "box". If the only dot was in a folder name, rfind finds none
    // and returns the largest size value, and min() then keeps the whole base instead of growing
    // it.
    base.resize(std::min(base.size(), base.rfind('.')));
    setAnchorPoint({0.5f, 0.5f});

    if (isAsyncEnabled()) {
        retain();  // held until the completion ends, so a script may drop the node meanwhile
        // The callback runs after this function has returned, so it captures copies of the
        // strings.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFileAsync(
            plist, [this, plist, base, texturePath, antiAlias](int*) {
                completePlist(plist, base, texturePath, antiAlias);
                release();
            },
            nullptr);
        // True means only that loading has begun. A later failure shows as state 3 together with
        // the completion notice.
        return true;
    }
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    Texture2D* texture = TextureCache::getInstance()->addImageEX(texturePath, Texture2D::getDefaultAlphaPixelFormat(),
                                                                 false, frames->isUsingLowRes(), false);
    bool ok = false;
    if (texture) {
        if (!antiAlias) texture->setAliasTexParameters();
        frames->addSpriteFramesWithFile(plist);
        ok = initWithFramePrefix(base);
    }
    resState_ = ok ? 2 : 3;
    return ok;
}

// Ends the background load. Failures set state 3 and notify from here; on success no state is
// written here, and updateResState() closes the load once every piece has its texture.
void StretchSprite::completePlist(const std::string& plist, const std::string& base, const std::string& texturePath,
                                  bool antiAlias) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (!frames->isSpriteFramesWithFileLoaded(plist)) frames->addSpriteFramesWithFile(plist);
    Texture2D* texture = TextureCache::getInstance()->getTextureForKey(texturePath);
    const std::string noTexture = std::string(texts_.plistTag) + "::initWithPlist Async should not be null texture!";
    const std::string noFrames = std::string(texts_.plistTag) + "::initWithPlist:Async initFromName error!";
    if (!texture) {
        logResError(texts_.source, texts_.plistCompletion, "ERROR_RES", texturePath.c_str(), kResLoading, "%s",
                    noTexture.c_str());
        finishLoad(3);  // a failed load still ends, and says so once
        return;
    }
    if (!antiAlias) texture->setAliasTexParameters();
    if (!initWithFramePrefix(base)) {
        logResError(texts_.source, texts_.plistCompletion, "ERROR_RES", texturePath.c_str(), kResLoading, "%s",
                    noFrames.c_str());
        finishLoad(3);
        return;
    }
    // Effects set while the frames were loading had no pieces to reach, so the recorded one is
    // replayed on the new pieces.
    if (effectState_ == kEffectStateLight) setLight(lightLevel_);
    if (effectState_ == kEffectStateGrey) setGrey(true);
}

// ---- cap insets ----

void StretchSprite::setCapInsets(const Rect& capInsets) {
    if (!imageMode_) return;
    // Remembered and put back at the end, because applyImageSprite() gives a node of zero size the
    // picture's size. Changing insets must not resize the node.
    const Size size = getContentSize();
    if (resState_ == 2) {
        applyImageSprite(image_, spriteRect_, rotated_, offset_, originalSize_, capInsets);
    } else {
        // Before the picture is ready the insets are only noted; updateResState() passes them on,
        // and they are clamped then.
        capInsets_ = capInsets;
    }
    // The first call also marks the insets as given, which keeps clearInsetsOnFirstRebuild() from
    // resetting them.
    if (!capInsetsApplied_) {
        capInsetsApplied_ = true;
        sliceDirty_ = true;
    }
    setContentSize(size);
}

// Limits the centre rectangle to the picture and logs only when that changed something. In a 100 x
// 50 picture, (80, 10, 40, 20) becomes (80, 10, 20, 20). While the size is unknown the request is
// returned untouched.
Rect StretchSprite::capInsetsWithinPicture(const Rect& asked) const {
    const Size picture = originalSize_;
    if (!image_ || picture.isZero()) return asked;
    Rect c = asked;
    // The origin is clamped before the size because the room left depends on it. This also keeps
    // the upper limits below from going negative, which std::clamp does not allow.
    c.origin.x = std::clamp(c.origin.x, 0.0f, picture.width);
    c.origin.y = std::clamp(c.origin.y, 0.0f, picture.height);
    c.size.width = std::clamp(c.size.width, 0.0f, picture.width - c.origin.x);
    c.size.height = std::clamp(c.size.height, 0.0f, picture.height - c.origin.y);
    if (c == asked) return asked;
    // A picture still loading in the background has no file yet: the name it was asked by stands.
    const Texture2D* texture = image_->getTexture();
    const std::string& file = texture && !texture->getPath().empty() ? texture->getPath() : imageName_;
    logError("%s (%g x %g): found cap insets (%g, %g, %g, %g), expected a centre within the picture; drawn with "
             "(%g, %g, %g, %g), py stack:\n: %s",
             file.empty() ? "(no file)" : file.c_str(), picture.width,
             picture.height, asked.origin.x, asked.origin.y, asked.size.width, asked.size.height, c.origin.x, c.origin.y,
             c.size.width, c.size.height, currentScriptStack().c_str());
    return c;
}

// Turns a centre rectangle into four borders in the order left, top, right, bottom. With a 100 x
// 50 sprite, (10, 5, 60, 30) gives 10, 5, 30 and 15; updateCapInsets() is the inverse.
void StretchSprite::setCapInsetsWithInsets(const Rect& asked) {
    const Rect c = capInsetsWithinPicture(asked);
    insets_ = {c.origin.x, c.origin.y, spriteRect_.size.width - c.origin.x - c.size.width,
               spriteRect_.size.height - c.origin.y - c.size.height};
    setCapInsets(c);
}

void StretchSprite::setInset(int which, float value) {
    insets_[static_cast<std::size_t>(which)] = value;
    updateCapInsets();
}

void StretchSprite::updateCapInsets() {
    const auto [left, top, right, bottom] = insets_;
    // Four zero borders must yield the zero rectangle, which selects thirds. The formula below
    // would instead make the whole sprite the stretchable centre.
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        setCapInsets(Rect());
    } else {
        setCapInsets(Rect(left, top, spriteRect_.size.width - left - right, spriteRect_.size.height - top - bottom));
    }
}

void StretchSprite::clearInsetsOnFirstRebuild() {
    if (capInsetsApplied_) return;
    insets_.fill(0);
    updateCapInsets();
    image_->setContentSize(getContentSize());
}

// ---- sizes ----

void StretchSprite::setContentSize(Size size) {
    // An unchanged size stops here, so setting it every frame does not force a rebuild.
    if (sameSize(size, getContentSize())) return;
    Node::setContentSize(size);
    if (image_) image_->setContentSize(size);
    applyContentSize();
}

void StretchSprite::applyContentSize() {
    if (imageMode_) {
        targetSize_ = getContentSize();
        sliceDirty_ = true;
    } else {
        layoutDirty_ = true;
    }
}

void StretchSprite::setTargetSize(Size size) {
    setContentSize(size);
    // Stored again because applyContentSize() sets it only in image mode, and an unchanged size
    // never gets that far.
    targetSize_ = size;
}

// Finishes pending geometry first, so a size settled by the layout is seen without waiting for the
// next visit. While loading, the current size is returned.
Size StretchSprite::getLaidOutContentSize() {
    if (updateResState()) finishGeometry();
    return getContentSize();
}

// ---- loading ----

void StretchSprite::finishLoad(int state) {
    // Set before the notice, so a listener already reads the final state.
    resState_ = state;
    if (isAsyncEnabled()) notifyAsyncDone();
}

bool StretchSprite::updateResState() {
    if (resState_ == 2) return true;
    if (resState_ == 3) return false;
    if (!imageMode_) {
        if (pieces_.empty()) return false;
        // Every piece must be ready. The scan ends at the first that is not, so a failed piece
        // behind one still loading is noticed on a later poll.
        for (ScaleSpriteUnit* piece : pieces_) {
            if (piece->checkTextureReady()) continue;
            if (piece->getResState() == 3) finishLoad(3);
            return false;
        }
        finishLoad(2);
        return true;
    }
    if (!image_) return false;
    if (!image_->checkTextureReady()) {
        // An image that failed ends the wait, reported once like a success.
        if (image_->getResState() == 3) finishLoad(3);
        return false;
    }
    resState_ = 2;
    SpriteFrame* frame = image_->getSpriteFrame();
    // The real rectangle and original size are known only now, from the arrived frame, and the
    // insets noted earlier are fitted to them.
    applyImageSprite(image_, frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize(),
                     capInsets_);
    sliceDirty_ = true;
    // Notifies last, so a listener finds the rectangle, size and insets already in place.
    finishLoad(2);
    return true;
}

void StretchSprite::finishGeometry() {
    if (imageMode_ && sliceDirty_) {
        rebuildSlices();
        // Cleared after the work, so a flag raised during the rebuild, as setCapInsets() does,
        // causes no second one on the next visit.
        sliceDirty_ = false;
    }
    if (layoutDirty_) {
        layoutPieces();
        layoutDirty_ = false;
    }
}

// ---- geometry ----

bool StretchSprite::sliceSource(SliceSource& source) {
    if (!imageMode_ || !image_ || !image_->getTexture()) return false;
    Texture2D* texture = image_->getTexture();
    source.spriteRect = spriteRect_;
    source.rotated = rotated_;
    source.capInsets = capInsets_;
    source.originalSize = originalSize_;
    source.offset = offset_;
    source.contentScale = Director::getInstance()->getContentScaleFactor();
    // Kept at 1 or more so the pixel sizes can serve as divisors for texture coordinates.
    source.texturePixelsWide = std::max(1, texture->getPixelsWide());
    source.texturePixelsHigh = std::max(1, texture->getPixelsHigh());
    return true;
}

Color4B StretchSprite::sliceColour() const {
    const Color3B c = getDisplayedColor();
    return {c.r, c.g, c.b, getDisplayedOpacity()};
}

void StretchSprite::setSlicedPolygon(std::vector<V3F_C4B_T2F>& vertices, std::vector<std::uint16_t>& indices) {
    // Swapping avoids a copy, and the pointers given to the polygon then lead into members and not
    // into the caller's vectors, which receive the old contents.
    sliceVertices_.swap(vertices);
    sliceIndices_.swap(indices);
    PolygonInfo polygon;
    polygon.setTriangles(sliceVertices_.data(), sliceIndices_.data(), static_cast<int>(sliceVertices_.size()),
                         static_cast<int>(sliceIndices_.size()));
    image_->setPolygonInfo(polygon);
    image_->updateColor();
}

// ---- drawing ----

void StretchSprite::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // Has to precede Node::visit(), which leads to draw() and needs the finished geometry.
    if (updateResState()) finishGeometry();
    Node::visit(parentTransform, parentFlags);
}

void StretchSprite::draw(const Mat4& transform, std::uint32_t flags) {
    // The image and the pieces draw in the node's space, though they are not its children.
    if (image_) image_->visit(transform, flags);
    for (ScaleSpriteUnit* piece : pieces_) {
        // Leaves the middle hollow when the centre is not filled. An empty centre slot matches no
        // piece, since addPiece() stores no null.
        if (piece == slot(centreSlot_) && !fillCentre_) continue;
        piece->visit(transform, flags);
    }
}

// ---- effects ----

void StretchSprite::setGrey(bool on) {
    for (ScaleSpriteUnit* piece : pieces_) piece->setGrey(on);
    // Grey and light share this one state, so the later call wins, and switching grey off leaves
    // no effect even if a light level was set before. It is recorded even when the image is not
    // touched yet, for applyEffectState() to use.
    effectState_ = on ? kEffectStateGrey : kEffectStateNone;
    if (deferringEffects() || !image_) return;
    if (on) {
        image_->setGrey(true);
    } else {
        image_->resetMaterialObj();
    }
}

void StretchSprite::setLight(int level) {
    for (ScaleSpriteUnit* piece : pieces_) piece->setLight(level);
    // A level of 20 is kept as 16, and a negative one as 0.
    lightLevel_ = static_cast<std::uint8_t>(std::clamp(level, 0, 16));
    effectState_ = level != kNeutralLight ? kEffectStateLight : kEffectStateNone;
    if (deferringEffects() || !image_) return;
    if (level == kNeutralLight) {
        image_->resetMaterialObj();
    } else {
        image_->setLight(lightLevel_);
    }
}

// Reaches only the image; pieces get their effect from setGrey() and setLight().
void StretchSprite::applyEffectState(int state) {
    effectState_ = state;
    if (deferringEffects() || !image_) return;
    switch (state) {
        case kEffectStateLight: image_->setLight(lightLevel_); break;
        case kEffectStateGrey: image_->setGrey(true); break;
        default: image_->resetMaterialObj(); break;
    }
}

// ---- propagation: the image and the pieces are no children ----

void StretchSprite::setColor(const Color3B& color) {
    // Reaches only the parts that exist at this moment.
    forEachPart([&](ShaderSprite& s) { s.setColor(color); });
    Node::setColor(color);
}

void StretchSprite::updateDisplayedColor(const Color3B& parentColor) {
    // Parts hold the same own colour as the node, so they need the parent's colour, not the node's
    // displayed one. With 128 for both own and parent, each shows 64; passing on the node's 64
    // would apply 128 twice and show 32. Opacity below works alike.
    forEachPart([&](ShaderSprite& s) { s.updateDisplayedColor(parentColor); });
    Node::updateDisplayedColor(parentColor);
}

void StretchSprite::setOpacity(std::uint8_t opacity) {
    forEachPart([&](ShaderSprite& s) { s.setOpacity(opacity); });
    Node::setOpacity(opacity);
}

void StretchSprite::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    forEachPart([&](ShaderSprite& s) { s.updateDisplayedOpacity(parentOpacity); });
    Node::updateDisplayedOpacity(parentOpacity);
}

void StretchSprite::setOpacityModifyRGB(bool on) {
    opacityModifyRGB_ = on;
    forEachPart([&](ShaderSprite& s) { s.setOpacityModifyRGB(on); });
}

void StretchSprite::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    forEachPart([&](ShaderSprite& s) { s.setGlobalZOrder(z); });
}

void StretchSprite::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // The parts are the node's own picture, so they take the mask even when the caller leaves out
    // children. connectToCanvas() treats them the same way.
    forEachPart([&](ShaderSprite& s) { s.setCameraMask(mask, true); });
}

void StretchSprite::setSecondDrawOrder(int order) {
    Node::setSecondDrawOrder(order);
    forEachPart([&](ShaderSprite& s) { s.setSecondDrawOrder(order); });
}

void StretchSprite::forwardDrawOrderKey(std::uint32_t key) {
    forEachPart([&](ShaderSprite& s) { s.setDrawOrderKey(key, false); });
}

void StretchSprite::connectToCanvas(Node* canvas, bool recursive) {
    Node::connectToCanvas(canvas, recursive);
    forEachPart([&](ShaderSprite& s) { s.connectToCanvas(canvas, true); });
}

void StretchSprite::setShaderKind(int kind) {
    for (ScaleSpriteUnit* piece : pieces_) piece->setShaderKind(kind);
    if (image_) image_->setShaderKind(kind);
}

}  // namespace engine
