/*
 * Implements the textured quad node: it picks a texture and a rectangle of it, computes corner
 * positions, texture coordinates and colours on the game thread, and passes them to a twin object
 * on the render thread. The init functions end in initWithTexture, which applies the rectangle at
 * once for a loaded texture or stores it for settleTextureLoad to apply later. Setters change
 * quad_ and the optional polygon and mark them dirty; sendPolygonToProxy and sendQuadToProxy carry
 * the result over. Texture, content size, offset and flips feed one another, so the order of the
 * steps inside the setters matters.
 */
#include "engine/2d/Sprite.h"

#include <cstddef>
#include <cstring>

#include "engine/2d/Camera.h"
#include "engine/2d/Canvas.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteLeafVisit.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/SpriteProxy.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {

constexpr const char* kSource = "engine/2d/Sprite";
constexpr int kUsageSprite = 1;
constexpr std::uint32_t kGLOne = 1, kGLSrcAlpha = 770, kGLOneMinusSrcAlpha = 771;

template <class Init>
Sprite* createSprite(bool async, Init init) {
    Sprite* sprite = Sprite::create();
    if (!sprite) return nullptr;
    // The async flag goes in before init runs, because the init functions ask isAsyncEnabled to
    // choose between loading now and loading later.
    sprite->setAsyncCallback(async, sprite->getAsyncArgument());
    // A sprite whose init failed goes with the pool at the frame's end.
    return init(sprite) ? sprite : nullptr;
}

// The work runs later on the render thread, so what it captures must be copied, not referenced.
// twin must not be null; callers test proxy_ or have just set it.
void postToTwin(SpriteProxy* twin, std::function<void(SpriteProxy&)> work) {
    ThreadTaskManager::getInstance()->postRenderTask([twin, work = std::move(work)] { work(*twin); });
}

}  // namespace

// ---- creation ----

Sprite* Sprite::create() { return createNode<Sprite>(); }

