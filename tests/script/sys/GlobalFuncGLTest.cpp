// GL capability switches posted from the game thread run on the render thread, in call order.
#include <GL/gl.h>

#include "engine/base/ThreadTaskManager.h"
#include "script/sys/GlobalFunc.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

using GlobalFuncGLTest = GLTestFixture;

TEST_F(GlobalFuncGLTest, SwitchesRunOnTheRenderThreadInCallOrder)
{
    // Culling and dithering are switched on and then off, so they end off just when the calls keep
    // their order; reversed, both would end on.
    GlobalFunc::glEnable(GL_CULL_FACE);
    GlobalFunc::glEnable(GL_POLYGON_OFFSET_LINE);
    GlobalFunc::glDisable(GL_CULL_FACE);
    GlobalFunc::glEnable(GL_DITHER);
    GlobalFunc::glDisable(GL_DITHER);
    GlobalFunc::glEnable(GL_LINE_SMOOTH);
    // Each flag starts as the opposite of what is expected, so a query that never ran fails the
    // test.
    bool cull = true, offset = false, dither = true, smooth = false;
    GLenum error = GL_NO_ERROR;
    // The task writes to these locals by reference, so the render thread is flushed before they
    // are read.
    GlobalFunc::PostRenderTask([&] {
        cull = glIsEnabled(GL_CULL_FACE);
        offset = glIsEnabled(GL_POLYGON_OFFSET_LINE);
        dither = glIsEnabled(GL_DITHER);
        smooth = glIsEnabled(GL_LINE_SMOOTH);
        error = glGetError();
    });
    runFrameAndWait();
    ThreadTaskManager::getInstance()->flushRenderThread();
    EXPECT_FALSE(cull);
    EXPECT_TRUE(offset);
    EXPECT_FALSE(dither);
    EXPECT_TRUE(smooth);
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace engine::testing
