#pragma once
// What the particle-script renderers share on top of the renderer base: the auto-rotate flag
// the system reads when it moves particles, the script's renderer type name, the blend
// function, the per-particle hooks of the chain renderers and cloning.
// Game thread.
#include <string>

#include "engine/renderer/RenderState.h"
#include "particles3d/Particle3DRender.h"

namespace engine {

struct PUParticle3D;

class PURender : public Particle3DRender {
public:
    // Hooks of the chain renderers (beam, ribbon trail); the others leave them empty.
    virtual void prepare() {}
    virtual void unprepare() {}
    virtual void updateRender(PUParticle3D* /*particle*/, float /*deltaTime*/, bool /*firstParticle*/) {}
    // A renderer of the same kind and settings, autoreleased.
    virtual PURender* clone() = 0;

    void setBlendFunc(const BlendFunc& blend);
    // Visible, renderer scale, depth test and depth write.
    void copyAttributesTo(PURender* destination);

    bool isAutoRotate() const { return autoRotate_; }
    const std::string& getRenderType() const { return renderType_; }
    void setRenderType(const std::string& type) { renderType_ = type; }

protected:
    bool autoRotate_ = false;
    std::string renderType_;
};

}  // namespace engine
