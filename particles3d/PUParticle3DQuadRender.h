#pragma once
// The billboard renderer: one quad per alive particle, shaped by its billboard settings (type,
// origin, rotation type, common direction and up vector, texture atlas). Perpendicular types
// are seen from both sides, the others cull their back faces. Game thread.
#include "particles3d/PUBillboardSettings.h"
#include "particles3d/PUParticle3DEntityRender.h"

namespace engine {

class PUParticle3DQuadRender : public PUParticle3DEntityRender {
public:
    // Autoreleased; null when its twin cannot be made.
    static PUParticle3DQuadRender* create(const std::string& textureFile = "");

    void render(const Mat4& transform, ParticleSystem3D* system) override;
    PURender* clone() override;

    void setType(int type);
    int getType() const { return settings_.type; }
    bool isCullFace() const { return cullFace_; }
    // The translator's settings; the type is set through setType.
    PUBillboardSettings& settings() { return settings_; }

private:
    PUBillboardSettings settings_;
    bool cullFace_ = true;
};

}  // namespace engine
