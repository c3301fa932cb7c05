/*
 * Keeps a camera's view, projection and frustum in step with its node transform, and writes its
 * viewport and state into records for the render thread. getViewMatrix notices a moved camera by
 * comparing world transforms and raises the dirty flags, from which the view-projection and the
 * frustum are rebuilt when asked for. apply and restore bracket a pass, switching the frame buffer
 * first and the viewport second. The link to a scene is made by setScene and cut on exit, cleanup,
 * destroy and destruction.
 */
#include "engine/2d/Camera.h"

#include <algorithm>
#include <cstring>

#include "engine/2d/CameraRecords.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/window/DefaultViewport.h"

namespace engine {

// A depth of 3.456 gives 345. Points behind the camera have a negative depth and take the 2, which
// keeps negative values out of the unsigned cast.
std::uint32_t cameraDepthValue(float depth) { return depth > 0.002f ? static_cast<std::uint32_t>(depth * 100) : 2; }

Camera* Camera::create() {
    return makeNode<Camera>([](Camera* c) { return c->initDefault(); });
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    return makeNode<Camera>([&](Camera* c) { return c->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane); });
}

Camera* Camera::createOrthographic(float left, float right, float bottom, float top, float nearPlane,
                                   float farPlane) {
    return makeNode<Camera>([&](Camera* c) { return c->initOrthographic(left, right, bottom, top, nearPlane, farPlane); });
}

Camera::Camera() {
    proxy_ = new CameraProxy();
    proxy_->camera = this;
    frustum_.setClipZ(true);
    setBackgroundBrush(CameraBackgroundBrush::createDepthBrush(1.0f));
}

Camera::~Camera() {
    leaveScene();
    // The visiting pointer is static and holds no reference, so it must not outlive the camera it
    // names.
    if (visiting_ == this) visiting_ = nullptr;
    releaseTwin(proxy_, &CameraProxy::camera);
    if (frameBuffer_) frameBuffer_->release();
    if (brush_) brush_->release();
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* brush) {
    if (brush) brush->retain();
    if (brush_) brush_->release();
    brush_ = brush;
}

void Camera::setFrameBufferObject(FrameBuffer* frameBuffer) {
    if (frameBuffer) frameBuffer->retain();
    if (frameBuffer_) frameBuffer_->release();
    frameBuffer_ = frameBuffer;
    if (scene_) scene_->setCameraOrderDirty();
}

void Camera::markProjectionChanged() { viewProjectionDirty_ = frustumDirty_ = projectionChanged_ = true; }

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    fieldOfView_ = fieldOfView;
    aspectRatio_ = aspectRatio;
    type_ = kPerspective;
    // The clamp comes before the matrix is built, so nearPlane_ and projection_ agree.
    if (nearPlane < 1.0f) {
        logError("You should not set Camera near plane:%f less then 1.0f, Engine clamp to 1.0f", nearPlane);
        nearPlane = 1.0f;
    }
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    projection_ = Mat4::perspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    markProjectionChanged();
    return true;
}

bool Camera::initOrthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    type_ = kOrthographic;
    zoom_ = {right - left, top - bottom};
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    projection_ = Mat4::orthographic(left, right, bottom, top, nearPlane, farPlane);
    markProjectionChanged();
    return true;
}

// The 2D set-up maps the window size one to one with the origin at the lower left; the 3D one
// stands at zEye over the window's centre and faces the z = 0 plane. With another projection mode
// nothing is set up, yet the result is still true.
bool Camera::initDefault() {
    Director* director = Director::getInstance();
    const dmath::Size size = director->getWinSize();
    if (director->getProjection() == Director::kProjection2D) {
        initOrthographic(0, size.width, 0, size.height, -1024, 1024);
        setPosition3D({0, 0, 0});
        setRotation3D({0, 0, 0});
    } else if (director->getProjection() == Director::kProjection3D) {
        const float zEye = director->getZEye();
        initPerspective(60, size.width / size.height, 10, zEye + size.height / 2);
        // lookAt reads the position, so it has to be set first.
        setPosition3D({size.width / 2, size.height / 2, zEye});
        lookAt({size.width / 2, size.height / 2, 0}, {0, 1, 0});
    }
    return true;
}

void Camera::reinitDefault() {
    Director* director = Director::getInstance();
    if (director->getProjection() != Director::kProjection2D) {
        initDefault();
        return;
    }
    // In 2D just the box follows the new window size; the planes, position and rotation stay as
    // they were.
    const dmath::Size size = director->getWinSize();
    initOrthographic(0, size.width, 0, size.height, nearPlane_, farPlane_);
}

void Camera::setProjectionMatrix(const Mat4& projection) {
    projection_ = projection;
    viewProjectionDirty_ = frustumDirty_ = true;
    getViewMatrix();
    viewProjection_ = projection_ * view_;
}

