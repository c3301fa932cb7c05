// The director's scene stack, projection, coordinate conversion, matrix stacks, animation
// interval and the records it writes for cameras and the render queue.
#include <cmath>
#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorApplication.h"
#include "engine/base/DirectorView.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

namespace engine {

using dmath::Mat4;

// With now the switch happens inside this call; otherwise the scene stays in nextScene_ until
// setNextScene runs.
void Director::runWithScene(DirectorScene* scene, bool now) {
    if (!scene) return;
    pushScene(scene);
    startAnimation();
    if (now) setNextScene();
}

// Replaces the top of the stack, leaving the scenes below alone. The old running scene keeps its
// own reference and lives until setNextScene exits and releases it. With nothing running this is
// the same as runWithScene.
void Director::replaceScene(DirectorScene* scene) {
    if (!scene) return;
    if (!runningScene_) {
        runWithScene(scene, false);
        return;
    }
    if (scene == nextScene_) return;
    // An earlier replacement that never became the running scene is dropped here; the stack's
    // reference to it is released further down.
    if (nextScene_) {
        if (nextScene_->isRunning()) nextScene_->onExit();
        nextScene_->cleanup();
        nextScene_ = nullptr;
    }
    sendCleanupToScene_ = true;
    // Retained before the old top is released: the scene may already be that top, and releasing
    // first could destroy it.
    scene->retain();
    if (sceneStack_.empty()) {
        sceneStack_.push_back(scene);
    } else {
        sceneStack_.back()->release();
        sceneStack_.back() = scene;
    }
    nextScene_ = scene;
}

void Director::pushScene(DirectorScene* scene) {
    if (!scene) return;
    // The scene below stays on the stack and will come back, so it is exited without cleanup.
    sendCleanupToScene_ = false;
    scene->retain();
    sceneStack_.push_back(scene);
    nextScene_ = scene;
}

void Director::popScene() {
    if (sceneStack_.empty()) return;
    DirectorScene* top = sceneStack_.back();
    sceneStack_.pop_back();
    // A scene pushed but not yet switched to may be the one popped; nextScene_ holds no reference
    // and would dangle after the release.
    if (nextScene_ == top) nextScene_ = nullptr;
    top->release();
    if (sceneStack_.empty()) {
        end();
        return;
    }
    // With A and B on the stack, popping B makes A the next scene, and B is cleaned up at the
    // switch because it will not return.
    sendCleanupToScene_ = true;
    nextScene_ = sceneStack_.back();
}

// Performs the switch prepared by the other methods. When the next scene is a transition, the
// running one is not exited here; when the running one is a transition, the next is not entered
// here. Called with no next scene, it exits and releases the running one and leaves none.
void Director::setNextScene() {
    const bool runningIsTransition = runningScene_ && runningScene_->isTransition();
    const bool nextIsTransition = nextScene_ && nextScene_->isTransition();
    if (!nextIsTransition && runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        if (sendCleanupToScene_) runningScene_->cleanup();
    }
    // The running scene is held by a reference separate from the stack's, so it survives being
    // popped or replaced until this point.
    if (runningScene_) runningScene_->release();
    runningScene_ = nextScene_;
    if (runningScene_) runningScene_->retain();
    nextScene_ = nullptr;
    if (!runningIsTransition && runningScene_) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void Director::setNotificationNode(DirectorNode* node) {
    // Retaining the new node first keeps it alive when the same node is set again; it is then
    // exited, cleaned up and entered once more.
    if (node) node->retain();
    if (notificationNode_) {
        notificationNode_->onExit();
        notificationNode_->cleanup();
        notificationNode_->release();
    }
    notificationNode_ = node;
    if (notificationNode_) notificationNode_->onEnter();
}

void Director::setProjection(int kind) {
    // A zero size would make the matrices below divide by zero, so the old projection is kept.
    if (winSize_.width == 0 || winSize_.height == 0) {
        logErrorDebug("engine: warning, Director::setProjection() failed because size is 0");
        return;
    }
    const float width = winSize_.width, height = winSize_.height;
    if (view_) view_->setViewPortInPoints(0, 0, width, height);
    if (kind == kProjection2D) {
        loadMatrix(MatrixStack::Projection, Mat4::orthographic(0, width, 0, height, -1024, 1024));
        loadIdentityMatrix(MatrixStack::ModelView);
    } else if (kind == kProjection3D) {
        // The camera stands over the middle of the screen and looks straight at the z = 0 plane.
        // The far plane lies height / 2 behind that plane.
        const float zEye = getZEye();
        const Mat4 projection = Mat4::perspective(60, width / height, 10, zEye + height / 2);
        const Mat4 eye = Mat4::lookAt(width / 2, height / 2, zEye, width / 2, height / 2, 0, 0, 1, 0);
        loadMatrix(MatrixStack::Projection, projection * eye);
        loadIdentityMatrix(MatrixStack::ModelView);
    }
    projection_ = kind;
    dispatchEvent("director_projection_changed");
    // Listeners get the event twice for each call, once at once and once from the game-thread
    // queue, so they must tolerate the repeat.
    scheduler_->performFunctionInGameThread([this] { dispatchEvent("director_projection_changed"); });
}

void Director::setViewport() {
    if (view_) view_->setViewPortInPoints(0, 0, winSize_.width, winSize_.height);
}

void Director::setGLDefaultValues() {
    setProjection(projection_);
    setDepthTest(false, true);
    writeHeaderRecord(core_command::kResetRenderState, kCommandFlagPrepass, 0);
}

dmath::Size Director::getWinSizeInPixels() const {
    return {winSize_.width * contentScaleFactor_, winSize_.height * contentScaleFactor_};
}

dmath::Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : dmath::Size{}; }
dmath::Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : dmath::Vec2{}; }

