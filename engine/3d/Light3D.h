#pragma once
// Scene lights as meshes read them: kind, switch, flag (matched against a sprite's light mask),
// colour bytes and intensity, world position and direction, range and cone cosines. A change
// marks the light changed for the scene's next collection. Game thread.
#include <cstdint>

#include "engine/2d/Scene.h"
#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

enum class LightType : std::uint8_t { Directional = 0, Point = 1, Spot = 2, Ambient = 3 };

class BaseLight : public Ref, public SceneLight {
public:
    // Autoreleased; enabled, flag 1, white, intensity 1, looking down -z, range 1.
    static BaseLight* create(LightType type);
    ~BaseLight() override;
    // Told of every light that goes (the shadow set-up drops its map).
    static void setDestroyedHook(void (*hook)(BaseLight*)) { s_destroyedHook = hook; }

    LightType getLightType() const { return type_; }
    bool isLightEnabled() const override { return enabled_; }
    std::uint32_t getLightFlag() const override { return flag_; }
    bool takeLightChanged() override;

    void setEnabled(bool on);
    void setLightFlag(std::uint32_t flag);
    void setColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void setIntensity(float intensity);
    void setPosition(const Vec3& position);
    void setDirection(const Vec3& direction);
    void setRange(float range);
    void setConeCosines(float inner, float outer);
    // Lights that cast shadows get a shadow map under shadow types 0 and 1.
    void setCastShadow(bool on) { castShadow_ = on; }
    bool isCastShadow() const { return castShadow_; }

    const std::uint8_t* getColor() const { return color_; }
    float getIntensity() const { return intensity_; }
    const Vec3& getPositionInWorld() const { return position_; }
    // Normalised.
    Vec3 getDirectionInWorld() const;
    float getRange() const { return range_; }
    float getInnerCos() const { return innerCos_; }
    float getOuterCos() const { return outerCos_; }

private:
    template <class T>
    void store(T& field, const T& value);

    LightType type_ = LightType::Directional;
    bool enabled_ = true;
    bool changed_ = false;
    bool castShadow_ = false;
    std::uint32_t flag_ = 1;
    std::uint8_t color_[3] = {255, 255, 255};
    float intensity_ = 1.0f;
    Vec3 position_{0, 0, 0};
    Vec3 direction_{0, 0, -1};
    float range_ = 1.0f;
    float innerCos_ = 1.0f;
    float outerCos_ = 0.0f;

    static inline void (*s_destroyedHook)(BaseLight*) = nullptr;
};

}  // namespace engine
