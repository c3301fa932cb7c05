/*
 * Turns game-thread calls into command records and tasks that a render-side twin carries out, so
 * that drawing between begin and end lands in a texture shown by a child sprite. Init creates the
 * twin and the texture, posts the frame buffer's creation as a render task and gets the outcome
 * back through the scheduler. Begin sets up matrices and opens a command group, clears and drawing
 * follow it, and end undoes those steps. Saves and captures each write one record and retain the
 * node until it completes. Nodes begun but not ended sit in a static list, which is emptied before
 * the queues render.
 */
#include "engine/2d/RenderTexture.h"

#include <algorithm>
#include <cstring>

#include "engine/2d/ActionInstant.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/RenderTextureRecords.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/Sprite.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2D.h"
#include "files/FileUtils.h"

namespace engine {

namespace {
// These equal OpenGL's clear masks and combine into one flag word: colour with depth is 0x4000 |
// 0x0100 = 0x4100, and all three give 0x4500.
constexpr std::uint32_t kColourBit = 0x4000, kDepthBit = 0x0100, kStencilBit = 0x0400;
constexpr int kUsageRenderTexture = 6;
}  // namespace

RenderTexture* RenderTexture::create(int width, int height, int format, unsigned depthStencilFormat) {
    return createNode<RenderTexture>(
        [&](RenderTexture& node) { return node.initWithWidthAndHeight(width, height, format, depthStencilFormat); });
}

RenderTexture::RenderTexture() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

// Null entries stand for saves without a callback; the others still carry the retain taken in
// saveToFile.
RenderTexture::~RenderTexture() {
    if (sprite_) sprite_->release();
    for (CallFunc* callback : pendingSaveCallbacks_)
        if (callback) callback->release();
}

// The handlers go in before the twin exists, so no record naming it is written ahead of them. A
// twin left from an earlier init is let go first. The new one points back here through owner,
// which the save and capture commands read to find their node.
bool RenderTexture::initProxy() {
    ensureRenderTextureCommandHandlers();
    releaseTwin(proxy_, &RenderTextureProxy::owner);
    proxy_ = new RenderTextureProxy();
    proxy_->owner = this;
    return true;
}

void RenderTexture::onRelease() {
    // end writes proxy_ into its record, so an open begin has to be closed before the twin is let
    // go below.
    if (begun_) {
        logError("RenderTexture: released between begin and end; ended");
        end();
    }
    // The fence is handed over here, and isSafeToDelete answers false until it has passed.
    releaseTwin(proxy_, &RenderTextureProxy::owner, fence_);
}

// Sizes below 1 are raised, not refused: 0 x 64 logs an error and becomes 1 x 64. BGRA8888 is
// switched to RGBA8888 first, so only formats other than RGBA8888 and RGB888 fail. True means the
// node and its sprite are ready; the frame buffer may still be waiting on the render thread, and
// its failure shows only in the log and in the texture's state.
bool RenderTexture::initWithWidthAndHeight(int width, int height, int format, unsigned depthStencilFormat) {
    if (width < 1 || height < 1) {
        logError("Error:RenderTexture::initWithWidthAndHeight should not w/h < 1!,py stack:\n: %s",
                 currentScriptStack().c_str());
        width = std::max(width, 1);
        height = std::max(height, 1);
    }
    if (format == static_cast<int>(PixelFormat::BGRA8888)) {
        logError("WARNING: RenderTexture not all device support BGRA8888, so now change to RGBA8888 instead!");
        format = static_cast<int>(PixelFormat::RGBA8888);
    }
    // Refused before the twin is made: a failed create deletes the node without releasing it.
    if (format != static_cast<int>(PixelFormat::RGBA8888) && format != static_cast<int>(PixelFormat::RGB888)) return false;
    if (!initProxy()) return false;

    auto* texture = new Texture2D();
    texture->initProxy();
    texture->initWithFormatAndSize(static_cast<PixelFormat>(format), width, height);
    texture->setResState(Texture2D::kResLoaded);
    Texture2DProxy* twin = texture->getProxy();
    texture->lruRetain();  // given back by the creation's completion
    RenderTextureProxy* proxy = proxy_;
    // The texture's state is changed on the game thread, so both outcomes are posted back there.
    // Each releases the texture once, to balance the retain above; a new way out of this task must
    // do the same or the texture leaks.
    ThreadTaskManager::getInstance()->postRenderTask([proxy, twin, texture, width, height, format, depthStencilFormat] {
        proxy->setTexture(twin);
        const bool ok = proxy->initWithWidthAndHeight(width, height, format, depthStencilFormat);
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        if (ok) {
            const TextureSize content = twin->getContentSize();
            const int pw = twin->getPixelsWide(), ph = twin->getPixelsHigh();
            scheduler->performFunctionInGameThread([texture, pw, ph, content, format] {
                texture->setInfo(pw, ph, content, static_cast<PixelFormat>(format), true, false,
                                 static_cast<std::uint8_t>(Image::Format::UNKNOWN));
                texture->setResState(Texture2D::kResLoaded);
                texture->release();
            });
            return;
        }
        logError("RenderTextureProxy::initWithWidthAndHeight init failed!");
        proxy->setTexture(nullptr);
        scheduler->performFunctionInGameThread([texture] {
            texture->setResState(Texture2D::kResFailed);
            texture->release();
        });
    });
    texture_ = texture;
    // The render task may not have run yet, so the requested size is recorded now: the sprite's
    // rectangle and fullRect_ below are taken from it. The completion later overwrites it with
    // what the twin reports.
    texture->setInfo(width, height, {static_cast<float>(width), static_cast<float>(height)},
                     static_cast<PixelFormat>(format), true, false, static_cast<std::uint8_t>(Image::Format::UNKNOWN));
    Sprite* sprite = Sprite::createWithTexture(texture, false);
    // sprite_ has a reference of its own, apart from the child list, so it stays valid if the
    // sprite is removed from the children.
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    texture->release();  // the sprite holds it now
    texture->setUsageType(kUsageRenderTexture, true);
    if (!sprite_) return false;
    const TextureSize content = texture->getContentSize();
    sprite_->setFlippedY(true);
    sprite_->setTextureRect(Rect(0, 0, content.width, content.height), false, Size(content.width, content.height));
    autoDraw_ = false;
    addChild(sprite_);
    if (content.width > 0 && content.height > 0) fullRect_ = Rect(0, 0, content.width, content.height);
    return true;
}

// Changes the area that begin's projection spans, not the size of the texture. With a design width
// of 1024, something 256 units wide takes up a quarter of the projection's width, however many
// pixels the texture has. Empty or negative sizes are ignored, because an orthographic projection
// divides by its width and height.
void RenderTexture::setDesignSize(float x, float y, float width, float height) {
    if (!texture_) return;
    const TextureSize content = texture_->getContentSize();
    if (content.width > 0 && content.height > 0 && width > 0 && height > 0) fullRect_ = Rect(x, y, width, height);
}

// ---- begin, end, clears ----

// A second begin would open a second group that one end does not close, and a clear's own end
// would close the first.
bool RenderTexture::refuseSecondBegin() const {
    if (begun_) logError("RenderTexture: begun again before its end; ignored");
    return begun_;
}

// Each push made here is matched by a pop in end. Both methods test keepMatrix_ for the scene's
// camera, so that flag must not change between them, or the camera stack goes out of step.
void RenderTexture::begin() {
    if (refuseSecondBegin()) return;
    begun_ = true;
    s_begun.push_back(this);
    Director* director = Director::getInstance();
    director->setBeforeQueueRender(&RenderTexture::endLeftOpen);
    director->pushMatrix(MatrixStack::Projection);
    director->pushMatrix(MatrixStack::ModelView);
    Scene* scene = Scene::getRunningScene();
    // With keepMatrix_ set, the caller's current matrices stay in force and are recorded as they
    // are; otherwise the pushed copies are replaced by a projection over fullRect_ and an identity
    // model view.
    if (!keepMatrix_) {
        const dmath::Mat4 ortho =
            dmath::Mat4::orthographic(fullRect_.origin.x, fullRect_.origin.x + fullRect_.size.width, fullRect_.origin.y,
                                      fullRect_.origin.y + fullRect_.size.height, -1024, 1024);
        director->loadIdentityMatrix(MatrixStack::Projection);
        director->multiplyMatrix(MatrixStack::Projection, ortho);
        director->loadIdentityMatrix(MatrixStack::ModelView);
        if (scene) scene->pushProjectionCamera(fromDirectorMatrix(ortho));
    }
    // The record copies the matrices as they stand, so it has to be written after they are set up.
    // The twin then works from these copies, whatever the director's stacks hold by the time the
    // record runs.
    if (std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), RenderTextureBeginRecord::kSize,
                                                  render_texture_command::kBegin, 0)) {
        writeCommandField(record, RenderTextureBeginRecord::kProxy, proxy_);
        writeCommandField(record, RenderTextureBeginRecord::kGlobalZ, globalZOrder_);
        writeCommandField(record, RenderTextureBeginRecord::kProjection, director->getMatrix(MatrixStack::Projection));
        writeCommandField(record, RenderTextureBeginRecord::kModelView, director->getMatrix(MatrixStack::ModelView));
        const float rect[4] = {fullRect_.origin.x, fullRect_.origin.y, fullRect_.size.width, fullRect_.size.height};
        writeCommandField(record, RenderTextureBeginRecord::kFullRect, rect);
        record[RenderTextureBeginRecord::kGroupFirst] = groupFirst_ ? 1 : 0;
        record[RenderTextureBeginRecord::kKeepMatrix] = keepMatrix_ ? 1 : 0;
        record[RenderTextureBeginRecord::kGroup] = 1;
    }
    // A render texture never cleared gets its colour cleared by its first begin.
    if (clearFlags_ == 0) {
        // Storing the bit makes this happen once: a later plain begin finds the flags nonzero and
        // adds no clear. beginWithClear stores its flags before calling begin, so nonzero ones
        // skip this branch and just its own clear is written.
        clearFlags_ = kColourBit;
        writeClearRecord();
    }
    // Begins of different render textures can nest. Each keeps the state it found, so ending the
    // inner one puts back true for the outer one.
    savedRenderingFlag_ = isRenderTargetActive();
    setRenderTargetActive(true);
    s_renderingTexture = this;
}

