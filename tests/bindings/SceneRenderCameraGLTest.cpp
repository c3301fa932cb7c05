// CScene.RenderCamera with the real render thread: one visit through the camera, then a flush.
#include <cstdint>

#include "ResourceGLHost.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"

namespace engine::testing {
namespace {

using SceneRenderCamera = ResourceBindingGLTest;

// The id of the record that ends at the buffer's end when it is the 4-byte flush marker.
std::uint16_t lastFlushMarkerId(const ZQCommandBuffer& buffer) {
    const std::uint8_t* header = buffer.dataAt(buffer.getUsedSize() - kHeaderOnlyRecordSize, 4);
    return header ? readCommandField<std::uint16_t>(header, 0) : 0;
}

TEST_F(SceneRenderCamera, VisitsThroughTheCameraAndFlushesAlsoWithoutOne) {
    run("s = CScene(); cam = s.GetDefaultCamera()");
    const ZQCommandBuffer& buffer = *Director::getInstance()->getCommandBuffer();
    std::uint32_t before = buffer.getUsedSize();
    run("s.RenderCamera(None)");
    EXPECT_EQ(buffer.getUsedSize(), before + kHeaderOnlyRecordSize);  // the flush marker alone
    EXPECT_EQ(lastFlushMarkerId(buffer), core_command::kFlushMarker);

    before = buffer.getUsedSize();
    run("s.RenderCamera(cam)");
    const std::uint8_t* first = buffer.dataAt(before, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(readCommandField<std::uint16_t>(first, 0), 1);  // the pass begins with the camera records
    EXPECT_GT(buffer.getUsedSize(), before + kHeaderOnlyRecordSize);
    EXPECT_EQ(lastFlushMarkerId(buffer), core_command::kFlushMarker);
    EXPECT_EQ(raised("s.RenderCamera()"), "TypeError");
}

}  // namespace
}  // namespace engine::testing
