// The scissor box set in points reaches GL on the render thread and reads back the same.
#include "engine/window/GLViewImpl.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

class GLViewScissorTest : public testing::GLTestFixture {};

TEST_F(GLViewScissorTest, TheBoxSetInPointsReadsBackFromTheRenderThread) {
    view()->setScissorInPoints(2, 3, 10, 20);
    runFrameAndWait();
    const dmath::Rect box = view()->getScissorRect();
    EXPECT_FLOAT_EQ(box.x, 2);
    EXPECT_FLOAT_EQ(box.y, 3);
    EXPECT_FLOAT_EQ(box.width, 10);
    EXPECT_FLOAT_EQ(box.height, 20);
}

}  // namespace
}  // namespace engine
