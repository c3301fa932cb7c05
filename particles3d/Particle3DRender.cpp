#include "particles3d/Particle3DRender.h"

#include "particles3d/PURender.h"

namespace engine {

Particle3DRender::~Particle3DRender() = default;

void Particle3DRender::setHSL(bool enabled, std::int16_t hue, std::int16_t saturation, std::int16_t lightness) {
    if (enabled == hslEnabled_ && hue == hue_ && saturation == saturation_ && lightness == lightness_) return;
    hslEnabled_ = enabled;
    hue_ = hue;
    saturation_ = saturation;
    lightness_ = lightness;
}

void Particle3DRender::releaseProxy() { proxy_ = nullptr; }

bool Particle3DRender::initProxy() {
    releaseProxy();
    return true;
}

void Particle3DRender::setDepthTest(bool on) { depthTest_ = on; }
void Particle3DRender::setDepthWrite(bool on) { depthWrite_ = on; }

void PURender::setBlendFunc(const BlendFunc& /*blend*/) {}

void PURender::copyAttributesTo(PURender* destination) {
    destination->visible_ = visible_;
    destination->rendererScale_ = rendererScale_;
    destination->depthTest_ = depthTest_;
    destination->depthWrite_ = depthWrite_;
}

}  // namespace engine
