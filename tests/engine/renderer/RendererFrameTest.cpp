// The renderer's part of the frame on the real render thread: the clear colour written by the
// director reaches the pixels, records run on the render thread, buffers change hands.
#include <atomic>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/BuiltinMatrices.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/RendererCommands.h"
#include "engine/renderer/GLHeaders.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

using testing::GLTestFixture;
using testing::Pixel;

class RendererFrameTest : public GLTestFixture {};

TEST_F(RendererFrameTest, ClearColourOfTheDirectorIsWhatThePixelsShow) {
    director()->setClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    runFrameAndWait();
    EXPECT_EQ(readPixel(0, 0), (Pixel{255, 0, 0, 255}));
    // The far corner is read as well as the origin, so a clear that covers just part of the window
    // fails.
    EXPECT_EQ(readPixel(kWidth - 1, kHeight - 1), (Pixel{255, 0, 0, 255}));

    // A second colour shows that the value is taken again for the new frame; full blue, 1.0, must
    // read back as 255 in the third component.
    director()->setClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    runFrameAndWait();
    EXPECT_EQ(readPixel(kWidth / 2, kHeight / 2), (Pixel{0, 0, 255, 255}));
}

TEST_F(RendererFrameTest, RenderTasksRunOnTheRenderThreadBeforeTheFrameRecords) {
    // The flag is written on the render thread and read here, hence the atomic. It starts false,
    // so a task that never ran fails the check below.
    std::atomic<bool> onRenderThread{false};
    ThreadTaskManager::getInstance()->postRenderTask(
        [&] { onRenderThread = Renderer::getInstance()->isRenderThread(); });
    runFrameAndWait();
    EXPECT_TRUE(onRenderThread);
    // The same question asked from the test's own thread gives false, which proves that the true
    // above came from another thread.
    EXPECT_FALSE(Renderer::getInstance()->isRenderThread());
}

TEST_F(RendererFrameTest, EveryHandOffExchangesTheTwoBuffersAndCountsTheFrame) {
    // This address marks the buffer the game side holds before the hand-off; the checks below
    // follow it to the renderer and back.
    ZQCommandBuffer* gameSide = director()->getCommandBuffer();
    const std::int32_t framesBefore = Renderer::getInstance()->getFrameCount();
    runFrame();
    EXPECT_NE(director()->getCommandBuffer(), gameSide);
    EXPECT_EQ(Renderer::getInstance()->getCommandBuffer(), gameSide);
    // A flush exchanges them as a frame does.
    ThreadTaskManager::getInstance()->flushRenderThread();
    EXPECT_EQ(director()->getCommandBuffer(), gameSide);
    // One runFrame and one flush make two, so a flush counts as a frame.
    EXPECT_EQ(Renderer::getInstance()->getFrameCount(), framesBefore + 2);
}

// Records 37 and 38: the suspend finds only the stencil test on and turns it off; a second
// suspend finds both off and remembers nothing, so the resume turns only the stencil test on.
TEST_F(RendererFrameTest, SuspendAndResumeRecordsSwitchOnlyTheTestsThatWereOn) {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    // Posts the task and flushes at once. The callers read what the task wrote straight
    // afterwards, so they depend on the task having run when the flush returns.
    auto onRenderThread = [manager](auto task) {
        manager->postRenderFlushTask(task);
        manager->flushRenderThread();
    };
    // Suspend and resume records share one layout and differ just in their id, so one writer
    // serves both. The record goes into the buffer the director holds at that moment, which means
    // it must be written before the frame that should execute it.
    auto writeSwitch = [this](std::uint16_t id) {
        std::uint8_t* record = beginCommandRecord(*director()->getCommandBuffer(), ScissorSwitchRecord::kSize, id, 0);
        writeCommandField(record, ScissorSwitchRecord::kGlobalZ, 0.0f);
    };
    // Minus one is neither on nor off, so a read that did not take place cannot pass for a result.
    std::atomic<int> stencil{-1}, scissor{-1};
    auto readTests = [&] {
        stencil = glIsEnabled(GL_STENCIL_TEST) ? 1 : 0;
        scissor = glIsEnabled(GL_SCISSOR_TEST) ? 1 : 0;
    };
    // The stencil test is switched on by a direct GL call that the renderer does not see, so its
    // cache is refreshed to match before the records run.
    onRenderThread([] {
        glEnable(GL_STENCIL_TEST);
        Renderer::getInstance()->refreshGLStateCache();
    });
    writeSwitch(renderer_command::kSuspendScissor);
    runFrameAndWait();
    onRenderThread(readTests);
    EXPECT_EQ(stencil, 0);

    // Both records go into one frame, in this order. The stencil test ends up on although the
    // suspend just before the resume found it off, so what the first suspend noted must survive
    // the second.
    writeSwitch(renderer_command::kSuspendScissor);
    writeSwitch(renderer_command::kResumeScissor);
    runFrameAndWait();
    onRenderThread(readTests);
    EXPECT_EQ(stencil, 1);
    EXPECT_EQ(scissor, 0);
}

TEST_F(RendererFrameTest, TheDepthTestRecordSetsThe2DDepthStateTheQueuesDrawWith) {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    std::atomic<int> depthTest{-1}, depthWrite{-1};
    auto read2DState = [&] {
        manager->postRenderFlushTask([&] {
            depthTest = RenderQueues::getInstance()->isDepthTestFor2D() ? 1 : 0;
            depthWrite = RenderQueues::getInstance()->isDepthWriteFor2D() ? 1 : 0;
        });
        manager->flushRenderThread();
    };
    // The write flag is expected to be 1 although the second argument is false, so that argument
    // must not be read as the depth write switch.
    director()->setDepthTest(true, false);
    runFrameAndWait();
    read2DState();
    EXPECT_EQ(depthTest, 1);
    EXPECT_EQ(depthWrite, 1);
    director()->setDepthTest(false, false);
    runFrameAndWait();
    read2DState();
    EXPECT_EQ(depthTest, 0);
}

TEST_F(RendererFrameTest, BuiltinUniformsTakeTheRenderersModelViewAndCameraView) {
    dmath::Mat4 modelView, cameraView;
    // The two matrices differ in separate elements, 12 and 13, so a mix-up of model view and
    // camera view would fail the comparison.
    modelView.m[12] = 3.0f;
    cameraView.m[13] = -2.0f;
    std::atomic<bool> same{false};
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask([&] {
        // Setting and comparing happen inside one task, so no frame can put its own matrices in
        // between.
        Renderer::getInstance()->setModelViewMatrix(modelView);
        Renderer::getInstance()->setCameraViewMatrix(cameraView);
        same = builtinMatrices().modelView() == modelView && builtinMatrices().cameraView() == cameraView;
    });
    manager->flushRenderThread();
    EXPECT_TRUE(same);
}

}  // namespace
}  // namespace engine
