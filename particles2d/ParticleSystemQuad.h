#pragma once
// The drawable 2D particle system: its twin turns the particles into one textured quad each and
// draws them as one quad command (record 25), or once per 2D material of its chain (record
// 109, after the materials' changes went out as records 149). Game thread.
#include "particles2d/ParticleSystem.h"

namespace engine {

class ParticleSystemQuadProxy;

class ParticleSystemQuad : public ParticleSystem {
public:
    // An empty path makes a system without twin or file; null when the file does not load.
    static ParticleSystemQuad* create(const std::string& filePath, bool useExistFrame);
    // A system with a twin and no file.
    static ParticleSystemQuad* create();

    std::string getDescription() const override;
    void draw(const Mat4& transform, std::uint32_t flags) override;
    void setTotalParticles(std::int32_t count) override;
    void setSpriteFrame(SpriteFrame* frame) override;
    void setTexture(Texture2D* texture) override;
    void setTextureWithRect(Texture2D* texture, const Rect& rectInPoints);
    void drawWithMaterials(const Mat4& transform, std::uint32_t flags);

    ParticleSystemQuadProxy* getQuadProxy() const;

protected:
    ParticleSystemProxy* makeProxy() override;
};

}  // namespace engine