void RenderTexture::writeClearRecord() {
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), RenderTextureClearRecord::kSize,
                                              render_texture_command::kClear, 0);
    if (!record) return;
    writeCommandField(record, RenderTextureClearRecord::kProxy, proxy_);
    writeCommandField(record, RenderTextureClearRecord::kFlags, clearFlags_);
    writeCommandField(record, RenderTextureClearRecord::kColour, clearColour_);
    writeCommandField(record, RenderTextureClearRecord::kDepth, clearDepth_);
    writeCommandField(record, RenderTextureClearRecord::kStencil, std::int32_t(clearStencil_));
}

// The check comes before the values are stored, so a refused call leaves those of the open begin
// alone. The clear record is written after begin because it must fall inside the group that begin
// opens.
void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil, std::uint32_t flags) {
    if (refuseSecondBegin()) return;
    clearColour_[0] = r, clearColour_[1] = g, clearColour_[2] = b, clearColour_[3] = a;
    clearStencil_ = stencil;
    clearFlags_ = flags;
    clearDepth_ = depth;
    begin();
    writeClearRecord();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    beginWithClear(r, g, b, a, depth, stencil, kColourBit | kDepthBit | kStencilBit);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    beginWithClear(r, g, b, a, depth, 0, kColourBit | kDepthBit);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) { beginWithClear(r, g, b, a, 0.0f, 0, kColourBit); }