// Capturing the arguments by reference is fine here, as init runs before createSprite returns.
Sprite* Sprite::create(const std::string& file, bool async) {
    return createSprite(async, [&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createSprite(false, [&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, bool async) {
    return createSprite(async, [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createSprite(false, [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

// A null frame ends here before any sprite is made, so the result of a name lookup can be passed
// straight in.
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return createSprite(false, [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

// Gives back the references taken by setSpriteFrame and setTexture; the twin is released earlier,
// in onRelease.
Sprite::~Sprite() {
    if (spriteFrame_) spriteFrame_->release();
    if (texture_) texture_->release();
}

std::string Sprite::getDescription() const {
    char text[80];
    const Texture2DProxy* twin = texture_ ? texture_->getProxy() : nullptr;
    std::snprintf(text, sizeof text, "<Sprite | Tag = %d, TextureID = %d>", getTag(),
                  twin ? static_cast<int>(twin->getName()) : 0);
    return text;
}

// Puts the sprite back to an unflipped, centred, opaque white quad. A twin that exists already is
// kept, so running init again makes no second one. The blend values suit premultiplied colours
// until updateBlendFunc sees the real texture.
bool Sprite::init() {
    opacityModifyRGB_ = true;
    blendFunc_ = {kGLOne, kGLOneMinusSrcAlpha};
    flippedX_ = flippedY_ = false;
    setAnchorPoint({0.5f, 0.5f});
    offsetPosition_ = {};
    quad_ = SpriteQuad{};
    for (V3F_C4B_T2F* v : {&quad_.tl, &quad_.bl, &quad_.tr, &quad_.br}) v->r = v->g = v->b = v->a = 255;
    rectRotated_ = false;
    const bool ok = proxy_ || initProxy();
    setLoadState(0);
    return ok;
}

bool Sprite::initProxy() {
    installProxy(new SpriteProxy());
    return true;
}

// Replaces the twin and brings the new one up to date: triangles, gradient and texture are posted
// again, and the dirty mark sends the quad with the next update. The old twin loses its pointer
// back to this sprite.
void Sprite::installProxy(SpriteProxy* twin) {
    if (proxy_) proxy_->releaseOnRenderThreadAndClear(&proxy_->sprite);
    proxy_ = twin;
    proxy_->sprite = this;
    postToTwin(proxy_, [](SpriteProxy& twin) { twin.rebuildTriangles(); });
    // Sends a copy, as the game thread may change the gradient before the task runs.
    if (gradient_) postToTwin(proxy_, [copy = *gradient_](SpriteProxy& twin) { twin.setGradient(copy); });
    if (texture_) setTextureToTwin();
    markPolygonDirty();
}

void Sprite::releaseProxy() {
    releaseTwin(proxy_, &SpriteProxy::sprite);
    deleteFence_.post();
}

void Sprite::onRelease() { releaseProxy(); }

void Sprite::syncProxy() {
    if (proxy_) postToTwin(proxy_, [](SpriteProxy& twin) { twin.updateProgram(); });
}

// For an ETC texture only half the height counts as picture: 256 x 512 gives a rectangle of 256 x
// 256. The texture must not be null.
Rect Sprite::textureRectOf(const Texture2D* texture) const {
    const TextureSize size = texture->getContentSize();
    return Rect(0, 0, size.width, texture->isETC() ? size.height / 2 : size.height);
}

// A true result does not mean the texture has loaded. A loaded texture on a sprite that is not
// async gets its rectangle now; otherwise rect and rotation are only stored, and settleTextureLoad
// applies them. Init comes first because it clears flips and offset, and setTexture comes before
// setTextureRect because the coordinates are divided by the texture's pixel size.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!init()) return false;
    unflippedOffsetPositionFromCenter_ = {};
    polygon_.moveFrom(nullptr);
    polygon_.ownsData = true;
    setTexture(texture);
    if (texture && texture->getResState() == Texture2D::kResLoaded && !isAsyncEnabled()) {
        setLoadState(2);
        setTextureRect(rect, rotated, rect.size);
    } else {
        rectRotated_ = rotated;
        rect_ = rect;
    }
    if (texture) {
        texture->setUsageType(kUsageSprite, false);
        textureFilename_ = texture->getPath();
    }
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    setLoadState(0);
    Rect rect;
    // While an async texture is still loading its size is not asked for. The rectangle stays zero,
    // which settleTextureLoad takes to mean the whole texture.
    if (texture && !(isAsyncEnabled() && texture->getResState() != Texture2D::kResLoaded)) rect = textureRectOf(texture);
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithFile(const std::string& file) {
    if (!proxy_ && !initProxy()) return false;
    if (file.empty()) return false;
    textureFilename_ = file;
    setLoadState(0);
    TextureCache* cache = TextureCache::getInstance();
    // The async form returns a texture object that may still be loading, so the rectangle below is
    // filled in only once the state says loaded.
    Texture2D* texture = isAsyncEnabled() ? cache->addImageAsyncTextureSync(file, false, {}) : cache->addImage(file);
    if (!texture) {
        // A file that is there but did not decode is not called missing: the lines before say why.
        if (FileUtils::getInstance()->isFileExist(file))
            logError("Sprite::initWithFile failed, :%s is there but is no picture that could be read", file.c_str());
        else
            logError("Sprite::initWithFile failed, :%s not exist", file.c_str());
        return false;
    }
    Rect rect;
    if (!isAsyncEnabled() || texture->getResState() == Texture2D::kResLoaded) rect = textureRectOf(texture);
    return initWithTexture(texture, rect, false);
}

// Loads through the synchronous cache call even when the sprite is async, since the caller's
// rectangle is known already.
bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    if (!proxy_ && !initProxy()) return false;
    if (file.empty()) return false;
    textureFilename_ = file;
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    const bool ok = initWithTexture(frame->getTexture(), frame->getRect());
    // Must follow initWithTexture, which clears the offset and polygon; setSpriteFrame then puts
    // in the frame's offset, rotation, original size and polygon.
    setSpriteFrame(frame);
    return ok;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

// An entry that is not for sprite frames names a file; any other entry names a frame. Without an
// entry the given name itself is looked up as a frame.
bool Sprite::initWithResMap(const std::string& name) {
    const ResMapEntry* entry = SpriteFrameCache::getInstance()->getResMap(name);
    if (entry && !entry->useSpriteFrame) return initWithFile(entry->target);
    return initWithSpriteFrameName(entry ? entry->target : name);
}

bool Sprite::initWithPolyData(Texture2D* texture, const Rect& rect, Size size, const std::vector<int>& vertices,
                              const std::vector<int>& uvs, const std::vector<int>& indices) {
    // Refuses a null texture here, because initWithTexture would go on with the white 2x2 one.
    if (!texture || !initWithTexture(texture)) return false;
    return setPolyData(rect, size, vertices, uvs, indices);
}

bool Sprite::setPolyData(const Rect& rect, Size size, const std::vector<int>& vertices, const std::vector<int>& uvs,
                         const std::vector<int>& indices) {
    if (!texture_) return false;
    const TextureSize content = texture_->getContentSize();
    // Built in a local first, so data that cannot be used leaves the sprite's present polygon as
    // it was.
    PolygonInfo polygon;
    if (!initializePolygonInfo(Size(content.width, content.height), rect, size, vertices, uvs, indices, polygon,
                               texture_->isETC()))
        return false;
    setPolygon(polygon);
    // Initialised with polygon data: the twin gets it at once, through data blocks.
    if (proxy_) {
        polygon_.sendDataToRTProxy(&proxy_->polygon(), false);
        twinHasPolygon_ = true;
        polygonDirty_ = false;
    }
    return true;
}

// Takes the data out of the argument, so callers pass a polygon of their own. The vertices arrive
// unflipped and in no particular colour: the current flips are applied to them, then the displayed
// colour. The copy placed earlier belongs to the old polygon and no longer counts.
void Sprite::setPolygon(PolygonInfo& polygon) {
    polygon_.moveFrom(&polygon);
    polygonPlaced_ = false;
    if (flippedX_) mirrorPolygon(true);
    if (flippedY_) mirrorPolygon(false);
    updateColor();
    markPolygonDirty();
}

// Mirrors the vertices within the content size: at width 100 an x of 30 becomes 70, and a second
// call brings back 30. The content size must therefore be up to date before this runs.
void Sprite::mirrorPolygon(bool x) {
    if (polygon_.vertCount == 0) return;
    // The vertices may belong to someone else, such as a sprite frame; a private copy is made
    // before writing to them.
    if (!polygon_.ownsData) polygon_ = PolygonInfo(polygon_);
    polygonPlaced_ = false;
    for (int i = 0; i < polygon_.vertCount; ++i) {
        V3F_C4B_T2F& v = polygon_.verts[i];
        if (x) v.x = contentSize_.width - v.x;
        else v.y = contentSize_.height - v.y;
    }
    // Flipped both ways the picture is only turned by half a circle, so the two flags cancel out
    // and the winding is normal again.
    if (x) polygon_.flippedX = !polygon_.flippedX;
    else polygon_.flippedY = !polygon_.flippedY;
    // A mirror turns the triangles over: the winding follows.
    polygon_.setFlipWinding(polygon_.flippedX != polygon_.flippedY);
    markPolygonDirty();
}

// A null frame only drops the reference; texture, rectangle and quad stay as they are.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame != spriteFrame_) {
        // Retains the new frame before the old one is released, so an object held only through the
        // old frame cannot go in between.
        if (frame) frame->retain();
        if (spriteFrame_) spriteFrame_->release();
        spriteFrame_ = frame;
    }
    if (!frame) return;
    // Set before setTextureRect, which reads it to place the trimmed picture inside the original
    // size.
    unflippedOffsetPositionFromCenter_ = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    if (texture != texture_) setTexture(texture);
    rectRotated_ = frame->isRotated();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize(), frame->isLowRes());
    // A frame without a polygon passes on this empty one, which clears the polygon of the frame
    // before it.
    PolygonInfo polygon;
    if (frame->hasPolygonInfo()) polygon = frame->getPolygonInfo();
    setPolygon(polygon);
    if (frame->hasAnchorPoint()) setAnchorPoint(frame->getAnchorPoint());
}

void Sprite::setSpriteFrame(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) setSpriteFrame(frame);
}

// Without a frame of its own the sprite builds one on each call and does not keep it. Points are
// turned into pixels: at a scale factor of 2, a 50 x 20 rectangle becomes 100 x 40.
SpriteFrame* Sprite::getSpriteFrame() {
    if (spriteFrame_) return spriteFrame_;
    const float f = Director::getInstance()->getContentScaleFactor();
    const Rect pixels(rect_.origin.x * f, rect_.origin.y * f, rect_.size.width * f, rect_.size.height * f);
    const Vec2 offset(unflippedOffsetPositionFromCenter_.x * f, unflippedOffsetPositionFromCenter_.y * f);
    return SpriteFrame::create(texture_, pixels, rectRotated_, offset,
                               Size(contentSize_.width * f, contentSize_.height * f));
}

// ---- texture ----

void Sprite::setTextureToTwin() {
    // Twin pointer and path are read here on the game thread and captured by value, so the task
    // does not touch the Texture2D.
    Texture2DProxy* textureTwin = texture_ ? texture_->getProxy() : nullptr;
    std::string path = texture_ ? texture_->getPath() : std::string();
    if (proxy_)
        postToTwin(proxy_, [textureTwin, path = std::move(path)](SpriteProxy& twin) {
            twin.setTextureProxy(textureTwin, path);
        });
}

// Null stands for the white 2x2 texture, and this is settled before the comparison, so passing
// null twice changes nothing the second time.
void Sprite::setTexture(Texture2D* texture) {
    if (!texture) texture = TextureCache::getInstance()->getWhite2x2Texture();
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    invalidateRetainedRecords();
    if (!texture_) {
        setLoadState(0);
        return;
    }
    // The blend function depends on whether the alpha is premultiplied, so it is chosen once the
    // texture is loaded; for one still loading, settleTextureLoad does it.
    if (texture_->getResState() == Texture2D::kResLoaded)
        updateBlendFunc();
    else
        setLoadState(0);
    setTextureToTwin();
    if (texture_->isETC()) fixStretchTexel_ = true;
    syncProxy();
}

void Sprite::setTexture(const std::string& file) {
    setLoadState(0);
    Texture2D* texture = TextureCache::getInstance()->addImageEX(file, Texture2D::getDefaultAlphaPixelFormat(), false,
                                                                 false, isAsyncEnabled());
    setTexture(texture);
    unflippedOffsetPositionFromCenter_ = {};
    if (!texture_) return;
    if (!isAsyncEnabled())
        setLoadState(2);
    else if (texture_->getResState() != Texture2D::kResLoaded)
        return;
    setTextureRect(textureRectOf(texture_));
}

// Premultiplied colours already contain their alpha and are added with factor one; straight
// colours are multiplied by source alpha while blending. The opacity flag follows the same choice,
// so that fading scales the colour channels only in the premultiplied case. keepBlendFunc_ leaves
// both alone.
void Sprite::updateBlendFunc() {
    if (keepBlendFunc_) return;
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        blendFunc_ = {kGLOne, kGLOneMinusSrcAlpha};
        setOpacityModifyRGB(true);
    } else {
        blendFunc_ = {kGLSrcAlpha, kGLOneMinusSrcAlpha};
        setOpacityModifyRGB(false);
    }
    invalidateRetainedRecords();
}

// Rotation is stored first because the texture coordinates depend on it, and the content size
// before the offset is worked out. Example: original 100 x 80, trimmed 60 x 40, offset (5,-10)
// puts the quad at (20+5, 20-10) = (25,10); flipped in x it starts at 15.
void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize, bool lowRes) {
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    rect_ = rect;
    // A low-res frame halves only the area read from the texture: (40,20) with 60 x 40 reads
    // (20,10) with 30 x 20, while the quad keeps its full size.
    setTextureCoords(lowRes ? Rect(rect.origin.x / 2, rect.origin.y / 2, rect.size.width / 2, rect.size.height / 2)
                            : rect);
    const Vec2 offset = unflippedOffsetPositionFromCenter_;
    offsetPosition_ = {(contentSize_.width - rect.size.width) / 2 + (flippedX_ ? -offset.x : offset.x),
                       (contentSize_.height - rect.size.height) / 2 + (flippedY_ ? -offset.y : offset.y)};
    rebuildQuadPositions();
}

// Writes the corners in the sprite's own space, replacing positions that placeQuad may have put
// there. The rectangle's size is that of the upright picture, also for a rotated one.
void Sprite::rebuildQuadPositions() {
    const float x = offsetPosition_.x, y = offsetPosition_.y, w = rect_.size.width, h = rect_.size.height;
    quad_.bl.x = x, quad_.bl.y = y;
    quad_.br.x = x + w, quad_.br.y = y;
    quad_.tl.x = x, quad_.tl.y = y + h;
    quad_.tr.x = x + w, quad_.tr.y = y + h;
    quad_.tl.z = quad_.bl.z = quad_.tr.z = quad_.br.z = 0;
    markPolygonDirty();
}

namespace {

// The matrix is column-major with its translation in m[12] and m[13]. With scale 2 and translation
// (10,5), the point (3,4) lands at (16,13). z is taken as given, not transformed.
void placeVertex(const Mat4& m, V3F_C4B_T2F& v, float x, float y, float z) {
    v.x = m.m[0] * x + m.m[4] * y + m.m[12];
    v.y = m.m[1] * x + m.m[5] * y + m.m[13];
    v.z = z;
}

}  // namespace

// Writes transformed corners into quad_. They are computed from offset and rectangle, not from the
// quad's current corners, so repeated calls do not add up. When not shown, all corners fall on one
// point and the quad covers no pixels.
void Sprite::placeQuad(const Mat4& m, bool shown) {
    SpriteQuad& q = quad_;
    const float z = transformState_.position.z;
    if (!shown) {
        for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->x = v->y = v->z = 0;
    } else {
        const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
        const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
        placeVertex(m, q.bl, x1, y1, z);
        placeVertex(m, q.br, x2, y1, z);
        placeVertex(m, q.tl, x1, y2, z);
        placeVertex(m, q.tr, x2, y2, z);
    }
    placePolygon(m, shown, z);
    markPolygonDirty();
}

void Sprite::placePolygon(const Mat4& m, bool shown, float z) {
    polygonPlaced_ = polygon_.vertCount > 0;
    if (!polygonPlaced_) return;
    // The sprite's own polygon keeps its local vertices: the next placement starts from them.
    if (!placedPolygon_) placedPolygon_ = std::make_unique<PolygonInfo>();
    PolygonInfo& placed = *placedPolygon_;
    // Widened to 64 bits before the multiplication, so a large count cannot overflow an int.
    const std::int64_t vertBytes = std::int64_t(polygon_.vertCount) * sizeof(V3F_C4B_T2F);
    const std::int64_t indexBytes = std::int64_t(polygon_.indexCount) * sizeof(std::uint16_t);
    placed.reserve(vertBytes, indexBytes, 1.0f);
    copyBytes(placed.indices, polygon_.indices, indexBytes);
    placed.vertCount = polygon_.vertCount, placed.indexCount = polygon_.indexCount;
    placed.rect = polygon_.rect;
    placed.flippedX = polygon_.flippedX, placed.flippedY = polygon_.flippedY;
    placed.windingFlipped = polygon_.windingFlipped;
    for (int i = 0; i < polygon_.vertCount; ++i) {
        const V3F_C4B_T2F& local = polygon_.verts[i];
        V3F_C4B_T2F& v = placed.verts[i];
        // Copies the whole vertex to keep colour and texture coordinates; only the position is
        // replaced below.
        v = local;
        if (shown) placeVertex(m, v, local.x, local.y, z);
        else v.x = v.y = v.z = 0;
    }
    placed.dirty = true;
}

void Sprite::setBoneTransform(const Mat4& m) {
    if (!boneTransform_) boneTransform_ = std::make_unique<Mat4>();
    *boneTransform_ = m;
}

// setBoneTransform only stores the matrix; the quad moves here. Without a matrix, or while hidden,
// the quad keeps its last positions.
void Sprite::updateQuadFromBoneTransform() {
    if (boneTransform_ && visible_) placeQuad(*boneTransform_, true);
}

// Turns a rectangle in points into texture coordinates from 0 to 1. Example at scale factor 1:
// (32,0) with 64 x 32 in a 256 x 128 texture gives left 0.125, right 0.375, top 0, bottom 0.25.
void Sprite::setTextureCoords(const Rect& pointsRect) {
    if (!texture_) return;
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect r(pointsRect.origin.x * scale, pointsRect.origin.y * scale, pointsRect.size.width * scale,
                 pointsRect.size.height * scale);
    const float W = static_cast<float>(texture_->getPixelsWide()), H = static_cast<float>(texture_->getPixelsHigh());
    // A texture without a size yet would mean dividing by zero; the old coordinates stay.
    if (W <= 0 || H <= 0) return;
    // A rotated picture lies on its side in the texture: one of 64 x 32 takes up 32 across and 64
    // down.
    const float across = rectRotated_ ? r.size.height : r.size.width;
    const float down = rectRotated_ ? r.size.width : r.size.height;
    float left, right, top, bottom;
    if (fixStretchTexel_) {
        // Moves each edge half a texel inwards so that filtering does not pick up neighbouring
        // pixels. In the example above left becomes 32.5/256 and right 95.5/256.
        left = (2 * r.origin.x + 1) / (2 * W);
        right = left + (2 * across - 2) / (2 * W);
        top = (2 * r.origin.y + 1) / (2 * H);
        bottom = top + (2 * down - 2) / (2 * H);
    } else {
        left = r.origin.x / W;
        right = (r.origin.x + across) / W;
        top = r.origin.y / H;
        bottom = (r.origin.y + down) / H;
    }
    // ASTC textures are read with the vertical axis reversed: 0.25 becomes 0.75.
    if (texture_->isASTC()) top = 1 - top, bottom = 1 - bottom;
    setQuadTexCoords(left, right, top, bottom);
}

void Sprite::setQuadTexCoords(float left, float right, float top, float bottom) {
    auto set = [](V3F_C4B_T2F& v, float u, float t) { v.u = u, v.v = t; };
    if (!rectRotated_) {
        if (flippedX_) std::swap(left, right);
        if (flippedY_) std::swap(top, bottom);
        set(quad_.tl, left, top), set(quad_.bl, left, bottom), set(quad_.tr, right, top), set(quad_.br, right, bottom);
    } else {
        // In a rotated picture the sprite's x axis runs along the texture's vertical, so a flip in
        // x swaps top and bottom, and one in y swaps left and right.
        if (flippedX_) std::swap(top, bottom);
        if (flippedY_) std::swap(left, right);
        set(quad_.tl, right, top), set(quad_.bl, left, top), set(quad_.tr, right, bottom), set(quad_.br, left, bottom);
    }
    markPolygonDirty();
}

void Sprite::setFixStretchTexel(bool on) {
    fixStretchTexel_ = on;
    setTextureCoords(rect_);
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    // Swaps the texture coordinates and mirrors the trim offset under the new flag. The polygon
    // has vertices of its own and is mirrored separately afterwards.
    setTextureRect(rect_, rectRotated_, contentSize_);
    mirrorPolygon(true);
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == flippedY_) return;
    flippedY_ = flipped;
    setTextureRect(rect_, rectRotated_, contentSize_);
    mirrorPolygon(false);
}

// ---- colour ----

void Sprite::setOpacityModifyRGB(bool on) {
    if (on == opacityModifyRGB_) return;
    opacityModifyRGB_ = on;
    updateColor();
}

void Sprite::updateColor() {
    // The quad is coloured first, since the polygon vertices below copy their colour from its bl
    // corner.
    colorSpriteQuad(quad_, displayedColor_, displayedOpacity_, opacityModifyRGB_, gradient_.get());
    // Polygon vertices take the plain colour (the gradient belongs to the quad's corners).
    const auto paint = [this](PolygonInfo& polygon) {
        for (int i = 0; i < polygon.vertCount; ++i) {
            V3F_C4B_T2F& v = polygon.verts[i];
            v.r = quad_.bl.r, v.g = quad_.bl.g, v.b = quad_.bl.b, v.a = quad_.bl.a;
        }
    };
    paint(polygon_);
    // The placed copy is what gets drawn, so it is painted too; otherwise a new colour would wait
    // for the next placement.
    if (polygonPlaced_) paint(*placedPolygon_);
    if (gradient_ && gradient_->enabled && proxy_) {
        // The twin's gradient takes the coloured corners, for render-target passes.
        postToTwin(proxy_, [quad = quad_](SpriteProxy& twin) { twin.setGradientCorners(quad); });
    }
    markPolygonDirty();
}

void Sprite::setColor(const Color3B& color) {
    Node::setColor(color);
    if (!gradient_ || !gradient_->enabled) return;
    enableGradualChangeColor(false);
    // The quad still shows the corners: the new colour replaces them now.
    updateColor();
}

// Without a twin the flag is still stored, and installProxy later sends the whole gradient to the
// new twin.
void Sprite::enableGradualChangeColor(bool enable) {
    if (gradient_ && gradient_->enabled == enable) return;
    if (!gradient_) gradient_ = std::make_unique<GradualChangeColor>();
    gradient_->enabled = enable;
    if (!proxy_) {
        logResError(kSource, "engine::Sprite::enableGradualChangeColor", "ERROR_SPRITE", "enableGradualChangeColor",
                    kResOther, "please init sprite first, before enableGradualChangeColor!");
        return;
    }
    postToTwin(proxy_, [enable](SpriteProxy& twin) { twin.enableGradient(enable); });
}

void Sprite::setGradualChangeColor(const Color4B& c0, const Color4B& c1, const Color4B& c2, const Color4B& c3) {
    // Also makes sure that gradient_ exists, which the next line relies on.
    enableGradualChangeColor(true);
    if (gradient_->sameColors(c0, c1, c2, c3)) return;
    if (!proxy_) {
        logResError(kSource, "engine::Sprite::setGradualChangeColor", "ERROR_SPRITE", "setGradualChangeColor",
                    kResOther, "please init sprite first, before setGradualChangeColor!");
        return;
    }
    gradient_->c0 = c0, gradient_->c1 = c1, gradient_->c2 = c2, gradient_->c3 = c3;
    updateColor();
}

// ---- drawing ----

bool Sprite::settleTextureLoad() {
    // State 3 is final, so a failed load is reported once and not on each later call.
    if (resState_ == 3 || !texture_) return false;
    if (texture_->getResState() == Texture2D::kResFailed) {
        // A failed asynchronous load ends in the failed state and still calls back once.
        setLoadState(3);
        if (isAsyncEnabled()) notifyAsyncDone();
        return false;
    }
    if (texture_->getResState() != Texture2D::kResLoaded) return false;
    setLoadState(2);
    // A zero size was left by an init that did not know the texture's size yet; it now becomes the
    // whole texture. A rectangle given by the caller is kept.
    const Rect rect = rect_.size.isZero() ? textureRectOf(texture_) : rect_;
    setTextureRect(rect, rectRotated_, rect.size);
    contentSizeDirty_ = true;
    updateBlendFunc();
    syncProxy();
    // Called last, so the callback finds the final size, blend function and load state.
    if (isAsyncEnabled()) notifyAsyncDone();
    return true;
}

// Tries the short way of visiting for this sprite alone. False means it does not apply or was
// declined, and visit then takes the full way.
bool Sprite::visitAloneLean(const Mat4& parentTransform, std::uint32_t parentFlags) {
    const VisitKind kind = visitKind();
    const bool plain = kind == VisitKind::kSprite && isLeanSpriteCandidate();
    if (!(plain || (kind == VisitKind::kOwnLean && isLeanCandidate<VisitKind::kOwnLean>())) ||
        !SpriteVisitRun::allows(parentFlags, parent_ && parent_->hasClipRect()))
        return false;
    SpriteVisitRun run(parentTransform, parentFlags, nullptr, false);
    return (plain ? visitInRun<false>(run) : visitOwnLean(run)) != LeanVisit::kDeclined;
}

void Sprite::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (visitAloneLean(parentTransform, parentFlags)) return;
    // Checked before visibility, so the texture of a hidden sprite is looked at as well.
    const bool ready = checkTextureReady();
    if (!visible_) {
        retainable_ = ready && isPlainForRetain();
        return;
    }
    visitAndDraw(parentTransform, parentFlags, ready);
    // A canvas link may lapse unseen. (Batched sprites are never visited: their batch draws.)
    retainable_ = retainable_ && ready && !canvasRef_;
}

void Sprite::draw(const Mat4& transform, std::uint32_t flags) {
    if (!texture_ || texture_->getResState() != Texture2D::kResLoaded) return;
    drawLoaded(transform, flags, SpriteDrawPass::current(), canvasSink());
}

const void* Sprite::canvasSink() const { return canvasRef_ ? connectedCanvasSink(this) : nullptr; }

// The short forms here and below look up the current frustum, command buffer and render target
// state, and pass them to the overloads that do the work.
void Sprite::updateInsideBounds(const Mat4& transform, std::uint32_t flags) {
    updateInsideBounds(transform, flags, SpriteDrawPass::visitingFrustum());
}

void Sprite::addDrawCommand(const Mat4& transform, std::uint32_t flags) {
    addDrawCommand(transform, flags, *getCommandBuffer(), isRenderTargetActive(), canvasSink());
}

void Sprite::sendPolygonToProxy() {
    // twinHasPolygon_ allows one last send after the polygon is gone. With 8 vertices the data is
    // sent and the flag set; with 0 next, an empty polygon is sent and the flag cleared; after
    // that only the quad goes.
    if (polygon_.vertCount > 0 || twinHasPolygon_) {
        // An empty polygon empties the twin's, which then draws the quad again.
        const PolygonInfo& drawn = polygonPlaced_ ? *placedPolygon_ : polygon_;
        drawn.sendDataToRTProxy(&proxy_->polygon(), true);
        twinHasPolygon_ = polygon_.vertCount > 0;
    }
    sendQuadToProxy();
    polygonDirty_ = false;
}

// Writes the corners into a command record addressed to the twin, so proxy_ must be set. When the
// buffer gives no record, nothing is written.
void Sprite::sendQuadToProxy() {
    std::uint8_t* record =
        beginCommandRecord(*getCommandBuffer(), SpriteSetQuadRecord::kSize, sprite_command::kSetQuad, 0);
    if (!record) return;
    writeCommandField(record, SpriteSetQuadRecord::kProxy, proxy_);
    writeCommandField(record, SpriteSetQuadRecord::kQuad, quad_);
}

}  // namespace engine
