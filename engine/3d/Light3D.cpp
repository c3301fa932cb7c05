#include "engine/3d/Light3D.h"

#include <cmath>

namespace engine {

BaseLight* BaseLight::create(LightType type) {
    auto* light = new BaseLight();
    light->type_ = type;
    light->autorelease();
    return light;
}

BaseLight::~BaseLight() {
    if (s_destroyedHook) s_destroyedHook(this);
}

bool BaseLight::takeLightChanged() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

template <class T>
void BaseLight::store(T& field, const T& value) {
    field = value;
    changed_ = true;
}

void BaseLight::setEnabled(bool on) { store(enabled_, on); }
void BaseLight::setLightFlag(std::uint32_t flag) { store(flag_, flag); }
void BaseLight::setIntensity(float intensity) { store(intensity_, intensity); }
void BaseLight::setPosition(const Vec3& position) { store(position_, position); }
void BaseLight::setDirection(const Vec3& direction) { store(direction_, direction); }
void BaseLight::setRange(float range) { store(range_, range); }

void BaseLight::setColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    color_[0] = r, color_[1] = g, color_[2] = b;
    changed_ = true;
}

void BaseLight::setConeCosines(float inner, float outer) {
    innerCos_ = inner, outerCos_ = outer;
    changed_ = true;
}

Vec3 BaseLight::getDirectionInWorld() const {
    const float length = direction_.length();
    return length > 0 ? direction_ * (1.0f / length) : direction_;
}

}  // namespace engine