void Director::setContentScaleFactor(float factor) {
    if (factor == contentScaleFactor_) return;
    contentScaleFactor_ = factor;
    // The labels are remade in the next showStats, not here.
    statsLabelsNeedRebuild_ = true;
}

dmath::Vec2 Director::convertToGL(dmath::Vec2 uiPoint) const {
    const Mat4 mvp = getMatrix(MatrixStack::Projection) * getMatrix(MatrixStack::ModelView);
    // This is the depth of the origin after projection: elements 14 and 15 are the z and w that
    // (0, 0, 0, 1) maps to. The point is projected back at that depth.
    const float zClip = mvp.m[14] / mvp.m[15];
    const dmath::Size size = view_ ? view_->getDesignResolutionSize() : winSize_;
    // UI y runs down and GL y runs up. For a 960 x 640 design size, (480, 160) becomes clip (0,
    // 0.5), which the 2D projection with an identity model view maps back to (480, 480).
    const dmath::Vec4 clip{2 * uiPoint.x / size.width - 1, 1 - 2 * uiPoint.y / size.height, zClip, 1};
    const dmath::Vec4 world = mvp.inverse() * clip;
    return {world.x / world.w, world.y / world.w};
}

dmath::Vec2 Director::convertToUI(dmath::Vec2 glPoint) const {
    const Mat4 mvp = getMatrix(MatrixStack::Projection) * getMatrix(MatrixStack::ModelView);
    dmath::Vec4 clip = mvp * dmath::Vec4{glPoint.x, glPoint.y, 0, 1};
    clip.x /= clip.w;
    clip.y /= clip.w;
    const dmath::Size size = view_ ? view_->getDesignResolutionSize() : winSize_;
    // The reverse of convertToGL: clip (0, 0.5) at 960 x 640 gives (480, 160).
    return {(clip.x * 0.5f + 0.5f) * size.width, (0.5f - clip.y * 0.5f) * size.height};
}

void Director::initMatrixStacks() {
    for (auto& matrices : matrixStacks_) {
        matrices.clear();
        matrices.reserve(6);
        matrices.push_back(Mat4::identity());
    }
}

std::vector<Mat4>& Director::stack(MatrixStack kind) { return matrixStacks_[static_cast<int>(kind)]; }
const std::vector<Mat4>& Director::stack(MatrixStack kind) const { return matrixStacks_[static_cast<int>(kind)]; }

void Director::pushMatrix(MatrixStack kind) {
    std::vector<Mat4>& matrices = stack(kind);
    matrices.push_back(matrices.empty() ? Mat4::identity() : matrices.back());
}