void RenderTexture::end() {
    // Without its begin, the end would draw and close whatever group is open.
    if (!begun_) {
        logError("RenderTexture::end: not begun");
        return;
    }
    begun_ = false;
    std::erase(s_begun, this);
    Director* director = Director::getInstance();
    if (!keepMatrix_)
        if (Scene* scene = Scene::getRunningScene()) scene->popProjectionCamera();
    setRenderTargetActive(savedRenderingFlag_);
    s_renderingTexture = nullptr;
    // kRenderNow asks the handler to draw the group as soon as it reaches this record, not later
    // with the rest of the frame.
    if (std::uint8_t* record =
            beginCommandRecord(*getCommandBuffer(), RenderTextureEndRecord::kSize, render_texture_command::kEnd, 0)) {
        writeCommandField(record, RenderTextureEndRecord::kProxy, proxy_);
        record[RenderTextureEndRecord::kRenderNow] = 1;
    }
    director->popMatrix(MatrixStack::Projection);
    director->popMatrix(MatrixStack::ModelView);
    // Frames that are not rendered still need a render record behind the texture's work.
    if (director->isNotRender()) director->postRenderQueueFlush(false, false);
}

// The frame's drawing cleans the render queues: a group still open then would keep commands that
// are gone by its end.
void RenderTexture::endLeftOpen() {
    // The node begun last is ended first, so matrices and groups unwind in the reverse of their
    // opening order. end erases its node from s_begun, which is what lets this loop finish; an
    // override of end has to call the base version.
    while (!s_begun.empty()) {
        logError("RenderTexture: begun and not ended before the frame was drawn; ended");
        s_begun.back()->end();
    }
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // beginWithClear would refuse as well, but only by returning, and the end below would then
    // close the begin that was already open.
    if (refuseSecondBegin()) return;
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::clearDepth(float depth) {
    if (refuseSecondBegin()) return;
    clearDepth_ = depth;
    // This is a full begin, so on a render texture that was never cleared it clears the colour
    // too, before the depth.
    begin();
    if (std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), RenderTextureClearDepthRecord::kSize,
                                                  render_texture_command::kClearDepth, 0)) {
        writeCommandField(record, RenderTextureClearDepthRecord::kProxy, proxy_);
        writeCommandField(record, RenderTextureClearDepthRecord::kDepth, depth);
    }
    end();
}

