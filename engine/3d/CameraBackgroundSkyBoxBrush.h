#pragma once
// The sky-box background brush: owns a sky box that is not in the scene graph and draws it
// behind the camera's scene (one sky record per pass, depth test off). Game thread.
#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/renderer/TextureCube.h"

namespace engine {

class Skybox;

class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
public:
    // The cube from the six faces (a face that cannot be read stays empty); autoreleased, or
    // null when the cube cannot be made.
    static CameraBackgroundSkyBoxBrush* create(const CubeFacePaths& paths);
    ~CameraBackgroundSkyBoxBrush() override;

    int getBrushType() const override { return kSkybox; }
    void drawBackground(Camera* camera) override;
    bool isValid() override { return textureValid_; }
    // Makes the sky box: global Z -10000, depth test off.
    bool init() override;
    virtual void setActived(bool actived) { actived_ = actived; }

    Skybox* getSkybox() const { return skybox_; }

private:
    Skybox* skybox_ = nullptr;
    bool textureValid_ = true;
    bool actived_ = true;
};

}  // namespace engine