const Mat4& Camera::getViewMatrix() {
    const Mat4 world = getNodeToWorldTransform();
    // The valid flag forces the first call through, when viewInverse_ holds no world transform
    // yet. The inversion is the costly part and is skipped while the camera stands still.
    if (!viewInverseValid_ || !(world == viewInverse_)) {
        viewInverse_ = world;
        viewInverseValid_ = true;
        viewProjectionDirty_ = frustumDirty_ = viewChanged_ = true;
        view_ = world.inverse();
    }
    return view_;
}

const Mat4& Camera::getViewProjectionMatrix() {
    getViewMatrix();
    // The flag is not cleared here, so the product is computed again on each call until the other
    // overload is called with true.
    if (viewProjectionDirty_) viewProjection_ = projection_ * view_;
    return viewProjection_;
}

// Uses view_ as it stands: call getViewMatrix first if the camera may have moved.
const Mat4& Camera::getViewProjectionMatrix(bool clearDirty) {
    if (viewProjectionDirty_) {
        if (clearDirty) viewProjectionDirty_ = false;
        viewProjection_ = projection_ * view_;
    }
    return viewProjection_;
}

// Builds a rotation whose z axis points from the target back to the camera, since a camera looks
// down its own negative z. From (0, 0, 10) towards the origin, back is (0, 0, 1), right is (1, 0,
// 0) and trueUp is (0, 1, 0): no rotation. The target must differ from the position, and up must
// not be parallel to the line of sight.
void Camera::lookAt(Vec3 target, Vec3 up) {
    const Vec3 back = (getPosition3D() - target).normalized();
    const Vec3 right = up.normalized().cross(back).normalized();
    const Vec3 trueUp = back.cross(right);
    Mat4 rotation;
    rotation.m[0] = right.x, rotation.m[1] = right.y, rotation.m[2] = right.z;
    rotation.m[4] = trueUp.x, rotation.m[5] = trueUp.y, rotation.m[6] = trueUp.z;
    rotation.m[8] = back.x, rotation.m[9] = back.y, rotation.m[10] = back.z;
    Quaternion q;
    rotation.decompose(nullptr, &q, nullptr);
    setRotationQuat(q.normalized());
}

void Camera::setRotation3D(Vec3 degrees) {
    Node::setRotation3D(degrees);
    // Rotating leaves the projection matrix alone; the flag reports the turn to readers of
    // isProjectionChanged.
    projectionChanged_ = true;
}

void Camera::setRotationQuat(Quaternion q) {
    Node::setRotationQuat(q);
    projectionChanged_ = true;
}

void Camera::refreshFrustum() {
    // This call can raise frustumDirty_ itself through getViewMatrix, so the flag is cleared after
    // it. Moving the camera does not raise the flag until getViewMatrix next runs.
    frustum_.initFrustum(getViewProjectionMatrix());
    frustumDirty_ = false;
}

bool Camera::isVisibleInFrustum(Vec3 boxMin, Vec3 boxMax) { return !getFrustum().isOutOfFrustum(boxMin, boxMax); }

bool Camera::isSphereInFrustum(Vec3 centre, float radius) { return !getFrustum().isSphereOutOfFrustum(centre, radius); }

float Camera::getPointDepthInView(Vec3 p) const {
    const float* v = view_.m;
    // This is the third row of the view matrix, negated because points in front have negative view
    // z. For an unrotated camera at z = 10, the origin has depth 10. view_ is not refreshed here.
    return -(v[2] * p.x + v[6] * p.y + v[10] * p.z + v[14]);
}

std::uint32_t Camera::getDepthInView(const Mat4& transform) const {
    return cameraDepthValue(getPointDepthInView({transform.m[12], transform.m[13], transform.m[14]}));
}

Vec3 Camera::project(Vec3 point, Size viewportSize, bool skipViewRefresh) {
    if (!skipViewRefresh) getViewMatrix();
    if (viewProjectionDirty_) viewProjection_ = projection_ * view_;
    const Vec4 clip = viewProjection_ * Vec4(point.x, point.y, point.z, 1);
    // The divide by w gives -1 to 1, which is moved to 0 to 1 and scaled: x = 0.5 in an 800 wide
    // viewport lands on 600. The returned z stays in 0 to 1 as a depth.
    return {(clip.x / clip.w + 1) * 0.5f * viewportSize.width, (clip.y / clip.w + 1) * 0.5f * viewportSize.height,
            (clip.z / clip.w + 1) * 0.5f};
}

