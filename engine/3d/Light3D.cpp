/*
 * Keeps each light node in step with its scene's light list and with a shadow set-up reached
 * through static hooks. Entering a scene, leaving it and the enabled switch move the light in and
 * out of the list. Changes to colour, intensity and transform collect in changed_ until
 * takeLightChanged() hands them over. Direction is not stored: setDirection() turns it into a node
 * rotation, and the getters read it back from the matrix.
 */
#include "engine/3d/Light3D.h"

#include <cmath>
#include <utility>

#include "engine/base/Configuration.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr float kDegrees = 57.29578f;

// The sRGB curve, straight near black and a power above it, cut down to a whole byte and not
// rounded: 128 gives about 55.04 and becomes 55, while 10 gives 0.77 and becomes 0.
std::uint8_t toLinear(std::uint8_t c) {
    const float s = c / 255.0f;
    const float linear = s < 0.04045f ? s * 0.07739938f : std::pow((s + 0.055f) * 0.94786733f, 2.4f);
    return static_cast<std::uint8_t>(linear * 255.0f);
}

Vec3 negatedZ(const Mat4& m) { return {-m.m[8], -m.m[9], -m.m[10]}; }

template <class T>
T* finish(T* light) {
    light->autorelease();
    return light;
}

// The shaders hold code for as many point and spot lights as the configuration allows, none by
// default: a light of a kind whose limit is 0 is never taken. Said once per kind.
void noteLightOverLimit(LightType type) {
    if (type != LightType::Point && type != LightType::Spot) return;
    const bool point = type == LightType::Point;
    const Configuration* config = Configuration::getInstance();
    const int limit = point ? config->getMaxPointLightInShader() : config->getMaxSpotLightInShader();
    static bool told[2] = {};
    // The limit is tested first, so told is set only when a warning is really due. A kind with a
    // limit above 0 now can still warn later.
    if (limit > 0 || std::exchange(told[point ? 0 : 1], true)) return;
    log("WARNING: a %s lights nothing while the %s light limit is %d: director.SetConfigInfo(\"%s\", count) "
        "raises it",
        point ? "CPointLight" : "CSpotLight", point ? "point" : "spot", limit,
        point ? Configuration::kMaxPointLightsKey : Configuration::kMaxSpotLightsKey);
}

}  // namespace

BaseLight* BaseLight::create(LightType type) { return finish(new BaseLight(type)); }

AmbientLight* AmbientLight::create(const Color3B& color) {
    auto* light = new AmbientLight();
    light->setColor(color);
    return finish(light);
}

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color) {
    auto* light = new DirectionLight();
    light->setDirection(direction);
    light->setColor(color);
    return finish(light);
}

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range) {
    auto* light = new PointLight();
    light->setPosition3D(position);
    light->setColor(color);
    light->setRange(range);
    return finish(light);
}

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range) {
    auto* light = new SpotLight();
    light->setDirection(direction);
    light->setPosition3D(position);
    light->setColor(color);
    light->setInnerAngle(innerAngle);
    light->setOuterAngle(outerAngle);
    light->setRange(range);
    return finish(light);
}

// The derived part is already gone when the hook runs, so it may use the pointer to find its own
// records but must not keep it.
BaseLight::~BaseLight() {
    if (s_destroyedHook) s_destroyedHook(this);
}

// Reading clears the mark, so a second caller gets false until the next change.
bool BaseLight::takeLightChanged() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void BaseLight::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // Only switching on counts as a change; switching off shows in the list, which loses the light
    // below.
    if (on) changed_ = true;
    Scene* running = Scene::getRunningScene();
    if (!running || !isRunning()) return;
    if (on) {
        running->addLight(this);
        noteLightOverLimit(type_);
    } else {
        running->removeLight(this);
    }
}

void BaseLight::setLightFlag(std::uint32_t flag) {
    const std::uint32_t previous = flag_;
    flag_ = flag;
    if (Scene* scene = getScene()) {
        // The meshes of the old flag lose the light, those of the new one gain it.
        scene->markLightsChanged(previous | flag);
        scene->updateLightMask();
    }
}

void BaseLight::setIntensity(float intensity) {
    intensity_ = intensity;
    changed_ = true;
}

// The Node receives the converted colour. With gamma correction on, passing that value in again
// would convert it twice.
void BaseLight::setColor(const Color3B& color) {
    Color3B stored = color;
    if (Configuration::getInstance()->isGammaCorrect())
        stored = Color3B(toLinear(color.r), toLinear(color.g), toLinear(color.b));
    Node::setColor(stored);
    changed_ = true;
}

// Length cancels out in both atan2 calls. (1, 0, 0) gives yaw -90 and pitch 0; (0, -1, 0) gives
// pitch -90. Roll is reset to 0. changed_ is left alone here, since a transform change reaches it
// through onVisitTransformDirty().
void BaseLight::setDirection(const Vec3& d) {
    const float projected = std::sqrt(d.x * d.x + d.z * d.z);
    const float yaw = std::atan2(-d.x, -d.z) * kDegrees;
    const float pitch = -(std::atan2(-d.y, projected) * kDegrees);
    setRotation3D({pitch, yaw, 0});
}

Vec3 BaseLight::getDirection() const { return negatedZ(getNodeToParentTransform()); }
Vec3 BaseLight::getDirectionInWorld() const { return negatedZ(getNodeToWorldTransform()); }

Vec3 BaseLight::getPositionInWorld() const {
    const Mat4 world = getNodeToWorldTransform();
    return {world.m[12], world.m[13], world.m[14]};
}

void BaseLight::setInnerAngle(float radians) {
    innerAngle_ = radians;
    innerCos_ = static_cast<float>(std::cos(static_cast<double>(radians)));
}

void BaseLight::setOuterAngle(float radians) {
    outerAngle_ = radians;
    outerCos_ = static_cast<float>(std::cos(static_cast<double>(radians)));
}

void BaseLight::announceShadow(BaseLight* light, bool on) {
    if (s_shadowHook) s_shadowHook(light, on);
}

// A light switched on before it enters a scene is announced here and again by onEnter(), so the
// hook must accept a repeated on.
void BaseLight::enableShadow(bool on) {
    if (on == shadowEnabled_) return;
    shadowEnabled_ = on;
    announceShadow(this, on);
}

void BaseLight::onEnter() {
    if (Scene* scene = getScene()) {
        // Joins the list even when disabled; isLightEnabled() tells the two apart.
        scene->addLight(this);
        if (enabled_ && scene == Scene::getRunningScene()) noteLightOverLimit(type_);
    }
    // Leaving dropped the registration; a light still switched on casts again.
    if (shadowEnabled_) announceShadow(this, true);
    Node::onEnter();
}

// Called ahead of the Node version in each exit path, so getScene() is asked before Node takes
// anything down. It can run twice for one light, for example on exit and then on destroy.
// shadowEnabled_ stays set for the next onEnter().
void BaseLight::leaveScene() {
    if (shadowEnabled_) announceShadow(this, false);
    if (Scene* scene = getScene()) scene->removeLight(this);
}

void BaseLight::onExit() {
    leaveScene();
    Node::onExit();
}

void BaseLight::onExitAndCleanup() {
    leaveScene();
    Node::onExitAndCleanup();
}

void BaseLight::destroy() {
    leaveScene();
    Node::destroy();
}

void BaseLight::onVisitTransformDirty() {
    if (shadowEnabled_ && s_movedHook) s_movedHook(this);
    changed_ = true;
}

}  // namespace engine
