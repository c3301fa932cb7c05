#pragma once
// The model renderer: one 3D sprite of the named model per alive particle, turned by the
// system's rotation and the particle's orientation and scaled so the model's box takes the
// particle's width, height and depth. Sprites are made as more particles live and kept until
// reset; a model that cannot be loaded at the first render leaves the renderer invisible until
// the system starts again. Its twin only holds state. Game thread.
#include <string>
#include <vector>

#include "particles3d/PURender.h"

namespace engine {

class Sprite3D;
struct PUParticle3D;

// Where a model of the given box size stands for the particle: rotation (the system's, then the
// particle's orientation), a scale of the particle's size over the box size (0 on flat axes),
// the particle's position. Box sizes below 0.0001 are flat.
Mat4 PUModelParticleMatrix(const Quaternion& systemRotation, const PUParticle3D& particle, const Vec3& boxSize);

class PUParticle3DModelRender : public PURender {
public:
    // Autoreleased; null when its twin cannot be made.
    static PUParticle3DModelRender* create(const std::string& modelFile, const std::string& textureFile = "");
    ~PUParticle3DModelRender() override;

    void render(const Mat4& transform, ParticleSystem3D* system) override;
    // Drops the sprites; the next render makes them again.
    void reset() override;
    void setDrawOrderKey(std::uint32_t key) override;
    void setGlobalZOrder(float z) override;
    void enableRenderFlag(std::uint16_t bits) override;
    void disableRenderFlag(std::uint16_t bits) override;
    PURender* clone() override;

    const std::vector<Sprite3D*>& getSprites() const { return sprites_; }
    const Vec3& getSpriteSize() const { return spriteSize_; }
    const std::string& getModelFile() const { return modelFile_; }
    const std::string& getTextureFile() const { return textureFile_; }

private:
    PUParticle3DModelRender();
    // A sprite of the model dressed with the renderer's and the system's settings, or null.
    Sprite3D* createSprite(ParticleSystem3D* system);
    // Retained and kept; false when none could be made.
    bool appendSprite(ParticleSystem3D* system);
    void dropSprites();
    void bloomSprites(bool on);

    std::vector<Sprite3D*> sprites_;  // one reference each, entered
    std::string modelFile_;
    std::string textureFile_;
    Vec3 spriteSize_;
};

}  // namespace engine
