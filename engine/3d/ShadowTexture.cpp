/*
 * Builds and refits the light camera whose frame buffer holds a directional light's shadow map.
 * init() creates both, and the other steps do nothing useful until it has succeeded. Each frame
 * beginFramePass() resets the frame flags and, if a refit is due, calls updateLightCamera(), which
 * either shifts the camera by a stored anchor or goes through fullFit(). A full fit leaves behind
 * the focus length, anchor and eye height that later shifts reuse, so the first placement has to
 * be a full one.
 */
#include "engine/3d/ShadowTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/3d/Light3D.h"
#include "engine/3d/ShadowFit.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

std::uint16_t g_nextFrameBufferId = 1;

shadow_fit::Screen windowScreen() {
    const dmath::Size size = Director::getInstance()->getWinSize();
    return {size.width, size.height};
}

shadow_fit::Point point(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 vec(const shadow_fit::Point& p) { return {p[0], p[1], p[2]}; }

Mat4 inverseViewProjection(Camera& camera) {
    // The pass's own view-projection stays marked for the camera's pass.
    const Mat4& viewProjection =
        camera.isViewProjectionDirty() ? camera.getViewProjectionMatrix() : camera.getViewProjectionMatrix(true);
    return viewProjection.inverse();
}

// The far-plane point under a screen position, in the main camera's space, scaled.
Vec3 farDirection(const Mat4& view, const Mat4& inverseVP, float x, float y, float scale, shadow_fit::Screen screen) {
    // Depth 1 picks the far plane. The unprojected point is in world space, and the view matrix
    // then brings it into the camera's own space, where it stays valid as the camera moves.
    const shadow_fit::Point far = shadow_fit::unprojectScreenPoint(x, y, 1, toDirectorMatrix(inverseVP), screen);
    return view.transformPoint(vec(far)) * scale;
}

}  // namespace

ShadowTexture::ShadowTexture(BaseLight* light, const ShadowMapSettingsSource* settings)
    : light_(light), settings_(settings) {}

// Gives back the reference init() took with retain().
ShadowTexture::~ShadowTexture() {
    if (lightCamera_) lightCamera_->release();
}

FrameBuffer* ShadowTexture::getFrameBuffer() const {
    return lightCamera_ ? lightCamera_->getFrameBufferObject() : nullptr;
}

bool ShadowTexture::init(float width, float height) {
    if (!light_) return false;
    if (lightCamera_) lightCamera_->release();
    lightCamera_ = nullptr;
    Camera* camera = Camera::create();
    // lightChanged_ rules out the follow step until a full fit has succeeded, since there is no
    // anchor or focus length from a fit to follow with.
    needsRefit_ = lightChanged_ = refittedThisFrame_ = true;
    const shadow_fit::Screen screen = windowScreen();
    camera->initOrthographic(0, screen.width, 0, screen.height, 10, 10000);
    camera->setPosition3D({0, 0, 1});
    camera->lookAt({0, 0, 0}, {0, 1, 0});
    // Set before the call to updateLightCamera(), which gives up while lightCamera_ is null.
    lightCamera_ = camera;
    Scene* scene = Scene::getRunningScene();
    const ShadowMapSettings s = getSettings();
    // The result is not needed here: without a running scene or main camera the call returns
    // before needsRefit_ is cleared, so the first beginFramePass() tries again.
    updateLightCamera(scene ? scene->getCameraByFlag(s.cameraFlag) : nullptr);
    camera->retain();
    camera->setAddToSceneOnEnter(false);
    camera->setCameraFlag(kLightCameraFlag);

    const auto w = static_cast<std::uint32_t>(std::max(0.0f, width)), h = static_cast<std::uint32_t>(std::max(0.0f, height));
    FrameBuffer* frameBuffer = FrameBuffer::create(static_cast<std::uint8_t>(g_nextFrameBufferId++), w, h);
    if (!frameBuffer) {
        // Undoes the retain above and clears the pointer, so getFrameBuffer() and
        // updateLightCamera() see a map without a camera.
        camera->release();
        lightCamera_ = nullptr;
        return false;
    }
    Configuration* config = Configuration::getInstance();
    bool attached = false;
    if (config->supportsDepthTexture()) {
        if (RenderTargetDepthTexture* depth = RenderTargetDepthTexture::create(w, h)) {
            // Fading reads the depth itself; otherwise the sampler compares.
            if (!config->supportsShadowSampler() || s.fadeFactor > 0.001f)
                depth->getTexture()->setAliasTexParameters();
            else
                depth->getTexture()->setTexCompareFunc();
            attached = frameBuffer->attachRenderTarget(depth);
        }
    }
    // Reached without depth texture support and also when creating or attaching the depth texture
    // failed.
    if (!attached) {
        // The caster program packs the depth into the colour.
        RenderTarget* colour = RenderTarget::create(w, h, PixelFormat::RGBA8888);
        if (colour) colour->getTexture()->setAliasTexParameters();
        if (colour) frameBuffer->attachRenderTarget(colour);
        if (RenderTargetDepthStencil* depth = RenderTargetDepthStencil::create(w, h, false))
            frameBuffer->attachDepthStencilTarget(depth);
    }
    camera->setFrameBufferObject(frameBuffer);
    const float white[4] = {1, 1, 1, 1};
    frameBuffer->setClearColor(white, 1.0f, 0);
    return true;
}

