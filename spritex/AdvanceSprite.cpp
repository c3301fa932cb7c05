/*
 * Plays named frame animations on a sprite, timed by seconds or by counted updates, with loops,
 * ping-pong and script callbacks. setCurAnimation picks the animation, startAnimation sets the
 * range and schedules updates, and update turns time into calls of advanceFrame, which moves cur_,
 * shows frames and ends play through countLoop and finish. With asynchronous loading a name and a
 * start may come before the animation itself; they are kept, and applyPendingAnimation completes
 * them. Callbacks can stop play or release the sprite, so the entry points that run them hold a
 * reference to it.
 */
#include "spritex/AdvanceSprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "animset/AdvanceSpriteCache.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "files/FileMistake.h"
#include "palimage/ImagesRes.h"
#include "script/Callable.h"
#include "script/StackTrace.h"

namespace engine {

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

// Seconds per frame; a rate of 0 never advances.
float intervalOf(int fps) { return fps == 0 ? std::numeric_limits<float>::infinity() : 1.0f / static_cast<float>(fps); }

// Updates per frame of frame-based play, kept in range also for an endless interval.
int updatesOf(int baseFps, float interval) {
    // Computed in double and cut down to whole updates: 30 per second with an interval of 0.125
    // gives 3.75, so 3.
    const double count = static_cast<double>(baseFps) * static_cast<double>(interval);
    // Written as a negation so that a rate of 0 with an endless interval, whose product is not a
    // number, also ends up as 0.
    if (!(count >= 0)) return 0;
    return count >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

// A callable to hold, or null for none.
std::unique_ptr<Python::CallableObject> hold(PyObject* callable) {
    if (!callable || callable == Py_None) return nullptr;
    return std::make_unique<Python::CallableObject>(callable);
}

// Calls with the argument format, reading a bool result (false also when the call failed).
template <class... Values>
bool callForFlag(Python::CallableObject& callable, const char* format, Values... values) {
    unsigned char flag = 0;
    callable.call("B", &flag, format, values...);
    return flag != 0;
}

}  // namespace

AdvanceSprite* AdvanceSprite::create() { return createNode<AdvanceSprite>(); }

AdvanceSprite::AdvanceSprite() = default;

AdvanceSprite::~AdvanceSprite() {
    if (playing_) unscheduleUpdate();
    // After the interpreter has finished, its references are left as they are.
    if (!Py_IsInitialized()) {
        (void)endCallback_.release();
        (void)keyFrameCallback_.release();
    }
    for (AnimationBundle* bundle : bundles_) bundle->release();
}

// ---- choosing animations ----

void AdvanceSprite::store(const std::string& name, AdvanceSpriteAnimation* animation,
                          std::unique_ptr<AdvanceSpriteAnimation> owned) {
    Entry& entry = animations_[name];
    // The animation being replaced may be freed by the move below, so current_ must not go on
    // pointing at it. The name stays in curName_, which lets applyPendingAnimation pick the new
    // one.
    if (current_ == entry.animation) current_ = nullptr;
    entry.animation = animation;
    entry.owned = std::move(owned);
}

bool AdvanceSprite::setCurAnimation(const std::string& name) {
    // Kept even when the lookup fails, because applyPendingAnimation looks for this name again.
    curName_ = name;
    auto found = animations_.find(name);
    current_ = found == animations_.end() ? nullptr : found->second.animation;
    if (!current_) {
        if (isAsyncEnabled()) return true;  // the name waits for its configuration
        reportMissingAnimation(name);
        return false;
    }
    // An empty animation counts as chosen but changes no picture; the first frame is dereferenced
    // below, so there has to be one.
    if (current_->getFrameCount() == 0) return true;
    setFlippedX(current_->flipX);
    setFlippedY(current_->flipY);
    const AdvanceSpriteFrame& first = *current_->getFrame(0);
    setPalWithImageRes(static_cast<CImagesRes*>(first.getImageRes()));  // null drops the image palette
    applyFrame(first);
    return true;
}

void AdvanceSprite::reportMissingAnimation(const std::string& name) const {
    std::vector<std::string> names;
    for (const auto& [known, entry] : animations_) names.push_back(known);
    const std::string expected = names.empty() ? std::string("it has none") : joinedNames(names);
    logError("AdvanceSprite: setCurAnimation Animation(%s) hasnot exist! expected an animation of the sprite (%s), "
             "py stack:\n: %s",
             name.c_str(), expected.c_str(), currentScriptStack().c_str());
}

void AdvanceSprite::applyFrame(const AdvanceSpriteFrame& frame) {
    // setTextureRect adds this offset to the quad, so it has to be stored before the new sprite
    // frame is set.
    frameOffset_ = {frame.offsetX, frame.offsetY};
    frameVisible_ = frame.visible;
    // A hidden frame leaves the previous picture in place, and draw skips it while frameVisible_
    // is false.
    if (!frame.getSpriteFrame() || !frame.visible) return;
    setSpriteFrame(frame.getSpriteFrame());
    if (frame.getPaletteTexture()) setPalTexture(frame.getPaletteTexture());
}

// True means go on, also when there is no valid callback. A callback that fails counts as having
// answered false.
bool AdvanceSprite::callKeyFrame(const AdvanceSpriteFrame& frame) {
    if (!keyFrameCallback_ || !keyFrameCallback_->isValid()) return true;
    return callForFlag(*keyFrameCallback_, "(s)", frame.description.c_str());
}

// True tells the caller to stop: the frame is a key frame and its callback answered false. With
// keyOnly an ordinary frame is passed over without being shown, while a key frame is both shown
// and reported.
bool AdvanceSprite::showFrame(int index, bool keyOnly) {
    const AdvanceSpriteFrame* frame = current_ ? current_->getFrame(index) : nullptr;
    if (!frame) return false;
    if (!keyOnly || frame->keyFrame) applyFrame(*frame);
    return frame->keyFrame && !callKeyFrame(*frame);
}

// ---- playing ----

void AdvanceSprite::setFrameInterval(float interval) {
    interval_ = interval;
    // The count starts again, so the frame now showing gets the full new number of updates.
    if (frameBased_) updateCounter_ = 0, updatesPerFrame_ = updatesOf(baseFps_, interval_);
}

// A start of -1 means the first frame, an end that is negative or past the last frame means the
// last one, and an fps of -1 keeps the present interval. An end below the start makes the first
// step go backwards.
void AdvanceSprite::startAnimation(int start, int end, int loops, PyObject* endCallback, int fps, bool pingPong,
                                   bool removeAtEnd) {
    ScopedRetain keep(this);  // a callback may remove and release the sprite
    if (playing_) {
        playing_ = false;
        unscheduleUpdate();
        elapsed_ = 0;
    }
    endCallback_ = hold(endCallback);
    playing_ = true;
    const int count = getCurAnimFrameAmount();
    // While the configuration is still loading the count is 0 and would cut any end to -1, so the
    // requested end is kept for applyPendingAnimation to check.
    if (current_ || !isAsyncEnabled()) {
        if (end >= count || end < 0) end = count - 1;
    }
    loopLimit_ = loops;
    if (start == -1) start = 0;
    start_ = start, end_ = end;
    float interval = fps != -1 ? intervalOf(fps) : interval_;
    // An interval this small is replaced by the animation's own rate, or by 8 frames per second
    // without an animation. An fps of 0 gives an endless interval and passes this test, so the
    // start frame just stays.
    if (interval <= 0.0001f) interval = current_ ? intervalOf(current_->framesPerSecond) : 0.125f;
    setFrameInterval(interval);
    pingPong_ = pingPong, forward_ = true, cur_ = start_, loopsPlayed_ = 0, step_ = 0, removeAtEnd_ = removeAtEnd;
    if (!current_) return;  // finished when the configuration arrives
    // With equal start and end the step stays 0, and each further interval counts as a loop.
    if (start_ != end_) step_ = sign(end_ - start_);
    scheduleUpdateWithPriority(0);
    // Comes last because a key frame's callback may start or stop play, and the state set above
    // must be complete by then. Its answer is not used here.
    if (cur_ >= 0 && cur_ < count) showFrame(cur_, false);
}

void AdvanceSprite::play(const std::string& name, int loops, PyObject* endCallback, bool removeAtEnd) {
    setCurAnimation(name);
    // While loading, -1 leaves the interval as it is; without loading, a missing animation gets 8
    // frames per second.
    const int fps = current_ ? current_->framesPerSecond : isAsyncEnabled() ? -1 : 8;
    startAnimation(-1, -1, loops, endCallback, fps, false, removeAtEnd);
}

void AdvanceSprite::stopAnimation() {
    playing_ = false;
    unscheduleUpdate();
}

void AdvanceSprite::setKeyFrameCallback(PyObject* callback) { keyFrameCallback_ = hold(callback); }

void AdvanceSprite::update(float dt) {
    ScopedRetain keep(this);  // a callback may remove and release the sprite
    // The scale acts on time-based play only, as the frame-based branch counts updates and ignores
    // dt.
    if (timeScale_ != 1.0f && timeScale_ > 0) dt *= timeScale_;
    if (frameBased_) {
        // A value of 0 or 1 in updatesPerFrame_ both step on each update.
        if (++updateCounter_ >= updatesPerFrame_) {
            updateCounter_ = 0;
            (void)advanceFrame(false);
        }
        return;
    }
    elapsed_ += dt;
    // With an interval of 0.1 and 0.35 elapsed it steps three times: the first two for key frames
    // only, the third shows its frame, and 0.05 carries over. playing_ is tested again each time
    // because a callback may have stopped the animation.
    while (playing_ && elapsed_ >= interval_) {
        elapsed_ -= interval_;
        // Intermediate steps of a long update only fire key frames.
        const bool keyOnly = elapsed_ >= interval_;
        if (advanceFrame(keyOnly)) return;
    }
}

// Takes one step and returns true when update should do no more this time: a key frame's callback
// answered false, play turned at its end, or play finished. In the first case the checks for the
// end of the range are left out for this step.
bool AdvanceSprite::advanceFrame(bool keyOnly) {
    cur_ += step_;
    if (current_ && cur_ >= 0 && cur_ < current_->getFrameCount() && showFrame(cur_, keyOnly)) return true;
    if (cur_ >= end_) {
        // Play may turn or end here: a step that passed the end frame shows it all the same.
        if (keyOnly || cur_ > end_) cur_ = end_, showWhole();
        if (pingPong_) {
            // Turns: the end frame shows once more while the step passes through 0.
            forward_ = false;
            updateStep();
            return true;
        }
        // finish has run by now and may have removed the sprite or started something new, so play
        // state is not touched again.
        if (countLoop()) return true;
        // In a range of 0 to 3 this sets -1, and the next step of 1 shows frame 0 after frame 3
        // has had its full interval.
        if (start_ != end_) cur_ = start_ - 1;  // the next step lands on the start
    } else if ((!forward_ || step_ == 0) && cur_ <= start_) {
        if (keyOnly || cur_ < start_) cur_ = start_, showWhole();
        if (countLoop()) return true;
        forward_ = true;
        updateStep();
    }
    return false;
}

// Shows the frame without its key-frame callback, for positions that were corrected after a step
// and not stepped onto.
void AdvanceSprite::showWhole() {
    if (const AdvanceSpriteFrame* frame = current_ ? current_->getFrame(cur_) : nullptr) applyFrame(*frame);
}

// Changes the step by one at a time, so a turn needs two calls. At frame 3 of a range 0 to 3,
// going backwards takes the step from 1 to 0 on the first call and to -1 on the second, after
// which frame 2 follows.
void AdvanceSprite::updateStep() {
    if (forward_) {
        if (cur_ != end_) step_ += sign(end_ - cur_);
    } else if (start_ - cur_ != 1) {
        step_ += sign(start_ - cur_ - 1);
    }
}

// A negative limit never ends play. Limits of 0 and 1 both end it after the first pass.
bool AdvanceSprite::countLoop() {
    ++loopsPlayed_;
    if (loopLimit_ < 0 || loopsPlayed_ < loopLimit_) return false;
    finish();
    return true;
}

// Play is marked as over before the end callback runs, so the callback can start another animation
// without having it stopped here. A callback that answers false, or fails, keeps the sprite from
// being removed.
void AdvanceSprite::finish() {
    playing_ = false;
    unscheduleUpdate();
    // Read before the callback, which may move the sprite elsewhere; it is then no longer among
    // this parent's children and is left alone.
    Node* parent = parent_;
    if (endCallback_ && endCallback_->isValid() && !callForFlag(*endCallback_, "()")) return;
    if (!removeAtEnd_ || !parent) return;
    const auto& children = parent->getChildren();
    if (std::find(children.begin(), children.end(), this) != children.end()) removeFromParentAndCleanup(true);
}

// Completes what setCurAnimation and startAnimation had to leave open while loading. Does nothing
// without a waiting name or once an animation is set.
void AdvanceSprite::applyPendingAnimation() {
    if (curName_.empty() || current_) return;
    if (!setCurAnimation(curName_) || !current_) return;
    const int count = current_->getFrameCount();
    // The same limit startAnimation applies, possible only now that the frame count is known.
    if (end_ >= count || end_ < 0) end_ = count - 1;
    setFrameInterval(interval_ <= 0.0001f ? intervalOf(current_->framesPerSecond) : interval_);
    if (cur_ != 0) {
        // An index set while loading was stored unchecked, so it is brought into range here. The
        // inner max keeps the upper bound from falling below start_, which std::clamp requires.
        cur_ = std::clamp(cur_, start_, std::max(start_, end_ < 0 ? count - 1 : end_));
        if (!playing_) {
            showFrame(cur_, false);
            return;
        }
    } else if (!playing_) {
        return;
    }
    // startAnimation returned before choosing a step, so the step is still 0 and gets its
    // direction here.
    updateStep();
    scheduleUpdateWithPriority(0);
    if (cur_ >= 0 && cur_ < count) showFrame(cur_, false);
}

// ---- queries and settings ----

int AdvanceSprite::getCurAnimFrameAmount() const { return current_ ? current_->getFrameCount() : 0; }

int AdvanceSprite::getCurFrameIndex() const {
    // After a pass that started at frame 0, cur_ is -1 until the next step, while the last frame
    // is still on screen; that one is reported.
    if (cur_ != -1) return cur_;
    return std::max(getCurAnimFrameAmount() - 1, 0);
}

// Limits the index to the range being played and shows that frame, firing its callback if it is a
// key frame. Without an animation the index is stored as given for applyPendingAnimation.
void AdvanceSprite::setFrameIndex(int index) {
    ScopedRetain keep(this);  // a callback may remove and release the sprite
    if (current_) {
        if (index < start_) index = start_;
        else if (index > end_) index = end_ < 0 ? current_->getFrameCount() - 1 : end_;
        cur_ = index;
        if (const AdvanceSpriteFrame* frame = current_->getFrame(index)) {
            applyFrame(*frame);
            if (frame->keyFrame) callKeyFrame(*frame);
        }
    } else {
        cur_ = index;
    }
    // Timing starts over, so the chosen frame stays for a full interval.
    if (frameBased_) updateCounter_ = 0;
    else elapsed_ = 0;
}

void AdvanceSprite::setTimeScale(float scale) {
    // Scales of 0 or less are ignored, so play cannot be paused this way.
    if (scale > 0 && std::fabs(scale - timeScale_) > 0.00001f) timeScale_ = scale;
}

// An empty name asks for the current animation; -1 means there is none or the name is unknown.
int AdvanceSprite::getFramesPerSecondByName(const std::string& name) const {
    if (name.empty()) return current_ ? current_->framesPerSecond : -1;
    auto found = animations_.find(name);
    return found == animations_.end() ? -1 : found->second.animation->framesPerSecond;
}

void AdvanceSprite::getFramesPerSecondDict(std::map<std::string, int>& out) const {
    // Without animations the caller's map keeps what it held; otherwise its contents are replaced.
    if (animations_.empty()) return;
    out.clear();
    for (const auto& [name, entry] : animations_) out[name] = entry.animation->framesPerSecond;
}

void AdvanceSprite::setAnimBaseFPS(int fps) {
    baseFps_ = fps;
    updatesPerFrame_ = updatesOf(fps, interval_);
}

// Changes as many frames as both sides have: 3 offsets for 5 frames change the first 3, and the
// mismatch is logged with the script stack. The picture shifts when a frame is next applied.
void AdvanceSprite::setFrameOffsetsToAnimation(const std::string& name, const std::vector<Vec2>& offsets) {
    auto found = animations_.find(name);
    if (found == animations_.end()) {
        log("Not contain anim yet! You should InitWithAnimConfig first!");
    } else {
        Entry& entry = found->second;
        const int count = entry.animation->getFrameCount();
        const bool matches = count == static_cast<int>(offsets.size());
        if (!matches)
            log("CurAnim:%s frames count:%d is not equal to the input number:%d", name.c_str(), count,
                static_cast<int>(offsets.size()));
        if (!entry.owned) {
            // A bundle's animation is shared with other sprites: change a copy of it.
            auto copy = std::make_unique<AdvanceSpriteAnimation>();
            entry.animation->copyInfoToAdvanceSpriteAnimation(*copy);
            // Play has to follow the copy, or the current animation would keep its old offsets.
            // The pointer is taken before the move empties copy.
            if (current_ == entry.animation) current_ = copy.get();
            entry.animation = copy.get();
            entry.owned = std::move(copy);
        }
        const int n = std::min(entry.animation->getFrameCount(), static_cast<int>(offsets.size()));
        for (int i = 0; i < n; ++i) {
            AdvanceSpriteFrame* frame = entry.animation->getFrame(i);
            frame->offsetX = offsets[static_cast<std::size_t>(i)].x;
            frame->offsetY = offsets[static_cast<std::size_t>(i)].y;
        }
        if (matches) return;
    }
    log("setFrameOffsetsToCurAnimation err: namiName:%s, \nStack:\n %s", name.c_str(),
        Python::GetCurStackTrace().c_str());
}

// Reports the held callbacks to Python's cycle collector; a nonzero result from a visit ends the
// walk and is passed on.
int AdvanceSprite::traverseCallables(visitproc visit, void* arg) const {
    for (const auto* callable : {endCallback_.get(), keyFrameCallback_.get()})
        if (callable)
            if (int failed = callable->traverse(visit, arg)) return failed;
    return 0;
}

// Gives up the references that traverseCallables reports, which lets a cycle through a callback be
// broken.
void AdvanceSprite::dropCallables() {
    endCallback_.reset();
    keyFrameCallback_.reset();
}

// ---- drawing ----

void AdvanceSprite::draw(const Mat4& transform, std::uint32_t flags) {
    if (frameVisible_) ShaderSprite::draw(transform, flags);
}

void AdvanceSprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize, bool lowRes) {
    Sprite::setTextureRect(rect, rotated, untrimmedSize, lowRes);
    // Added after the base class has set the rect, so the quad has to be rebuilt for the shift to
    // show.
    offsetPosition_.x += frameOffset_.x;
    offsetPosition_.y += frameOffset_.y;
    rebuildQuadPositions();
}

