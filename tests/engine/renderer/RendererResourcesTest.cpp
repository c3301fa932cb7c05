// What the renderer makes and keeps on the render thread: the white and van der Corput
// textures, and the commands that run at the start of every frame.
#include <atomic>
#include <vector>

#include "engine/base/Configuration.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2DProxy.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

class RendererResourcesTest : public testing::GLTestFixture {
protected:
    // Runs the work on the render thread and comes back after the flush. The callers capture
    // locals by reference and read them next, so the work must be finished by then.
    static void onRenderThread(std::function<void()> work) {
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        manager->postRenderFlushTask(std::move(work));
        manager->flushRenderThread();
    }
};

// A plain TEST is enough because the table is computed without a GL context. The radical inverse
// mirrors the bits of the index behind the binary point: 1 gives 0.1 in binary, or 0.5; 2 is 10
// and gives 0.01, or 0.25; 3 gives 0.11, or 0.75; 4 gives 0.001, or 0.125.
TEST(RendererTables, TheVanDerCorputTableIsTheRadicalInverseOfEachIndex) {
    const std::array<float, 512> table = Renderer::vanDerCorputTable();
    EXPECT_EQ((std::vector<float>(table.begin(), table.begin() + 5)),
              (std::vector<float>{0.0f, 0.5f, 0.25f, 0.75f, 0.125f}));
    // Index 511 is nine one-bits, so its value is 1 - 1/512, the largest in the table.
    EXPECT_FLOAT_EQ(table[511], 0.998046875f);
}

// The texture holds the table at the precision of its pixel format.
TEST_F(RendererResourcesTest, TheVanDerCorputTextureHoldsTheTable) {
    if (!Configuration::getInstance()->supportsTextureFloat()) GTEST_SKIP() << "no float textures";
    // The table's values lie from 0 up to below 1, so entries left at -1 by a failed read fail the
    // comparison.
    std::vector<float> table(512, -1.0f);
    Texture2DProxy* first = nullptr;
    Texture2DProxy* second = nullptr;
    onRenderThread([&] {
        first = Renderer::getInstance()->getOrCreateVdCCacheTexProxy();
        second = Renderer::getInstance()->getOrCreateVdCCacheTexProxy();
        // Leaves just the lambda; the null pointer is then reported by the ASSERT on the test's
        // thread.
        if (!first) return;
        glBindTexture(GL_TEXTURE_2D, first->getName());
        // Reads the red channel of level 0 back as floats. The vector has room for 512 of them,
        // which fits a texture 512 wide and one row high.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, table.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getPixelsWide(), 512);
    const std::array<float, 512> expected = Renderer::vanDerCorputTable();
    // Steps of 37 sample 14 entries, from 0 to 481, with odd and even indexes among them. The
    // tolerance of 1/255 is one step of an 8-bit channel.
    for (std::size_t i = 0; i < expected.size(); i += 37) EXPECT_NEAR(table[i], expected[i], 1.0 / 255) << i;
}

TEST_F(RendererResourcesTest, TheWhiteTextureIsMadeOnceAndKept) {
    Texture2DProxy* first = nullptr;
    Texture2DProxy* second = nullptr;
    onRenderThread([&] {
        first = Renderer::getInstance()->getOrCreateWhiteTexProxy();
        second = Renderer::getInstance()->getOrCreateWhiteTexProxy();
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first->getName(), 0u);
    EXPECT_EQ(first->getPixelsWide(), 1);
}

// A full purge ends the textures of this context; the next use (in the next context after a
// restart) makes them again instead of binding names the old context deleted.
TEST_F(RendererResourcesTest, AFullInvalidationDeletesBothTexturesAndTheNextUseMakesThemAgain) {
    // The answers are collected in call order on the render thread, where the GL context is, and
    // compared later as one list.
    std::vector<int> live;
    std::vector<std::uint8_t> pixel(4, 0);
    onRenderThread([&] {
        Renderer* renderer = Renderer::getInstance();
        // The GL names are copied out because the textures behind them are asked about again after
        // the purge.
        const GLuint white = renderer->getOrCreateWhiteTexProxy()->getName();
        const GLuint table = renderer->getOrCreateVdCCacheTexProxy()->getName();
        live = {glIsTexture(white), glIsTexture(table)};
        renderer->invalidateStateCache(true);
        live.push_back(glIsTexture(white));
        live.push_back(glIsTexture(table));
        Texture2DProxy* again = renderer->getOrCreateWhiteTexProxy();
        // glIsTexture is true only for a name that has been bound at least once, so this shows a
        // texture that was really made and not just a reserved name. The new name is not compared
        // with the old one, since GL may hand out a deleted name again.
        live.push_back(glIsTexture(again->getName()));
        glBindTexture(GL_TEXTURE_2D, again->getName());
        // One RGBA pixel of bytes fills the four elements exactly. They start at 0, so the 255s
        // must come from the texture.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    });
    EXPECT_EQ(live, (std::vector<int>{GL_TRUE, GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE}));
    EXPECT_EQ(pixel, (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

TEST_F(RendererResourcesTest, FrameBeginCommandsRunEveryFrameUntilRemoved) {
    std::atomic<int> runs{0};
    CustomCommand command;
    command.func = [&] { ++runs; };
    // The renderer is given the address of a local, so the command has to be removed before the
    // test returns.
    onRenderThread([&] { Renderer::getInstance()->addFrameBeginCommand(&command); });
    runFrameAndWait();
    runFrameAndWait();
    EXPECT_EQ(runs, 2);
    onRenderThread([&] { Renderer::getInstance()->removeFrameBeginCommand(&command); });
    runFrameAndWait();
    // Two flushes and three frames leave the count at 2: the flushes that add and remove the
    // command do not run it, and neither does the frame after the removal.
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace engine
