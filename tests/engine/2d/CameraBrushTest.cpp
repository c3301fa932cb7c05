// Camera background brushes on the record stream: the depth brush every camera starts with
// clears only when asked to, with its own depth; a camera with a frame buffer clears that
// instead of asking its brush.
#include "SceneGraphTestSupport.h"

#include "engine/2d/Camera.h"
#include "engine/2d/CameraBackgroundBrush.h"
#include "engine/2d/Scene.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlersCore.h"

namespace engine::testing {
namespace {

class CameraBrush : public SceneGraphTest {
protected:
    // The depths of the record-6 clears written by one render of the scene.
    std::vector<float> depthClears(Scene* scene) {
        clearRecords();
        scene->render();
        std::vector<float> depths;
        const std::vector<std::uint16_t> ids = recordIds();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == core_command::kCamClearBackground)
                depths.push_back(readCommandField<float>(recordAt(i), CamClearBackgroundRecord::kDepth));
        return depths;
    }
};

TEST_F(CameraBrush, TheDepthBrushClearsOnlyWithTheCameraSwitch) {
    Scene* scene = Scene::create();
    scene->onEnter();
    Camera* camera = scene->getDefaultCamera();
    ASSERT_NE(camera->getBackgroundBrush(), nullptr);
    EXPECT_EQ(camera->getBackgroundBrush()->getBrushType(), CameraBackgroundBrush::kDepth);
    EXPECT_TRUE(depthClears(scene).empty());
    camera->setClearDepthBeforeRender(true);
    EXPECT_EQ(depthClears(scene), std::vector<float>{1.0f});
    EXPECT_EQ(depthClears(scene), std::vector<float>{1.0f});  // once per pass

    camera->setBackgroundBrush(CameraBackgroundBrush::createDepthBrush(0.25f));
    EXPECT_EQ(depthClears(scene), std::vector<float>{0.25f});
    // The plain brush paints nothing; no brush at all neither.
    auto* plain = new CameraBackgroundBrush();
    camera->setBackgroundBrush(plain);
    plain->release();
    EXPECT_EQ(plain->getBrushType(), CameraBackgroundBrush::kNone);
    EXPECT_TRUE(depthClears(scene).empty());
    camera->setBackgroundBrush(nullptr);
    EXPECT_TRUE(depthClears(scene).empty());
}

}  // namespace
}  // namespace engine::testing
