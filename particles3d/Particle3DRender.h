#pragma once
// Base of every 3D particle renderer. A renderer lives on the game thread and never calls GL:
// the system hands it its particles in draw (render) and pushes its settings down once, when
// they change (start and stop, scale, draw order, global Z, colour, HSL, render flags, the
// frustum test). What the render thread needs travels to the renderer's twin.
// Game thread.
#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/kit/Math.h"

namespace engine {

class ParticleSystem3D;
class Particle3DRenderProxy;

namespace particle_render_flag {
constexpr std::uint16_t kBloom = 0x01;
constexpr std::uint16_t kRefraction = 0x10;
}  // namespace particle_render_flag

class Particle3DRender : public Ref {
public:
    ~Particle3DRender() override;
    // The last release lets go of the twin.
    void onRelease() override { releaseProxy(); }

    // Fills and submits the geometry of the system's alive particles.
    virtual void render(const Mat4& transform, ParticleSystem3D* system) = 0;
    virtual void notifyStart() { visible_ = true; }
    virtual void notifyStop() { visible_ = false; }
    virtual void notifyRescaled(const Vec3& scale) { rendererScale_ = scale; }
    virtual bool prepareBuffers(ParticleSystem3D* /*system*/) { return true; }
    virtual void reset() {}
    virtual void setDrawLate(bool late) { drawLate_ = late; }
    virtual void setDrawOrderKey(std::uint32_t key) { depthKey_ = key; }
    virtual void setGlobalZOrder(float z) { globalZOrder_ = z; }
    virtual float getGlobalZOrder() const { return globalZOrder_; }
    // Displayed colour and opacity, 0 to 1.
    virtual void setColor(const Vec4& /*color*/) {}
    virtual void setCheckAABBVisible(bool check) { checkAABBVisible_ = check; }
    virtual void enableRenderFlag(std::uint16_t bits) { renderFlags_ |= bits; }
    virtual void disableRenderFlag(std::uint16_t bits) { renderFlags_ &= std::uint16_t(~bits); }
    // Stores the four values when any differs; an equal call changes nothing.
    virtual void setHSL(bool enabled, std::int16_t hue, std::int16_t saturation, std::int16_t lightness);
    virtual void releaseProxy();
    virtual bool initProxy();

    void setDepthTest(bool on);
    void setDepthWrite(bool on);

    ParticleSystem3D* getParticleSystem() const { return particleSystem_; }
    void setParticleSystem(ParticleSystem3D* system) { particleSystem_ = system; }
    bool isVisible() const { return visible_; }
    const Vec3& getRendererScale() const { return rendererScale_; }
    bool isDepthTest() const { return depthTest_; }
    bool isDepthWrite() const { return depthWrite_; }
    bool isDrawLate() const { return drawLate_; }
    std::uint32_t getDepthKey() const { return depthKey_; }
    std::uint16_t getRenderFlags() const { return renderFlags_; }
    bool isCheckAABBVisible() const { return checkAABBVisible_; }
    bool isHSLEnabled() const { return hslEnabled_; }
    std::int16_t getHue() const { return hue_; }
    std::int16_t getSaturation() const { return saturation_; }
    std::int16_t getLightness() const { return lightness_; }
    Particle3DRenderProxy* getProxy() const { return proxy_; }

protected:
    // Posts work for the twin to the render thread, in order; nothing without a twin.
    void postToProxy(std::function<void(Particle3DRenderProxy&)> work);

    ParticleSystem3D* particleSystem_ = nullptr;  // not owned
    bool visible_ = true;
    Vec3 rendererScale_{1, 1, 1};
    bool depthTest_ = true;
    bool depthWrite_ = false;
    bool drawLate_ = false;
    // Kept as the full integer: draw-order keys never travel as floats.
    std::uint32_t depthKey_ = 0;
    float globalZOrder_ = 0;
    std::uint16_t renderFlags_ = 0;
    bool checkAABBVisible_ = true;
    Particle3DRenderProxy* proxy_ = nullptr;
    std::int16_t hue_ = 0, saturation_ = 0, lightness_ = 0;
    bool hslEnabled_ = false;
};

}  // namespace engine
