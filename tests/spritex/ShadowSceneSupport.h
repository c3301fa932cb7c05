#pragma once
// A shadow-map scene on the real render thread, shared by the shadow pass tests of meshes and of
// 3D sprites: the global effect manager with a directional light along (0, -1, -1), a main
// camera of flag 2 looking down at the origin, and, for the casting tests, a ground square the
// main camera sees that receives the light's map.
#include <algorithm>
#include <vector>

#include "engine/2d/Camera.h"
#include "engine/3d/Light3D.h"
#include "engine/3d/ShadowTexture.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/FrameBuffer.h"
#include "spritex/GlobalEffectManager.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/engine/3d/MeshDrawSupport.h"

namespace engine::testing {

struct ShadowTestCaster : ShadowCaster {
    void refreshGroundShadows() override {}
};

struct ShadowTestReceiver : ShadowReceiver {
    ShadowTexture* map = nullptr;
    ShadowTexture* getShadowTexture() const override { return map; }
    void setShadowTexture(ShadowTexture* texture) override { map = texture; }
};

constexpr int kShadowMapSize = 32;

class ShadowPasses : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        installGlobalEffects();
        manager_ = GlobalEffectManager::getInstance();
        manager_->setShadowTextureSize(kShadowMapSize, kShadowMapSize);
        manager_->setShadowTargetCameraFlag(1);  // flag 2
        main_ = Camera::createPerspective(60, 64.0f / 48.0f, 1, 1000);
        main_->setCameraFlag(2);
        main_->setPosition3D({0, 100, 200});
        main_->lookAt({0, 0, 0}, {0, 1, 0});
        scene_->addChild(main_);
        light_ = BaseLight::create(LightType::Directional);
        light_->retain();
        light_->setDirection({0, -1, -1});
        // Switched on (so shadow-type changes bring it back) but without its map, which each test
        // asks for when it needs one.
        light_->enableShadow(true);
        manager_->removeShadowLight(light_);
        // An upright red wall at the origin, drawn by the light camera only.
        wall_ = layer(kRed, -40, 0, 80, 40);
        wall_->setCameraMask(ShadowTexture::kLightCameraFlag);
        scene_->addChild(wall_);
    }
    void TearDown() override {
        manager_->reset();
        light_->release();
        RenderGroupPixels::TearDown();
    }
    // The map's colour texels, or its depths x 255 in the red channel.
    std::vector<Pixel> readMap(ShadowTexture* map, bool depth) {
        std::vector<Pixel> texels(kShadowMapSize * kShadowMapSize);
        FrameBufferProxy* frameBuffer = map->getFrameBuffer()->getProxy();
        onRenderThread([&] {
            frameBuffer->applyFBO();
            if (depth) {
                std::vector<float> values(texels.size());
                glReadPixels(0, 0, kShadowMapSize, kShadowMapSize, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
                for (std::size_t i = 0; i < values.size(); ++i)
                    texels[i] = {static_cast<std::uint8_t>(values[i] * 255.0f + 0.5f), 0, 0, 255};
            } else {
                glReadPixels(0, 0, kShadowMapSize, kShadowMapSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            }
            frameBuffer->restoreFBO();
        });
        return texels;
    }
    static long countOf(const std::vector<Pixel>& texels, Pixel value) {
        return std::count(texels.begin(), texels.end(), value);
    }
    ShadowTexture* activate(ShadowTestCaster& caster, ShadowTestReceiver& receiver) {
        manager_->addShadowCaster(&caster);
        manager_->addShadowReceiver(&receiver, light_->getLightFlag());
        scene_->addLight(light_);
        manager_->setShadowType(0);  // registers the scene's shadow-casting lights
        ShadowTexture* map = manager_->findShadowTexture(light_);
        // Mesh casters test and write depth themselves; the 2D wall does under the camera's switch.
        if (map) map->getLightCamera()->setDepthTest(true);
        return map;
    }

    GlobalEffectManager* manager_ = nullptr;
    Camera* main_ = nullptr;
    BaseLight* light_ = nullptr;
    LayerColor* wall_ = nullptr;
};

// A mesh drawn unlit, in the 3D queues, by a node of the cameras in mask.
inline MeshTestNode* meshNode(Mesh* mesh, std::uint16_t mask) {
    auto* node = createNode<MeshTestNode>();
    node->lit = false;
    node->in3DQueues = true;
    node->addMesh(mesh);
    node->setCameraMask(mask);
    return node;
}

// A flat square facing up at height 0, side 2 x half.
inline Mesh* groundSquare(float half) {
    return Mesh::createWithArrays({-half, 0, half, half, 0, half, half, 0, -half, -half, 0, -half},
                                  {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3},
                                  AABB{{-half, 0, -half}, {half, 0, half}});
}

// A white ground square of side 300 that the main camera sees, receiving the light's map in the
// shadow colour 0.25. A 60-unit caster centred at height 40 shades the ground 40 units towards
// -z of its foot, over z -100 to 20.
class ShadowGround : public ShadowPasses {
protected:
    void SetUp() override {
        ShadowPasses::SetUp();
        // The map spans the main camera's view out to the draw distance: texels of a few units.
        manager_->setShadowTextureSize(256, 256);
        hadDepthTextures_ = Configuration::getInstance()->supportsDepthTexture();
        if (!depthTextureMap_) Configuration::getInstance()->setSupportsDepthTexture(false);
        map_ = activate(caster_, receiver_);
        ASSERT_NE(map_, nullptr);
        wall_->setVisible(false);
        manager_->setShadowColor(0.25f, 0.25f, 0.25f, 1.0f);
        ground_ = meshNode(groundSquare(150), 2);
        scene_->addChild(ground_);
        ground_->meshes().front()->setShadowLight(map_);
    }
    void TearDown() override {
        Configuration::getInstance()->setSupportsDepthTexture(hadDepthTextures_);
        ShadowPasses::TearDown();
    }
    // The window's pixel where the main camera shows the point.
    Pixel seen(Vec3 point) {
        const Vec3 at = main_->project(point, {float(kWidth), float(kHeight)});
        return readPixel(int(at.x), int(at.y));
    }

    // Set before SetUp: false makes the map colour with the depth packed in.
    bool depthTextureMap_ = true;
    bool hadDepthTextures_ = true;
    ShadowTestCaster caster_;
    ShadowTestReceiver receiver_;
    ShadowTexture* map_ = nullptr;
    MeshTestNode* ground_ = nullptr;
};

}  // namespace engine::testing
