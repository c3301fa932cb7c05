#pragma once
// The shadow map of one shadow-casting directional light: an orthographic light camera that
// looks along the light and renders the shadow casters (camera flag 8192) into a frame buffer of
// its own, a depth texture or, without depth textures, depth packed into a colour texture. Each
// frame the scene's shadow pass fits the light camera to the ground the main camera sees: a
// follow step while that camera only moves along the ground, a full fit otherwise. Meshes linked
// to the map read its per-frame flags and the light camera for their twins. Game thread.
#include <cstdint>

#include "engine/2d/Scene.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class BaseLight;
class Camera;
class FrameBuffer;

// The effect manager's settings a shadow map reads at each fit.
struct ShadowMapSettings {
    int groundAxis = 1;  // 0 x, 1 y, 2 z
    float groundHeight = 0.0f;
    float minDrawDistance = 1200.0f;
    std::uint16_t cameraFlag = 0;  // the main camera's flag
    float fadeFactor = 0.0f;
    float shadowColor[3] = {0.5f, 0.5f, 0.5f};
};

class ShadowMapSettingsSource {
public:
    virtual ~ShadowMapSettingsSource() = default;
    virtual ShadowMapSettings shadowMapSettings() const = 0;
};

class ShadowTexture : public Ref, public ShadowPassMap {
public:
    static constexpr std::uint16_t kLightCameraFlag = 8192;

    // The light is not retained: its owner removes the map when the light goes.
    ShadowTexture(BaseLight* light, const ShadowMapSettingsSource* settings);
    ~ShadowTexture() override;

    // Makes the light camera (fitted at once) and its frame buffer; width and height are cut to
    // integers. False without a light or a frame buffer, leaving no light camera.
    bool init(float width, float height);
    // Places the light camera for the main camera; true when it was placed.
    bool updateLightCamera(Camera* mainCamera);

    // The light changed: the next pass makes a full fit.
    void refresh() { needsRefit_ = lightChanged_ = true; }
    // Start of this map's part of a frame's shadow pass: clears the per-frame flags, notes a
    // change of the manager's parameters and refits when needed. True when the map is to be
    // drawn (the last fit succeeded).
    bool beginFramePass(Camera* mainCamera, bool paramsChanged);
    Camera* getShadowPassCamera() const override { return lightCamera_; }
    bool beginShadowPass(Camera* mainCamera, bool paramsChanged) override {
        return beginFramePass(mainCamera, paramsChanged);
    }
    // Clears the map to the farthest depth (white), on the render thread's next frame.
    void clearMap();

    BaseLight* getLight() const { return light_; }
    ShadowMapSettings getSettings() const { return settings_ ? settings_->shadowMapSettings() : ShadowMapSettings{}; }
    Camera* getLightCamera() const { return lightCamera_; }
    FrameBuffer* getFrameBuffer() const;
    float getFocusLength() const { return focusLength_; }
    bool isFitValid() const { return fitValid_; }
    bool needsRefit() const { return needsRefit_; }
    // Read by the meshes later in the same frame.
    bool refittedThisFrame() const { return refittedThisFrame_; }
    bool paramsChangedThisFrame() const { return paramsChangedThisFrame_; }
    bool fullFitThisFrame() const { return fullFitThisFrame_; }

private:
    bool fullFit(Camera& mainCamera, const ShadowMapSettings& s, const Mat4& world, const Vec3& eye,
                 const Vec3& toLight, float height);
    void placeLightCamera(const Vec3& target, const Vec3& toLight);

    BaseLight* light_ = nullptr;
    Camera* lightCamera_ = nullptr;
    const ShadowMapSettingsSource* settings_ = nullptr;
    Vec3 farCornerRight_{0, 0, 0};
    Vec3 farCornerLeft_{0, 0, 0};
    Vec3 anchor_{0, 0, 0};
    float focusLength_ = 512.0f;
    float fittedHeight_ = 0.0f;
    bool cornersReady_ = false;
    bool needsRefit_ = false;
    bool lightChanged_ = false;
    bool refittedThisFrame_ = false;
    bool paramsChangedThisFrame_ = false;
    bool fullFitThisFrame_ = false;
    bool fitValid_ = false;
};

}  // namespace engine
