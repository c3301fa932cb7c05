/*
 * Maps between frame pixels and design points and follows touches from press to release. The
 * resolution policy yields a scale and a viewport rectangle, and touch, viewport and scissor
 * conversions all rest on these two. Touch handlers convert each point, ask the filters, update a
 * table of live Touch objects and pass the batch to the process-wide dispatcher. GL calls are
 * posted to the render thread, and methods that need them done at once flush it.
 */
#include "engine/window/GLView.h"

#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Renderer.h"
#include "engine/window/DefaultViewport.h"

namespace engine {

namespace {
GLContextAttrs g_contextAttrs;
GLView::TouchDispatcher g_touchDispatcher;
// In design points: touches with a coordinate above this are not dispatched.
constexpr float kOutOfRange = 100000.0f;
// Phases told to the filters, separate from the codes given to the dispatcher; a cancelled touch
// reaches the filters as an end.
constexpr int kPhaseBegin = 0, kPhaseMove = 1, kPhaseEnd = 2;

// Claims the lowest clear bit: mask 1011 in binary gives index 2 and becomes 1111. Returns -1 when
// all slots are taken. The caller must clear the bit again if it drops the touch.
int takeFreeIndex(TouchTable& table) {
    for (int index = 0; index < TouchTable::kSlots; ++index)
        if (!(table.mask & (1u << index))) {
            table.mask |= 1u << index;
            return index;
        }
    return -1;
}
}  // namespace

void GLView::setTouchDispatcher(TouchDispatcher dispatcher) { g_touchDispatcher = std::move(dispatcher); }
void GLView::setGLContextAttrs(const GLContextAttrs& attributes) { g_contextAttrs = attributes; }
GLContextAttrs GLView::getGLContextAttrs() { return g_contextAttrs; }

GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height) {
    screenSize_ = {width, height};
    // The scales and the viewport rectangle are not recomputed here; they keep their old values
    // until updateDesignResolutionSize runs.
    if (!notUpdateChangedFrameSize_) designResolutionSize_ = screenSize_;
}

// Under kNoBorder part of the design lies outside the frame. A design of 800x600 in a frame of
// 1600x900 has scale 2, so 800x450 is visible and the origin is (0, 75). Other policies report the
// whole design, from the origin 0.
dmath::Size GLView::getVisibleSize() const {
    if (resolutionPolicy_ == kNoBorder) return {screenSize_.width / scaleX_, screenSize_.height / scaleY_};
    return designResolutionSize_;
}

dmath::Vec2 GLView::getVisibleOrigin() const {
    if (resolutionPolicy_ == kNoBorder)
        return {(designResolutionSize_.width - screenSize_.width / scaleX_) * 0.5f,
                (designResolutionSize_.height - screenSize_.height / scaleY_) * 0.5f};
    return {};
}

dmath::Rect GLView::getVisibleRect() const {
    const dmath::Vec2 origin = getVisibleOrigin();
    const dmath::Size size = getVisibleSize();
    return {origin.x, origin.y, size.width, size.height};
}