void RenderTexture::flushCommands(bool flush) {
    if (flush) ThreadTaskManager::getInstance()->postRenderCommandFlush();
}

// ---- read-back and saving ----

bool RenderTexture::captureImage(int mode, bool flip, RenderTextureCaptureCallback callback, void* userData,
                                 std::size_t bufferSize) {
    retain();  // given back by the completion
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), RenderTextureCaptureRecord::kSize,
                                              render_texture_command::kCapture, 0);
    if (!record) {
        release();
        return true;
    }
    writeCommandField(record, RenderTextureCaptureRecord::kProxy, proxy_);
    writeCommandField(record, RenderTextureCaptureRecord::kGlobalZ, globalZOrder_);
    writeCommandField(record, RenderTextureCaptureRecord::kMode, std::int32_t(mode));
    record[RenderTextureCaptureRecord::kFlip] = flip ? 1 : 0;
    writeCommandField(record, RenderTextureCaptureRecord::kUserData, userData);
    writeCommandField(record, RenderTextureCaptureRecord::kCallback, callback);
    writeCommandField(record, RenderTextureCaptureRecord::kBufferSize, std::uint64_t(bufferSize));
    return true;
}

int RenderTexture::imageFormatOfPath(const std::string& path) {
    const std::string extension = FileUtils::getInstance()->getFileExtension(path);
    if (extension == ".png") return kRTFormatPNG;
    if (extension == ".jpg") return kRTFormatJPG;
    if (extension == ".webp") return kRTFormatWEBP;
    if (extension == ".bmp") return kRTFormatBMP;
    return -1;
}

bool RenderTexture::saveToFile(const std::string& path, bool isRGBA, CallFunc* callFunc, int quality,
                               bool reversePremultipliedAlpha) {
    const int format = imageFormatOfPath(path);
    // Only PNG keeps the alpha request. An unknown extension arrives here as -1, which the other
    // overload refuses.
    if (format != kRTFormatPNG) isRGBA = false;
    return saveToFile(path, format, isRGBA, callFunc, quality, reversePremultipliedAlpha);
}