// Puts the light camera focusLength_ away from the target towards the light, without turning it.
// With toLight (0, 2, 0) and a focus length of 512 the offset is (0, 512, 0); a zero direction
// falls back to +z instead of dividing by 0.
void ShadowTexture::placeLightCamera(const Vec3& target, const Vec3& toLight) {
    const float length = toLight.length();
    const Vec3 offset = length > 0 ? toLight * (focusLength_ / length) : Vec3{0, 0, focusLength_};
    lightCamera_->setPosition3D(target + offset);
}

// Chooses between following and fitting anew. Each early return also sets fitValid_ to false,
// which keeps the map from being drawn that frame.
bool ShadowTexture::updateLightCamera(Camera* mainCamera) {
    if (!light_ || !lightCamera_) return fitValid_ = false;
    const LightType type = light_->getLightType();
    if (type == LightType::Spot) return fitValid_ = false;
    if (type != LightType::Directional) {
        logErrorDebug("ERROR:Other light type not support shadow!!");
        return fitValid_ = false;
    }
    if (!mainCamera) return fitValid_ = false;
    const ShadowMapSettings s = getSettings();
    const shadow_fit::Screen screen = windowScreen();
    const int axis = std::clamp(s.groundAxis, 0, 2);
    // Taken once and kept in camera space. The scale pulls the far-plane points in to the draw
    // distance: with a far plane of 2400 and a draw distance of 1200 it is 0.5. The lower bound of
    // 1 on the far plane avoids a division by 0.
    if (!cornersReady_) {
        const Mat4 inverseVP = inverseViewProjection(*mainCamera);
        const Mat4 view = mainCamera->getNodeToWorldTransform().inverse();
        const float scale = s.minDrawDistance / std::max(mainCamera->getFarPlane(), 1.0f);
        farCornerRight_ = farDirection(view, inverseVP, screen.width, screen.height, scale, screen);
        farCornerLeft_ = farDirection(view, inverseVP, 0, screen.height, scale, screen);
        anchor_ = farDirection(view, inverseVP, screen.width / 2, screen.height / 2, scale, screen);
        cornersReady_ = true;
    }
    // The light's direction points away from the light, so it is negated to lead back towards it.
    const Vec3 toLight = light_->getDirectionInWorld().normalized() * -1.0f;
    const Mat4 world = mainCamera->getNodeToWorldTransform();
    const Vec3 eye = world.transformPoint({0, 0, 0});
    const float height = point(eye)[axis] - s.groundHeight;
    // Up to 1 unit of height change still counts as moving along the ground. Fitted at 300, an eye
    // at 300.8 follows, while one at 302 needs a full fit, because the visible ground area changes
    // with height.
    if (std::fabs(height - fittedHeight_) <= 1.0f && !lightChanged_ && !mainCamera->isProjectionChanged()) {
        // The anchor is the last target in camera space, so the current world matrix carries it
        // along with the camera. The light camera's orientation and projection stay as the last
        // full fit left them.
        placeLightCamera(world.transformPoint(anchor_), toLight);
        needsRefit_ = false;
        return fitValid_ = true;
    }
    return fullFit(*mainCamera, s, world, eye, toLight, height);
}