void GLView::setDesignResolutionSize(float width, float height, int policy) {
    if (width == 0.0f || height == 0.0f) return;
    // The fixed-width and fixed-height policies overwrite one side of designResolutionSize_, while
    // requestedDesignSize_ keeps the size that was asked for.
    designResolutionSize_ = requestedDesignSize_ = {width, height};
    resolutionPolicy_ = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    // With an empty frame or design the scales would be zero or divide by zero, so the old layout
    // stays; the GL viewport is still posted below.
    if (screenSize_.width > 0 && screenSize_.height > 0 && designResolutionSize_.width > 0 &&
        designResolutionSize_.height > 0) {
        scaleX_ = screenSize_.width / designResolutionSize_.width;
        scaleY_ = screenSize_.height / designResolutionSize_.height;
        if (resolutionPolicy_ == kNoBorder) {
            // The larger scale fills the frame and crops the rest: 800x600 in 1600x900 takes 2
            // rather than 1.5, for a viewport of 1600x1200 starting at y -150.
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
        } else if (resolutionPolicy_ == kShowAll) {
            // The smaller scale shows everything and leaves bars: the same sizes take 1.5, for a
            // viewport of 1200x900 starting at x 200.
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
        } else if (resolutionPolicy_ == kFixedHeight) {
            scaleX_ = scaleY_;
            // Rounded up so that the design is not narrower than the frame: 1600 / 1.5 is 1066.67
            // and becomes 1067, making the viewport 1600.5 wide.
            designResolutionSize_.width = std::ceil(screenSize_.width / scaleX_);
        } else if (resolutionPolicy_ == kFixedWidth) {
            scaleY_ = scaleX_;
            designResolutionSize_.height = std::ceil(screenSize_.height / scaleY_);
        }
        const float viewportWidth = scaleX_ * designResolutionSize_.width;
        const float viewportHeight = scaleY_ * designResolutionSize_.height;
        viewPortRect_ = {(screenSize_.width - viewportWidth) * 0.5f, (screenSize_.height - viewportHeight) * 0.5f,
                         viewportWidth, viewportHeight};
        Director* director = Director::getInstance();
        director->setWinSize(getDesignResolutionSize());
        director->setDepthTest(false, true);
        director->setProjection(director->getProjection());
    }
    const int width = static_cast<int>(screenSize_.width);
    const int height = static_cast<int>(screenSize_.height);
    // The sizes are captured by value because the task runs on another thread. The GL viewport
    // covers the whole frame, not viewPortRect_, and the renderer reads it back only after it has
    // been set.
    ThreadTaskManager::getInstance()->postRenderTask([width, height] {
        glViewport(0, 0, width, height);
        Renderer::getInstance()->readBackViewportState();
    });
}

// Positions are scaled and shifted, sizes only scaled. With scale 1.5 and a viewport starting at x
// 200, x 100 becomes 350 and width 100 becomes 150. Fractions are cut off by the casts.
void GLView::setViewPortInPoints(float x, float y, float width, float height) {
    setDefaultViewport({static_cast<int>(x * scaleX_ + viewPortRect_.x), static_cast<int>(y * scaleY_ + viewPortRect_.y),
                        static_cast<int>(width * scaleX_), static_cast<int>(height * scaleY_)});
}

void GLView::postScissor(int x, int y, int width, int height) {
    // Only the render thread calls GL.
    ThreadTaskManager::getInstance()->postRenderTask(
        [x, y, width, height] { Renderer::getInstance()->setScissor(x, y, width, height); });
}