bool RenderTexture::saveToFile(const std::string& path, int format, bool isRGBA, CallFunc* callFunc, int quality,
                               bool reversePremultipliedAlpha) {
    if (isRGBA && format == kRTFormatJPG) logError("ERROR: RenderTexture::saveToFile: RGBA is not supported for JPG format");
    if (callFunc) callFunc->retain();
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->isAbsolutePath(path) ? path : files->getWritablePath() + path;
    bool accepted = true;
    // The path needs a closing zero inside its field, so the longest one accepted has kPathBytes -
    // 1 bytes.
    if (fullPath.size() >= RenderTextureSaveRecord::kPathBytes) {
        logError("ERROR: RT:save file path:%s is longer than 255", fullPath.c_str());
        accepted = false;
    } else if (format != kRTFormatJPG && format != kRTFormatPNG && format != kRTFormatWEBP && format != kRTFormatBMP) {
        logError("ERROR: RT:save file path:%s has no image extension (.png, .jpg, .webp, .bmp)", fullPath.c_str());
        accepted = false;
    }
    // A refused save still writes its record, with an empty path. The completion then writes no
    // file but runs the callback in its turn.
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), RenderTextureSaveRecord::kSize,
                                              render_texture_command::kSaveToFile, 0);
    if (!record) {
        if (callFunc) callFunc->release();
        return false;
    }
    retain();  // given back when the save has completed
    // Pushed even when null: each completion pops one entry, so leaving one out would give this
    // save the callback of the next.
    pendingSaveCallbacks_.push_back(callFunc);
    writeCommandField(record, RenderTextureSaveRecord::kProxy, proxy_);
    writeCommandField(record, RenderTextureSaveRecord::kGlobalZ, globalZOrder_);
    std::memset(record + RenderTextureSaveRecord::kPath, 0, RenderTextureSaveRecord::kPathBytes);
    if (accepted) std::memcpy(record + RenderTextureSaveRecord::kPath, fullPath.data(), fullPath.size());
    // Quality travels in one byte, so it is clamped and not allowed to wrap: 300 becomes 255 and
    // -5 becomes 0.
    record[RenderTextureSaveRecord::kQuality] = static_cast<std::uint8_t>(std::clamp(quality, 0, 255));
    record[RenderTextureSaveRecord::kIsRGBA] = isRGBA ? 1 : 0;
    record[RenderTextureSaveRecord::kReversePremultiply] = reversePremultipliedAlpha ? 1 : 0;
    record[RenderTextureSaveRecord::kFormat] = static_cast<std::uint8_t>(accepted ? format : 0);
    return accepted;
}

// ---- visit and the forwarding setters ----

void RenderTexture::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // While this node's own texture is the target, visiting the sprite would sample the texture
    // being drawn into, so the node skips itself.
    if (!visible_ || (isRenderTargetActive() && s_renderingTexture == this)) return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    if (sprite_) sprite_->visit(modelViewTransform_, flags);
    if (autoDraw_ && isVisitableByVisitingCamera()) draw(modelViewTransform_, flags);
    director->popMatrix(MatrixStack::ModelView);
}

// Bakes the children into the texture, starting each time from a clear with the stored values.
// begin has made clearFlags_ nonzero by then, so the clear record is never without a flag.
void RenderTexture::draw(const Mat4& transform, std::uint32_t flags) {
    if (!autoDraw_ || refuseSecondBegin()) return;
    begin();
    writeClearRecord();
    sortAllChildren();
    const std::size_t count = children_.size();
    // A visit may change the child list. Children added meanwhile wait for the next draw, and the
    // second bound stops the index running past a list that has shrunk. The sprite is skipped
    // because it shows this very texture.
    for (std::size_t i = 0; i < count && i < children_.size(); ++i)
        if (children_[i] != sprite_) children_[i]->visit(transform, flags);
    end();
}

// The sprite is what puts the texture on screen, so this and the setters below pass their value on
// to it; set on the node alone, it would not reach what is shown.
void RenderTexture::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    if (sprite_) sprite_->setGlobalZOrder(z);
}

void RenderTexture::setSecondDrawOrder(int order) {
    Node::setSecondDrawOrder(order);
    if (sprite_) sprite_->setSecondDrawOrder(order);
}

void RenderTexture::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (sprite_) sprite_->setCameraMask(mask, true);
}

void RenderTexture::connectToCanvas(Node* canvas, bool recursive) {
    Node::connectToCanvas(canvas, recursive);
    if (sprite_) sprite_->connectToCanvas(canvas, true);
}

}  // namespace engine