// Fits position, orientation and projection to the four ground corners. The stored state that
// permits follow steps is only brought up to date at the end, once the fit has proved usable.
bool ShadowTexture::fullFit(Camera& mainCamera, const ShadowMapSettings& s, const Mat4& world, const Vec3& eye,
                            const Vec3& toLight, float height) {
    shadow_fit::FitInput in;
    in.inverseViewProjection = toDirectorMatrix(inverseViewProjection(mainCamera));
    in.world = toDirectorMatrix(world);
    in.farCornerRight = point(farCornerRight_);
    in.farCornerLeft = point(farCornerLeft_);
    in.minDrawDistance = s.minDrawDistance;
    in.nearPlane = mainCamera.getNearPlane();
    in.groundHeight = s.groundHeight;
    in.groundAxis = std::clamp(s.groundAxis, 0, 2);
    in.screen = windowScreen();
    const shadow_fit::FullFit fit = shadow_fit::fitToGround(in);
    // Cleared before the outcome is known, so a failed fit is not repeated every frame but waits
    // for a camera change or refresh().
    needsRefit_ = false;
    if (!fit.ok) return fitValid_ = false;
    fullFitThisFrame_ = true;
    // Must precede placeLightCamera(), which reads it for the distance.
    focusLength_ = fit.focusLength;
    const Vec3 target = vec(fit.target);
    placeLightCamera(target, toLight);
    lightCamera_->lookAt(target, {0, 1, 0});
    anchor_ = world.inverse().transformPoint(target);
    // Read after the camera has been placed and turned, because the corners are measured in that
    // final view.
    const Mat4& lightView = lightCamera_->getViewMatrix();
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const shadow_fit::Point& corner : {fit.bottomLeft, fit.bottomRight, fit.topRight, fit.topLeft}) {
        const Vec3 p = lightView.transformPoint(vec(corner));
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // An area without width or height would give a singular projection. Returning here leaves the
    // light and projection changes pending for the next attempt.
    if (minX == maxX || minY == maxY) return fitValid_ = false;
    // Widens the box by 10 units a side, so -90 to 110 becomes -100 to 120. The far plane at twice
    // the focus length puts the target near the middle of the depth range.
    lightCamera_->initOrthographic(minX - 10, maxX + 10, minY - 10, maxY + 10, 10, focusLength_ * 2);
    lightChanged_ = false;
    mainCamera.clearProjectionChanged();
    fittedHeight_ = height;
    return fitValid_ = true;
}

void ShadowTexture::clearMap() {
    FrameBuffer* frameBuffer = getFrameBuffer();
    if (!frameBuffer) return;
    frameBuffer->applyFBO();
    frameBuffer->clearFBO(false, true, true);
    frameBuffer->restoreFBO();
}

// The flags are reset first because updateLightCamera() may set fullFitThisFrame_ again. When no
// refit is due, the result is that of the last fit, possibly from an earlier frame.
bool ShadowTexture::beginFramePass(Camera* mainCamera, bool paramsChanged) {
    refittedThisFrame_ = paramsChangedThisFrame_ = fullFitThisFrame_ = false;
    if (paramsChanged) paramsChangedThisFrame_ = true;
    if (mainCamera && (mainCamera->isViewChanged() || mainCamera->isViewProjectionDirty())) needsRefit_ = true;
    if (needsRefit_ && updateLightCamera(mainCamera)) refittedThisFrame_ = true;
    return fitValid_;
}

}  // namespace engine
