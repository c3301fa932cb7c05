// Radiance maps of cube textures: the map's size, format and levels, the faces it shows in
// each half, and a failed generation that leaves the map failed.
#include <climits>
#include <string>
#include <vector>

#include "engine/base/Configuration.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/renderer/TextureCube.h"
#include "spritex/FboTexture.h"
#include "tests/platform/TempFolder.h"
#include "tests/spritex/TexelOf.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/CubeFaces.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// One colour per face, in face order (+X, -X, +Y, -Y, +Z, -Z).
const Pixel kFaces[6] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                         {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};

// Each test gets its own folder of six 8 x 8 solid-colour faces and a cube made from them. SetUp
// retains the cube and TearDown releases it, so the pointer stays good for the whole test.
class CubeRadiance : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        FboTexture::installEnvironmentMapGenerator();
        const CubeFacePaths paths = writeCubeFaces(folder_.path(), kFaces, 8);
        cube_ = TextureCube::create(paths);
        cube_->retain();
    }
    void TearDown() override {
        // Undoes the level set by the failure test, so that an armed failure does not reach the
        // next test.
        FboTexture::failEnvironmentLevelForTest(-1);
        cube_->release();
        GLTestFixture::TearDown();
    }

    static void flush() { ThreadTaskManager::getInstance()->flushRenderThread(); }
    // Callers pass lambdas that fill their locals by reference and read them straight after, so
    // the work has to be flushed before this returns.
    static void onRenderThread(const std::function<void()>& work) {
        ThreadTaskManager::getInstance()->postRenderFlushTask(work);
        flush();
    }

    platform::test::TempFolder folder_;
    TextureCube* cube_ = nullptr;
};

// Allows 8 steps per colour channel and ignores alpha: a red of 247 passes for 255, 246 does not.
// A 5-bit channel has steps of about 255 / 31 = 8.2, so exact equality would be too strict for
// reduced formats.
bool near(Pixel a, Pixel b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

TEST_F(CubeRadiance, TheDefaultMapIs512By1024RGB565WithFiveLevels) {
    Texture2D* map = cube_->genDualParaboloid(512, 5, true);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getPixelsWide(), 512);
    EXPECT_EQ(map->getPixelsHigh(), 1024);
    EXPECT_EQ(map->getPixelFormat(), PixelFormat::RGB565);
    EXPECT_TRUE(map->hasMipmaps());
    EXPECT_EQ(map->getResState(), Texture2D::kResLoaded);
    flush();
    // Six entries for five levels: level 4 is 512 / 16 = 32 wide and 1024 / 16 = 64 high, and
    // level 5 must read as 0 x 0, which shows that no further level was allocated.
    std::vector<GLint> widths(6), heights(6);
    onRenderThread([&] {
        GL::bindTexture2D(map->getProxy()->getName());
        for (int level = 0; level < 6; ++level) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &widths[level]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &heights[level]);
        }
    });
    EXPECT_EQ(widths, (std::vector<GLint>{512, 256, 128, 64, 32, 0}));
    EXPECT_EQ(heights, (std::vector<GLint>{1024, 512, 256, 128, 64, 0}));
    EXPECT_EQ(map->getProxy()->getPixelFormat(), PixelFormat::RGB565);
}

TEST_F(CubeRadiance, EachHalfShowsTheFacesOfItsDirections) {
    // Size 32 gives a 32 x 64 map, so the halves are rows 0 to 31 and 32 to 63, with centres at
    // rows 16 and 48.
    Texture2D* map = cube_->genDualParaboloid(32, 1, false);
    ASSERT_NE(map, nullptr);
    flush();
    Pixel front, back, side;
    onRenderThread([&] {
        front = texelOf(map->getProxy(), 0, 16, 16);  // +Z at the centre of the lower half
        back = texelOf(map->getProxy(), 0, 16, 48);   // -Z at the centre of the upper half
        // Column 30 lies (30.5 - 16) / 16 = 0.91 of the way from the centre to the edge. By the
        // usual paraboloid formula that is a direction with x near 0.995 and z near 0.1, well
        // inside the +X face.
        side = texelOf(map->getProxy(), 0, 30, 16);   // nearly along +X
    });
    EXPECT_TRUE(near(front, kFaces[4])) << int(front.r) << "," << int(front.g) << "," << int(front.b);
    EXPECT_TRUE(near(back, kFaces[5])) << int(back.r) << "," << int(back.g) << "," << int(back.b);
    EXPECT_TRUE(near(side, kFaces[0])) << int(side.r) << "," << int(side.g) << "," << int(side.b);
}

// A map is size x 2 size: sizes below 1 or beyond what GL can hold give none, with one line each.
TEST_F(CubeRadiance, ASizeNoTextureCanHoldGivesNoMap) {
    CapturedErrors errors;
    const int largest = Configuration::getInstance()->getMaxTextureSize() / 2;
    // With a limit of 16384, largest is 8192 and the last case would need a height of 16386.
    // INT_MIN and INT_MAX cannot be doubled in an int, so the size itself has to be checked, not
    // the computed height.
    for (int size : {0, -1, INT_MIN, INT_MAX, largest + 1}) {
        EXPECT_EQ(cube_->genDualParaboloid(size, 5, true), nullptr) << size;
        // One capture spans all the sizes; the size is part of the text, so each count finds only
        // its own line.
        EXPECT_EQ(errors.count("TextureCube genDualParaboloid: size " + std::to_string(size) + " is not 1 to " +
                               std::to_string(largest)),
                  1)
            << errors.joined();
    }
}

TEST_F(CubeRadiance, AFailedGenerationLeavesTheMapFailedWithOneLine) {
    CapturedErrors errors;
    // Must be set before the map is asked for, as the flush below may run the generation.
    FboTexture::failEnvironmentLevelForTest(0);
    Texture2D* map = cube_->genDualParaboloid(16, 2, true);
    ASSERT_NE(map, nullptr);
    // Keeps the map alive while its state is polled after the failure.
    map->retain();
    EXPECT_EQ(map->getResState(), Texture2D::kResLoaded);
    flush();
    // The map still reads as loaded right after the call; the failed state is awaited by stepping
    // the scheduler, with a zero time step so that no game time passes.
    EXPECT_TRUE(stepUntil([] { getGameScheduler()->update(0.0f); },
                          [&] { return map->getResState() == Texture2D::kResFailed; }));
    EXPECT_EQ(errors.count("TextureCube genDualParaboloid failed!"), 1) << errors.joined();
    map->release();
}

}  // namespace
}  // namespace engine::testing
