#pragma once
// The root node the director draws. The kit's scene (a camera list with a default camera,
// stable-sorted by render order) that also drives every camera pass of the frame, turning
// each into records: projection push, camera records, the visit's draw records, viewport
// bracketing, depth test and the render-queue flush. It lends a temporary camera to render
// targets that draw with their own projection.
//
// The director holds scenes through the DirectorScene interface it owns; a scene hands it
// its link with asDirectorScene() (the link keeps the scene alive while the director does).
#include <array>
#include <deque>
#include <vector>

#include "engine/2d/Node.h"

namespace engine {

class Camera;
class SceneDirectorLink;

// What a scene reads of a light (the 3D lights implement it).
class SceneLight {
public:
    virtual ~SceneLight() = default;
    virtual bool isLightEnabled() const = 0;
    virtual std::uint32_t getLightFlag() const = 0;
    // Answers the light's changed byte and clears it.
    virtual bool takeLightChanged() = 0;
};

// A shadow map as the scene's shadow pass drives it (the 3D layer's shadow textures).
class ShadowPassMap {
public:
    virtual ~ShadowPassMap() = default;
    // Null when the map could not be made.
    virtual Camera* getShadowPassCamera() const = 0;
    // The start of the map's pass: its per-frame flags, a refit for the main camera (null
    // without one) when needed. True when the map is to be drawn.
    virtual bool beginShadowPass(Camera* mainCamera, bool paramsChanged) = 0;
};

// The shadow set-up the shadow passes read (the global effect manager provides it).
class ShadowPassSource {
public:
    virtual ~ShadowPassSource() = default;
    virtual bool shadowsActive() const = 0;
    virtual std::uint16_t shadowPassCameraFlag() const = 0;
    virtual bool shadowPassParamsChanged() const = 0;
    virtual void clearShadowPassParamsChanged() = 0;
    virtual std::vector<ShadowPassMap*> shadowPassMaps() const = 0;
};

// Null: no shadow passes.
void setShadowPassSource(ShadowPassSource* source);

// The visible nodes under root in drawing order: the visit order stable-sorted by global Z, as
// the renderer sorts their commands (the dispatchers' scene-graph order).
void collectDrawOrder(Node* root, std::vector<DirectorNode*>& nodes);

class Scene : public Node {
public:
    static Scene* create();
    Scene();
    ~Scene() override;
    bool init() override;
    std::string getDescription() const override;

    // The director's handle of this scene (created on first use).
    DirectorScene* asDirectorScene();
    // The scene behind the director's running scene, or null.
    static Scene* getRunningScene();
    static Scene* fromDirectorScene(DirectorScene* scene);

    // Keeps the default camera.
    void removeAllChildren() override;

    const std::vector<Camera*>& getCameras();
    Camera* getCameraByFlag(std::uint16_t mask);
    Camera* getDefaultCamera() const { return defaultCamera_; }
    void setCameraOrderDirty() { cameraOrderDirty_ = true; }
    // Called by cameras (Camera::setScene).
    void addCamera(Camera* camera);
    void removeCamera(Camera* camera);
    // The "director_projection_changed" listener's work.
    void onProjectionChanged();

    // Enabled lights only; listed once. A light that joins or leaves changes its flag's lighting.
    void addLight(SceneLight* light);
    void removeLight(SceneLight* light);
    // The OR of the enabled lights' flags; lights call it when their flag changes.
    void updateLightMask();
    // The meshes lit by these flags gather their lights again at the next render's draws.
    void markLightsChanged(std::uint32_t flags) { markedLightMask_ |= flags; }
    const std::vector<SceneLight*>& getLights() const { return lights_; }
    std::uint32_t getLightMask() const { return lightMask_; }
    std::uint32_t getChangedLightMask() const { return changedLightMask_; }
    std::uint32_t getLightsRemovedMarker() const { return lightsRemovedMarker_; }
    // Once a render, before drawing: the flags of the lights changed, marked, or taken anew
    // under changed light limits since the last one.
    void collectChangedLights();

    virtual void render();
    virtual void renderDirect();
    bool visitWithCamera(Camera* camera, bool collectLights);
    // Draws the scene once through the camera (into its frame buffer when it has one, cleared
    // first) and renders it at once. Always true.
    bool renderWithCamera(Camera* camera);
    void visitWithoutRender();
    // Draws each shadow map through its light camera while shadows are active (before the
    // cameras of a render and in renderWithCamera).
    void renderShadowPasses(const Mat4& transform, bool direct);

    void pushProjectionCamera(const Mat4& projection);
    // Ignored, with an error line, when nothing was pushed.
    void popProjectionCamera();

private:
    void renderCameras(bool direct);
    void sortCameras();
    // Steps 1 to 5 of a pass: visiting camera, view, flags, projection push, records 1 and 5,
    // the visit, the bloom-mask record.
    void beginPassAndVisit(Camera* camera);
    // Whether another camera made the last pass of one of the camera's flag bits; the camera
    // then makes the last pass of them all.
    bool takeFlagTurn(const Camera* camera);
    void clearCameraTarget(Camera* camera);
    // Depth test, flush, projection pop and record 2.
    void endPass(Camera* camera, bool postProcess, bool currentQueueOnly);

    std::vector<Camera*> cameras_;
    // Compared, never followed: a camera made anew in a freed one's place starts with its view dirty.
    std::array<const Camera*, 16> lastCameraOfFlag_{};
    Camera* defaultCamera_ = nullptr;
    bool cameraOrderDirty_ = true;
    Camera* tempCamera_ = nullptr;
    std::deque<Camera*> cameraStack_;
    SceneDirectorLink* link_ = nullptr;
    EventListener* projectionListener_ = nullptr;
    std::vector<SceneLight*> lights_;
    std::uint32_t lightMask_ = 0;
    std::uint32_t lightsRemovedMarker_ = 0;
    std::uint32_t changedLightMask_ = 0;
    std::uint32_t markedLightMask_ = 0;
    std::uint32_t lightLimitsSeen_ = 0;
    friend class SceneDirectorLink;
};

// Record 58, the bloom-mask step of the post-processing chain.
constexpr std::uint16_t kBloomMaskCommand = 58;

// Adds the command-handler installers of the scene graph (cameras, sprites); once per
// process, before the render thread starts.
void addSceneGraphCommandHandlers();

}  // namespace engine
