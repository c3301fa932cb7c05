#pragma once
// A camera: a node that owns a projection, derives its view from its own world transform and
// decides which nodes a scene pass draws (its flag against their masks) and in which order
// scenes' cameras run (its render order). The kit's camera model (perspective and
// orthographic set-ups, lookAt, frustum tests, render order, scene membership) with this
// engine's changes: a render-thread twin and records 1 to 5 in place of GL calls, a near plane
// clamped to 1.0, depth-in-view helpers, change flags, and project/unproject without a Y flip.
// Game thread; the twin and the record handlers live on the render thread.
#include <cstdint>

#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/2d/Frustum.h"
#include "engine/2d/Node.h"
#include "engine/base/Ref.h"

namespace engine {

class Camera;
class FrameBuffer;
class Scene;

class CameraProxy : public RefProxy {
public:
    Camera* camera = nullptr;     // cleared by the render thread when the twin is released
    int savedViewport[4] = {};    // x, y, width, height: records 3 and 4 only
};

struct Viewport {
    float left = 0, bottom = 0, width = 1, height = 1;
};

// The view depth as the draw-order key takes it: x 100 truncated, 2 at or below 0.002.
std::uint32_t cameraDepthValue(float depth);

class Camera : public Node {
public:
    enum Type { kPerspective = 1, kOrthographic = 2 };

    static Camera* create();
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float left, float right, float bottom, float top, float nearPlane,
                                      float farPlane);
    Camera();
    ~Camera() override;

    bool initDefault();
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    // The scene's default camera after the projection changed.
    void reinitDefault();
    void setProjectionMatrix(const Mat4& projection);

    const Mat4& getProjectionMatrix() const { return projection_; }
    // Refreshes the view from the world transform when its bytes changed.
    const Mat4& getViewMatrix();
    const Mat4& getViewInverseMatrix() const { return viewInverse_; }
    // Refreshes the view; the dirty flag stays set.
    const Mat4& getViewProjectionMatrix();
    // No view refresh; clears the dirty flag when asked.
    const Mat4& getViewProjectionMatrix(bool clearDirty);
    virtual void lookAt(Vec3 target, Vec3 up = {0, 1, 0});
    void setRotation3D(Vec3 degrees) override;
    void setRotationQuat(Quaternion q) override;

    bool isVisibleInFrustum(Vec3 boxMin, Vec3 boxMax);
    bool isSphereInFrustum(Vec3 centre, float radius);
    // True when the rectangle (0, 0, size) under the transform may be seen by this camera.
    bool isRectVisible(const Mat4& transform, Size size) { return !getFrustum().isRectOut(transform, size); }
    // Taken afresh from the view-projection when it changed. Inline: sprites test their bounds
    // against it in every visit that moves them.
    const Frustum& getFrustum() {
        if (frustumDirty_) refreshFrustum();
        return frustum_;
    }
    float getPointDepthInView(Vec3 point) const;
    std::uint32_t getDepthInView(const Mat4& transform) const;
    Vec3 project(Vec3 point, Size viewportSize, bool skipViewRefresh = false);
    Vec3 unproject(Size viewportSize, Vec3 point, bool skipViewRefresh = false);

    // --- viewport and pass bracketing (records) ---
    virtual void setViewport(const Viewport& viewport) { viewport_ = viewport; }
    const Viewport& getViewport() const { return viewport_; }
    Viewport getViewportInPixels() const;
    virtual void applyViewport();
    void apply();
    // The background brush paints (a camera starts with the depth brush, depth 1.0).
    void clearBackground();
    // Retains the new brush (null leaves the background alone) and releases the old one.
    void setBackgroundBrush(CameraBackgroundBrush* brush);
    CameraBackgroundBrush* getBackgroundBrush() const { return brush_; }
    void restore();
    void restoreViewport();
    // Record 3 with an explicit viewport (the scene's render-target fix-up).
    void writeViewportRecord(const Viewport& pixels);
    // The 144 bytes of record 5 for this camera.
    void writeStateRecord(std::uint8_t* record144);

    // --- membership and order ---
    void setScene(Scene* scene);
    Scene* getSceneOfCamera() const { return scene_; }
    void setDepth(std::int8_t depth);
    std::int8_t getDepth() const { return depth_; }
    int getRenderOrder() const;
    std::uint16_t getCameraFlag() const { return cameraFlag_; }
    void setCameraFlag(std::uint16_t flag) { cameraFlag_ = flag; }
    Type getType() const { return type_; }
    float getNearPlane() const { return nearPlane_; }
    float getFarPlane() const { return farPlane_; }
    bool isViewChanged() const { return viewChanged_; }
    void clearViewChanged() { viewChanged_ = false; }
    bool isViewProjectionDirty() const { return viewProjectionDirty_; }
    bool isProjectionChanged() const { return projectionChanged_; }
    void clearProjectionChanged() { projectionChanged_ = false; }
    void setDepthTest(bool on) { depthTest_ = on; }
    bool getDepthTest() const { return depthTest_; }
    void setClearDepthBeforeRender(bool on) { clearDepthBeforeRender_ = on; }
    bool isClearDepthBeforeRender() const { return clearDepthBeforeRender_; }
    void setAddToSceneOnEnter(bool on) { addToSceneOnEnter_ = on; }
    CameraProxy* getProxy() const { return proxy_; }
    // Retains the new frame buffer (null removes it) and re-sorts the scene's cameras: a camera
    // with one renders into it and sorts by its order.
    void setFrameBufferObject(FrameBuffer* frameBuffer);
    FrameBuffer* getFrameBufferObject() const { return frameBuffer_; }

    void onEnter() override;
    void onExit() override;
    void onExitAndCleanup() override;
    void destroy() override;

    static Camera* getVisitingCamera() { return visiting_; }
    static void setVisitingCamera(Camera* camera) { visiting_ = camera; }
    static Viewport getDefaultViewport();
    // The running scene's default camera, or null.
    static Camera* getDefaultCamera();

private:
    // The camera of the pass being visited. Hidden: every visit reads it, and a hidden variable
    // is read straight rather than through the symbol table (the engine links statically).
    __attribute__((visibility("hidden"))) static inline Camera* visiting_ = nullptr;
    void markProjectionChanged();
    void leaveScene();

    CameraProxy* proxy_ = nullptr;
    Scene* scene_ = nullptr;
    FrameBuffer* frameBuffer_ = nullptr;
    CameraBackgroundBrush* brush_ = nullptr;
    Mat4 projection_;
    Mat4 view_;
    Mat4 viewInverse_;
    Mat4 viewProjection_;
    Type type_ = kOrthographic;
    float fieldOfView_ = 0;
    Vec2 zoom_;
    float aspectRatio_ = 0;
    float nearPlane_ = 0;
    float farPlane_ = 0;
    bool viewProjectionDirty_ = true;
    std::uint16_t cameraFlag_ = 1;
    void refreshFrustum();
    Frustum frustum_;
    bool frustumDirty_ = true;
    std::int8_t depth_ = -1;
    Viewport viewport_;
    bool viewChanged_ = false;
    bool projectionChanged_ = true;
    bool depthTest_ = false;
    bool clearDepthBeforeRender_ = false;
    bool addToSceneOnEnter_ = true;
    bool viewInverseValid_ = false;
};

}  // namespace engine
