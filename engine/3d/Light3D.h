#pragma once
// Scene lights as nodes: kind, switch, flag (matched against a sprite's light mask), colour and
// intensity; position and direction come from the node transform (a light looks down its -z).
// A change marks the light changed for the scene's next collection. Game thread.
#include <cstdint>

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/kit/Math.h"

namespace engine {

enum class LightType : std::uint8_t { Directional = 0, Point = 1, Spot = 2, Ambient = 3 };

class BaseLight : public Node, public SceneLight {
public:
    // Autoreleased; enabled, flag 1, white, intensity 1, looking down -z, no shadow, changed.
    static BaseLight* create(LightType type);
    ~BaseLight() override;
    // Told of every light that goes (the shadow set-up drops its map).
    static void setDestroyedHook(void (*hook)(BaseLight*)) { s_destroyedHook = hook; }
    // Told when a light's shadow registration starts or ends.
    static void setShadowHook(void (*hook)(BaseLight*, bool on)) { s_shadowHook = hook; }
    // Told when a shadow-casting light's transform changed in a visit (its shadows follow it).
    static void setMovedHook(void (*hook)(BaseLight*)) { s_movedHook = hook; }

    LightType getLightType() const { return type_; }
    bool isLightEnabled() const override { return enabled_; }
    std::uint32_t getLightFlag() const override { return flag_; }
    bool takeLightChanged() override;

    // Joins or leaves the running scene's list when the light is running.
    void setEnabled(bool on);
    // Recomputes the light's scene's enabled-light mask; not a light change.
    void setLightFlag(std::uint32_t flag);
    void setIntensity(float intensity);
    float getIntensity() const { return intensity_; }
    // Converted from sRGB first when the configuration corrects gamma.
    void setColor(const Color3B& color) override;
    // Turns the node so that its -z points along the direction (need not be normalised).
    void setDirection(const Vec3& direction);
    // The -z axis of the own and the world transform, not normalised.
    Vec3 getDirection() const;
    Vec3 getDirectionInWorld() const;
    Vec3 getPositionInWorld() const;
    // Written directly; no light change.
    void setRange(float range) { range_ = range; }
    float getRange() const { return range_; }
    // Radians; each stores its cosine too.
    void setInnerAngle(float radians);
    void setOuterAngle(float radians);
    float getInnerAngle() const { return innerAngle_; }
    float getOuterAngle() const { return outerAngle_; }
    float getInnerCos() const { return innerCos_; }
    float getOuterCos() const { return outerCos_; }
    // Registers at the shadow set-up independently of any scene.
    void enableShadow(bool on);
    bool isShadowEnabled() const { return shadowEnabled_; }

    void onEnter() override;
    void onExit() override;
    void onExitAndCleanup() override;
    void destroy() override;

protected:
    explicit BaseLight(LightType type) : type_(type) {}
    void onVisitTransformDirty() override;

private:
    void leaveScene();
    static void announceShadow(BaseLight* light, bool on);

    LightType type_;
    bool enabled_ = true;
    bool shadowEnabled_ = false;
    bool changed_ = true;
    std::uint32_t flag_ = 1;
    float intensity_ = 1.0f;
    float range_ = 0.0f;
    float innerAngle_ = 0.0f;
    float innerCos_ = 1.0f;
    float outerAngle_ = 0.0f;
    float outerCos_ = 1.0f;

    static inline void (*s_destroyedHook)(BaseLight*) = nullptr;
    static inline void (*s_shadowHook)(BaseLight*, bool) = nullptr;
    static inline void (*s_movedHook)(BaseLight*) = nullptr;
};

class AmbientLight : public BaseLight {
public:
    static AmbientLight* create(const Color3B& color);

private:
    AmbientLight() : BaseLight(LightType::Ambient) {}
};

class DirectionLight : public BaseLight {
public:
    static DirectionLight* create(const Vec3& direction, const Color3B& color);

private:
    DirectionLight() : BaseLight(LightType::Directional) {}
};

class PointLight : public BaseLight {
public:
    static PointLight* create(const Vec3& position, const Color3B& color, float range);

private:
    PointLight() : BaseLight(LightType::Point) {}
};

class SpotLight : public BaseLight {
public:
    static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range);

private:
    SpotLight() : BaseLight(LightType::Spot) {}
};

}  // namespace engine
