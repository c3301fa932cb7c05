/*
 * Makes a camera background from six cube faces by handing the loaded cube to a sky box the brush
 * owns, and draws that box with an identity transform when asked.
 */
#include "engine/3d/CameraBackgroundSkyBoxBrush.h"

#include "engine/3d/Skybox.h"

namespace engine {

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create(const CubeFacePaths& paths) {
    TextureCube* cube = TextureCube::create(paths);
    if (!cube) return nullptr;
    auto* brush = new CameraBackgroundSkyBoxBrush();
    brush->init();
    if (brush->skybox_) brush->skybox_->setTexture(cube);
    brush->autorelease();
    return brush;
}

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush() {
    if (skybox_) skybox_->release();
}

bool CameraBackgroundSkyBoxBrush::init() {
    Skybox* sky = Skybox::create();
    if (!sky) return false;
    // Retained before the old box goes; a failed create has already returned with the old one
    // kept.
    sky->retain();
    sky->setDepthTest(false);
    if (skybox_) skybox_->release();
    skybox_ = sky;
    return true;
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera*) {
    if (textureValid_ && skybox_) skybox_->draw(Mat4(), 0);
}

}  // namespace engine