Vec3 Camera::unproject(Size viewportSize, Vec3 point, bool skipViewRefresh) {
    // Reverses project: x = 600 of 800 becomes 0.5, and a z of 0 or 1 becomes -1 or 1, the near or
    // far plane.
    const Vec4 ndc(point.x / viewportSize.width * 2 - 1, point.y / viewportSize.height * 2 - 1, point.z * 2 - 1, 1);
    if (!skipViewRefresh) getViewMatrix();
    if (viewProjectionDirty_) viewProjection_ = projection_ * view_;
    const Vec4 p = viewProjection_.inverse() * ndc;
    // A zero w cannot be divided by, so the raw coordinates are returned.
    if (p.w == 0) return {p.x, p.y, p.z};
    return {p.x / p.w, p.y / p.w, p.z / p.w};
}

// ---- records ----

Viewport Camera::getViewportInPixels() const {
    // viewport_ counts only with a frame buffer, as fractions of its size: a width of 0.5 on a
    // 1024 wide buffer is 512 pixels.
    if (!frameBuffer_) return getDefaultViewport();
    const float w = static_cast<float>(frameBuffer_->getWidth()), h = static_cast<float>(frameBuffer_->getHeight());
    return {viewport_.left * w, viewport_.bottom * h, viewport_.width * w, viewport_.height * h};
}

void Camera::writeViewportRecord(const Viewport& pixels) {
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), CameraApplyViewportRecord::kSize,
                                              camera_command::kApplyViewport, 0);
    if (!record) return;
    writeCommandField(record, CameraApplyViewportRecord::kProxy, proxy_);
    const float v[4] = {pixels.left, pixels.bottom, pixels.width, pixels.height};
    std::memcpy(record + CameraApplyViewportRecord::kLeft, v, sizeof v);
}

void Camera::applyViewport() { writeViewportRecord(getViewportInPixels()); }

void Camera::apply() {
    if (frameBuffer_) frameBuffer_->applyFBO();
    applyViewport();
}

void Camera::clearBackground() {
    if (brush_) brush_->drawBackground(this);
}

void Camera::restoreViewport() {
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), CameraRestoreViewportRecord::kSize,
                                              camera_command::kRestoreViewport, 0);
    if (record) writeCommandField(record, CameraRestoreViewportRecord::kProxy, proxy_);
}

void Camera::restore() {
    if (frameBuffer_) frameBuffer_->restoreFBO();
    restoreViewport();
}

// The view and its inverse are copied as last computed, so getViewMatrix must have run for the
// current position. The first 4 bytes are left to the caller; the closing zero fills bytes 140 to
// 143, so all the rest of the 144 is defined.
void Camera::writeStateRecord(std::uint8_t* record) {
    std::memcpy(record + CameraStateRecord::kView, view_.m, 64);
    std::memcpy(record + CameraStateRecord::kWorld, viewInverse_.m, 64);
    writeCommandField(record, CameraStateRecord::kNearPlane, nearPlane_);
    writeCommandField(record, CameraStateRecord::kFlag, cameraFlag_);
    writeCommandField(record, CameraStateRecord::kType, static_cast<std::uint16_t>(type_));
    writeCommandField(record, CameraStateRecord::kType + 2, std::uint32_t(0));
}

// ---- membership ----

void Camera::setScene(Scene* scene) {
    if (scene_ == scene) return;
    leaveScene();
    scene_ = scene;
    if (scene_) scene_->addCamera(this);
}

void Camera::leaveScene() {
    if (!scene_) return;
    scene_->removeCamera(this);
    // Clearing the pointer makes repeated calls harmless, as exit, cleanup, destroy and the
    // destructor may all come here.
    scene_ = nullptr;
}

void Camera::setDepth(std::int8_t depth) {
    if (depth == depth_) return;
    depth_ = depth;
    if (scene_) scene_->setCameraOrderDirty();
}

// Depth spans -128 to 127, so cameras with different buffer ids never overlap in order. Id 1 with
// depth 5 gives 261; no frame buffer with the starting depth -1 gives 32511.
int Camera::getRenderOrder() const { return (frameBuffer_ ? frameBuffer_->getFid() : 127) * 256 + depth_; }

void Camera::onEnter() {
    // A scene already chosen through setScene is kept.
    if (addToSceneOnEnter_ && !scene_)
        if (Scene* scene = getScene()) setScene(scene);
    Node::onEnter();
}

void Camera::onExit() {
    leaveScene();
    Node::onExit();
}

void Camera::onExitAndCleanup() {
    leaveScene();
    Node::onExitAndCleanup();
}

void Camera::destroy() {
    leaveScene();
    Node::destroy();
}

Viewport Camera::getDefaultViewport() {
    const DefaultViewport v = engine::getDefaultViewport();
    return {float(v.x), float(v.y), float(v.width), float(v.height)};
}

Camera* Camera::getDefaultCamera() {
    Scene* scene = Scene::getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

}  // namespace engine