void GLView::setScissorInPoints(float x, float y, float width, float height) {
    postScissor(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
}

bool GLView::isScissorEnabled() const { return Renderer::getInstance()->isScissorTestEnabled(); }

std::array<float, 4> GLView::readScissorBox(const char* who) {
    logError("WARNING: %s() is blocking main thead!, should not use!,py stack:\n: %s", who, "");
    Director* director = Director::getInstance();
    // Recording is switched on only if it is not on already, so an outer recording is neither
    // ended nor given this message.
    const bool recording = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (recording) director->setRecordingIOTask(true);
    std::array<float, 4> box{};
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    // The task writes into a local variable, so the render thread must be flushed before this
    // method returns.
    manager->postRenderFlushTask([&box] { glGetFloatv(GL_SCISSOR_BOX, box.data()); });
    manager->flushRenderThread();
    if (recording) {
        director->setRecordingIOTask(false);
        director->appendIOTaskMsg(std::string(who) + ":should not use it!\n");
    }
    return box;
}

dmath::Rect GLView::getScissorRect() const {
    const std::array<float, 4> box = readScissorBox("GLView::getScissorRect");
    return {(box[0] - viewPortRect_.x) / scaleX_, (box[1] - viewPortRect_.y) / scaleY_, box[2] / scaleX_,
            box[3] / scaleY_};
}

void GLView::makeContextCurrentOnRenderThread(bool current) {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    // A GL context is current per thread, so the switch has to run on the render thread itself.
    manager->postRenderFlushTask([this, current] { makeContextCurrent(current); });
    manager->flushRenderThread();
}

void GLView::clearTouchFilters() {
    touchFilter_.reset();
    touchForceFilter_.reset();
}

// Undoes the viewport's shift and scale: with an offset of 200 and scale 1.5, frame x 500 becomes
// 200.
dmath::Vec2 GLView::toDesign(float x, float y) const {
    return {(x - viewPortRect_.x) / scaleX_, (y - viewPortRect_.y) / scaleY_};
}

// Both filters run, and the last one to answer decides: a plain false followed by a force filter's
// true keeps the touch. A filter without an answer leaves the result alone, and with no filter the
// touch is kept.
bool GLView::filterTouch(int phase, int index, float x, float y, float force, float maxForce) {
    bool keep = true;
    // Hold the filters: a filter may replace itself while it runs.
    std::shared_ptr<TouchFilter> plain = touchFilter_, withForce = touchForceFilter_;
    if (plain)
        if (std::optional<bool> answer = plain->call(phase, index, x, y)) keep = *answer;
    if (withForce)
        if (std::optional<bool> answer = withForce->callWithForce(phase, index, x, y, force, maxForce)) keep = *answer;
    return keep;
}

// Handlers may pass an empty batch, for instance when every touch was filtered out; nothing is
// dispatched then.
void GLView::dispatchTouches(int code, const std::vector<Touch*>& touches) {
    if (!touches.empty() && g_touchDispatcher) g_touchDispatcher(code, touches);
}

void GLView::handleTouchesBegin(int count, const int* ids, const std::uint8_t* modes, const float* xs,
                                const float* ys) {
    TouchTable& table = touchTable();
    std::vector<Touch*> began;
    for (int i = 0; i < count; ++i) {
        // An id that is already down is not begun a second time.
        if (table.indexOfId.count(ids[i])) continue;
        const int index = takeFreeIndex(table);
        // With no slot left the id never enters the table, so its later moves and ends are ignored
        // as unknown.
        if (index < 0) continue;
        const dmath::Vec2 point = toDesign(xs[i], ys[i]);
        if (point.x > kOutOfRange || point.y > kOutOfRange || !filterTouch(kPhaseBegin, index, point.x, point.y, 0, 0)) {
            // The index was claimed early because the filter is told it; a refused touch must give
            // it back, or the slot would stay taken.
            table.mask &= ~(1u << index);
            continue;
        }
        // The table slot owns this reference until the touch ends.
        Touch* touch = new Touch(0);
        table.slots[static_cast<std::size_t>(index)] = touch;
        touch->setTouchInfo(index, point.x, point.y);
        if (modes && modes[i] != 0) touch->setMode(modes[i]);
        table.indexOfId[ids[i]] = index;
        began.push_back(touch);
    }
    dispatchTouches(kTouchBegan, began);
}

void GLView::handleTouchesBegin(int count, const int* ids, const float* xs, const float* ys) {
    handleTouchesBegin(count, ids, nullptr, xs, ys);
}

void GLView::handleTouchesMove(int count, const int* ids, const float* xs, const float* ys, const float* forces,
                               const float* maxForces) {
    TouchTable& table = touchTable();
    std::vector<Touch*> moved;
    for (int i = 0; i < count; ++i) {
        const auto found = table.indexOfId.find(ids[i]);
        // Ids whose begin was refused are not in the table and end here.
        if (found == table.indexOfId.end()) continue;
        Touch* touch = table.slots[static_cast<std::size_t>(found->second)];
        if (!touch) return;
        const dmath::Vec2 point = toDesign(xs[i], ys[i]);
        if (point.x > kOutOfRange || point.y > kOutOfRange) continue;
        const float force = forces ? forces[i] : 0, maxForce = maxForces ? maxForces[i] : 0;
        // A refused move leaves the touch at its last accepted position as well as undispatched.
        if (filterTouch(kPhaseMove, found->second, point.x, point.y, force, maxForce)) {
            touch->setTouchInfo(found->second, point.x, point.y, force, maxForce);
            moved.push_back(touch);
        }
    }
    dispatchTouches(kTouchMoved, moved);
}

void GLView::handleTouchesMove(int count, const int* ids, const float* xs, const float* ys) {
    handleTouchesMove(count, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesOfEndOrCancel(int code, int count, const int* ids, const float* xs, const float* ys) {
    TouchTable& table = touchTable();
    std::vector<Touch*> ended;
    std::vector<Touch*> leftOut;
    // Run after the dispatch, so the touches are still alive while the dispatcher uses them.
    auto releaseAll = [&] {
        for (Touch* touch : ended) touch->release();
        for (Touch* touch : leftOut) touch->release();
    };
    for (int i = 0; i < count; ++i) {
        const auto found = table.indexOfId.find(ids[i]);
        if (found == table.indexOfId.end()) continue;
        const int index = found->second;
        Touch* touch = table.slots[static_cast<std::size_t>(index)];
        if (!touch) {
            releaseAll();
            return;
        }
        const dmath::Vec2 point = toDesign(xs[i], ys[i]);
        if (point.x < kOutOfRange && point.y < kOutOfRange) {
            // The answer is ignored: the dispatcher has already seen this touch begin, so it must
            // also see it end.
            filterTouch(kPhaseEnd, index, point.x, point.y, 0, 0);
            touch->setTouchInfo(index, point.x, point.y);
            ended.push_back(touch);
        } else {
            // Out of range: the touch leaves the table and is released, but is not dispatched.
            leftOut.push_back(touch);
        }
        // The slot, bit and id are freed before the dispatch, so a touch begun from inside it can
        // reuse them.
        table.slots[static_cast<std::size_t>(index)] = nullptr;
        if (index >= 0 && index < TouchTable::kSlots) table.mask &= ~(1u << index);
        table.indexOfId.erase(found);
    }
    dispatchTouches(code, ended);
    releaseAll();
}

void GLView::handleTouchesEnd(int count, const int* ids, const float* xs, const float* ys) {
    handleTouchesOfEndOrCancel(kTouchEnded, count, ids, xs, ys);
}

void GLView::handleTouchesCancel(int count, const int* ids, const float* xs, const float* ys) {
    handleTouchesOfEndOrCancel(kTouchCancelled, count, ids, xs, ys);
}

// Type 0 begins, 1 moves, 2 ends, and other values cancel. The id, at most 14, serves as both the
// table's id and the slot index.
void GLView::sendSimulateTouchEvent(std::uint8_t type, unsigned id, float x, float y) {
    if (id > 14) {
        logError("ERROR: SendSimulateTouchEvent: id only support maximun 14, clamp to 14 now!");
        id = 14;
    }
    const dmath::Vec2 ui = Director::getInstance()->convertToUI({x, y});
    // Converted forward to frame pixels because the move and end paths expect them and apply
    // toDesign again; ui.y 100 with scale 2 and offset -150 becomes 50, and then 100 again.
    const float frameX = scaleX_ * ui.x + viewPortRect_.x;
    const float frameY = scaleY_ * ui.y + viewPortRect_.y;
    const int index = static_cast<int>(id);
    TouchTable& table = touchTable();
    if (type == 0) {
        if (table.indexOfId.count(index)) return;
        const dmath::Vec2 point = toDesign(frameX, frameY);
        if (!filterTouch(kPhaseBegin, index, point.x, point.y, 0, 0)) return;
        Touch* touch = new Touch(0);
        table.slots[id] = touch;
        touch->setTouchInfo(index, point.x, point.y);
        touch->setMode(Touch::kSimulated);
        table.indexOfId[index] = index;
        dispatchTouches(kTouchBegan, {touch});
    } else if (type == 1) {
        handleTouchesMove(1, &index, &frameX, &frameY);
    } else {
        simulateEnd(type == 2 ? kTouchEnded : kTouchCancelled, index, frameX, frameY);
    }
}

void GLView::simulateEnd(int code, int id, float frameX, float frameY) {
    TouchTable& table = touchTable();
    const auto found = table.indexOfId.find(id);
    if (found == table.indexOfId.end()) return;
    Touch* touch = table.slots[static_cast<std::size_t>(found->second)];
    if (!touch) return;
    const dmath::Vec2 point = toDesign(frameX, frameY);
    // As for real touches, a filter sees the end but cannot hold it back.
    filterTouch(kPhaseEnd, id, point.x, point.y, 0, 0);
    touch->setTouchInfo(id, point.x, point.y);
    table.slots[static_cast<std::size_t>(found->second)] = nullptr;
    table.indexOfId.erase(found);
    dispatchTouches(code, {touch});
    // Released only after the dispatch, since the table no longer holds the touch.
    touch->release();
}

}  // namespace engine