Rect AdvanceSprite::getBoundingBox() const {
    return transformedRectBounds(getNodeToParentTransform(), Rect(frameOffset_.x, frameOffset_.y, contentSize_.width, contentSize_.height));
}

Rect AdvanceSprite::getBoundingBoxInWorldSpace() const {
    const float* m = modelViewTransform_.m;
    // Without rotation or skew, scaling and shifting the corner is enough, and the general
    // transform is not needed.
    if (m[1] == 0 && m[2] == 0 && m[4] == 0 && m[6] == 0 && m[8] == 0 && m[9] == 0) {
        Rect r(m[0] * frameOffset_.x + m[12], m[5] * frameOffset_.y + m[13], contentSize_.width * m[0],
               contentSize_.height * m[5]);
        // A mirrored axis gives a negative size. A width of 10 scaled by -2 from x 100 is -20,
        // which becomes x 80 with width 20.
        if (r.size.width < 0) r.origin.x += r.size.width, r.size.width = -r.size.width;
        if (r.size.height < 0) r.origin.y += r.size.height, r.size.height = -r.size.height;
        return r;
    }
    return transformedRectBounds(modelViewTransform_, Rect(frameOffset_.x, frameOffset_.y, contentSize_.width, contentSize_.height));
}

}  // namespace engine