void Director::pushMatrix(MatrixStack kind, const Mat4& matrix) { stack(kind).push_back(matrix); }

// The last matrix can be popped too. On an empty stack getMatrix answers identity, pushMatrix
// starts from identity, loadMatrix adds an entry and multiplyMatrix does nothing.
void Director::popMatrix(MatrixStack kind) {
    std::vector<Mat4>& matrices = stack(kind);
    if (!matrices.empty()) matrices.pop_back();
}

void Director::loadIdentityMatrix(MatrixStack kind) { loadMatrix(kind, Mat4::identity()); }

void Director::loadMatrix(MatrixStack kind, const Mat4& matrix) {
    std::vector<Mat4>& matrices = stack(kind);
    if (matrices.empty())
        matrices.push_back(matrix);
    else
        matrices.back() = matrix;
}

void Director::multiplyMatrix(MatrixStack kind, const Mat4& matrix) {
    std::vector<Mat4>& matrices = stack(kind);
    if (!matrices.empty()) matrices.back() = matrices.back() * matrix;
}

// The reference points into the stack, so a later push or pop may invalidate it; copy the matrix
// if it must outlast such a call.
const Mat4& Director::getMatrix(MatrixStack kind) const {
    static const Mat4 identity;
    const std::vector<Mat4>& matrices = stack(kind);
    return matrices.empty() ? identity : matrices.back();
}

std::size_t Director::getMatrixStackDepth(MatrixStack kind) const { return stack(kind).size(); }

// Writes two records. The first has 76 bytes: 4 of header, 64 of projection matrix, 4 of frame
// time, the shadow byte and 3 zero bytes. The second has 144: a header and 140 bytes of camera
// state, or zeros when none is given.
void Director::postCameraBegin(const std::uint8_t* cameraState144) {
    std::uint8_t* begin = beginCommandRecord(*gameBuffer_, 76, 1, 0);
    if (begin) {
        std::memcpy(begin + 4, getMatrix(MatrixStack::Projection).m.data(), 64);
        writeCommandField(begin, 68, deltaTime_);
        begin[72] = shadowPass_ ? 1 : 0;
        begin[73] = begin[74] = begin[75] = 0;
    }
    std::uint8_t* camera = beginCommandRecord(*gameBuffer_, 144, 5, 0);
    if (!camera) return;
    if (cameraState144)
        std::memcpy(camera + 4, cameraState144 + 4, 140);
    else
        std::memset(camera + 4, 0, 140);
}

void Director::postCameraEnd() {
    std::uint8_t* record = beginCommandRecord(*gameBuffer_, 68, 2, 0);
    if (record) std::memcpy(record + 4, getMatrix(MatrixStack::Projection).m.data(), 64);
}

void Director::setDepthTest(bool on, bool prepass) {
    writeHeaderRecord(core_command::kSetDepthTest, prepass ? kCommandFlagPrepass : 0, on ? 1 : 0);
}

void Director::postRenderQueueFlush(bool first, bool second) { writeRenderRecord(first, second); }

void Director::resetFrameClock() {
    lastUpdate_ = clock_();
    invalid_ = false;
    if (application_) application_->setAnimationInterval(animationInterval_);
    // The next frame counts as zero time, so the gap before the reset does not reach the scene as
    // one large step.
    nextDeltaTimeZero_ = true;
}

void Director::setAnimationInterval(float seconds) {
    animationInterval_ = seconds;
    if (!invalid_) resetFrameClock();
}

void Director::startAnimation() { resetFrameClock(); }

void Director::pause() {
    if (paused_) return;
    // Saved only on the first pause, since the early return above would otherwise let 0.25
    // overwrite the real interval. With notRender_ set, the previously saved value is kept.
    if (!notRender_) oldAnimationInterval_ = animationInterval_;
    // A quarter of a second per frame, so four frames a second while paused.
    animationInterval_ = 0.25f;
    if (!invalid_) resetFrameClock();
    paused_ = true;
}

void Director::resume() {
    if (!paused_) return;
    animationInterval_ = oldAnimationInterval_;
    if (!invalid_) resetFrameClock();
    paused_ = false;
    deltaTime_ = 0;
    nextDeltaTimeZero_ = true;
}

}  // namespace engine
