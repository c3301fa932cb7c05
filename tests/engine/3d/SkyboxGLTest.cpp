// Sky boxes on the real render thread: the face seen along each axis in both modes, the depth
// test, the filter left by the level count, the mode and radiance-map edge cases, and the
// procedural sky's radiance map.
#include <cmath>
#include <cstdlib>

#include "engine/2d/Camera.h"
#include "engine/2d/CameraRecords.h"
#include "engine/2d/Scene.h"
#include "engine/3d/CameraBackgroundSkyBoxBrush.h"
#include "engine/base/Director.h"
#include "engine/3d/Skybox.h"
#include "engine/3d/SkyboxProxy.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLStateCache.h"
#include "spritex/FboTexture.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CubeFaces.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// One colour per face, in face order (+X, -X, +Y, -Y, +Z, -Z).
const Pixel kFaces[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                         {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};

// One row of the direction table. face indexes kFaces, so a test compares the centre pixel with
// kFaces[d.face]; forward and up must be unit length and perpendicular, because lookAlong does not
// normalise them.
struct Direction {
    float forward[3], up[3];
    int face;
};
// Looking along each axis, with an up vector across it.
const Direction kDirections[6] = {{{1, 0, 0}, {0, 1, 0}, 0},  {{-1, 0, 0}, {0, 1, 0}, 1}, {{0, 1, 0}, {0, 0, 1}, 2},
                                  {{0, -1, 0}, {0, 0, -1}, 3}, {{0, 0, 1}, {0, 1, 0}, 4}, {{0, 0, -1}, {0, 1, 0}, 5}};

// The camera-to-world rotation of a camera looking along forward (columns right, up, back).
dmath::Mat4 lookAlong(const Direction& d) {
    // The camera looks down its own -z, so the back column is minus forward. Right is then up x
    // back and the final up is back x right. For forward (0, 0, -1) and up (0, 1, 0), back is (0,
    // 0, 1), right (1, 0, 0) and up (0, 1, 0): the identity rotation.
    const float b[3] = {-d.forward[0], -d.forward[1], -d.forward[2]};
    const float r[3] = {d.up[1] * b[2] - d.up[2] * b[1], d.up[2] * b[0] - d.up[0] * b[2], d.up[0] * b[1] - d.up[1] * b[0]};
    const float u[3] = {b[1] * r[2] - b[2] * r[1], b[2] * r[0] - b[0] * r[2], b[0] * r[1] - b[1] * r[0]};
    dmath::Mat4 m;
    // Column-major storage: right fills elements 0 to 2, up 4 to 6 and back 8 to 10. The remaining
    // elements keep what the default constructor gave them.
    for (int i = 0; i < 3; ++i) m.m[i] = r[i], m.m[4 + i] = u[i], m.m[8 + i] = b[i];
    return m;
}

// Compares red, green and blue only; alpha never makes a difference here. Tests that care about
// alpha compare whole pixels with EXPECT_EQ instead.
bool near(Pixel a, Pixel b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
std::string text(Pixel p) { return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b); }

// Writes six single-coloured face images per test and holds a reference to each sky a test makes.
// GL work is posted to the render thread by onRenderThread, which flushes it before the test reads
// a result.
class SkyboxGLTest : public GLTestFixture {
protected:
    void SetUp() override {
        addSceneGraphCommandHandlers();  // the camera passes of the brush test
        GLTestFixture::SetUp();
        FboTexture::installEnvironmentMapGenerator();
        faces_ = writeCubeFaces(folder_.path(), kFaces);
    }
    void TearDown() override {
        // The injected failure is set through a static call, so it would outlive the test that set
        // level 0; -1 puts it back before the next test converts a map.
        FboTexture::failEnvironmentLevelForTest(-1);
        // Pairs with the retain in keep, one release per entry. It comes before the base TearDown,
        // so the skies let go while the fixture is still up.
        for (Skybox* sky : skies_) sky->release();
        GLTestFixture::TearDown();
    }

    template <class T>
    T* keep(T* sky) {
        // A null sky passes through without being stored, so the caller's own null assertion
        // reports it and TearDown never releases a null pointer.
        if (sky) sky->retain(), skies_.push_back(sky);
        return sky;
    }
    static void onRenderThread(const std::function<void()>& work) {
        // The callers' lambdas capture locals by reference, so the flush has to finish the work
        // before this returns. With an empty task it serves as a plain flush, letting earlier
        // changes reach the proxy before its getters are read.
        ThreadTaskManager::getInstance()->postRenderFlushTask(work);
        ThreadTaskManager::getInstance()->flushRenderThread();
    }
    // The sky drawn alone over a cleared back buffer, seen along the direction; the centre pixel.
    Pixel seen(Skybox* sky, const Direction& d, bool depthTest = false, float clearDepth = 1.0f) {
        onRenderThread([&] {
            GL::bindFramebuffer(0);
            glViewport(0, 0, kWidth, kHeight);
            glClearColor(0, 0, 0, 1);
            // glClear leaves the depth buffer alone while depth writes are masked off, so an
            // earlier draw that disabled them would otherwise leave stale depths here.
            glDepthMask(GL_TRUE);
            glClearDepth(clearDepth);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The clear depth is GL state that persists, so it goes back to 1.0; otherwise a test
            // passing 0.5 would change later clears.
            glClearDepth(1.0);
            renderCameraState().world = lookAlong(d);
            // Calls the proxy's draw directly, without a scene or a camera pass; the view
            // direction comes only from the world matrix set just above, and the depth test from
            // the argument rather than from the sky's own switch.
            sky->getProxy()->onDraw(dmath::Mat4(), Color3B{255, 255, 255}, depthTest);
        });
        return readPixel(kWidth / 2, kHeight / 2);
    }
    // Reads the filter from the texture object itself, so it reports whatever the last draw or
    // setup left there.
    GLint minFilterOf(Texture2DProxy* texture) {
        GLint filter = 0;
        onRenderThread([&] {
            GL::bindTexture2D(texture->getName());
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        });
        return filter;
    }

    platform::test::TempFolder folder_;
    CubeFacePaths faces_;
    std::vector<Skybox*> skies_;
};

TEST_F(SkyboxGLTest, EachAxisShowsItsFaceInBothModes) {
    Skybox* sky = keep(Skybox::create(faces_));
    ASSERT_NE(sky, nullptr);
    for (const Direction& d : kDirections) {
        const Pixel got = seen(sky, d);
        EXPECT_TRUE(near(got, kFaces[d.face], 2)) << "cube, face " << d.face << ": " << text(got);
    }
    // The source is the cube already set on the sky. The radiance map is a resampled picture of
    // it, so the second loop uses the default tolerance of 8 instead of 2.
    ASSERT_TRUE(sky->genRadianceMap(32, 1, false));
    sky->setRenderMode(SkyboxProxy::kRadianceMode);
    onRenderThread([] {});
    EXPECT_EQ(sky->getProxy()->getMode(), SkyboxProxy::kRadianceMode);
    for (const Direction& d : kDirections) {
        const Pixel got = seen(sky, d);
        EXPECT_TRUE(near(got, kFaces[d.face])) << "radiance map, face " << d.face << ": " << text(got);
    }
    // Back in mode 0 the cube is bound again at once.
    sky->setRenderMode(SkyboxProxy::kCubeMode);
    // No empty flush is needed after the switch: seen posts its draw behind it and flushes both.
    const Pixel back = seen(sky, kDirections[0]);
    EXPECT_TRUE(near(back, kFaces[0], 2)) << text(back);
}

TEST_F(SkyboxGLTest, TheDepthTestKeepsTheSkyBehindWhatIsDrawn) {
    Skybox* sky = keep(Skybox::create(faces_));
    ASSERT_NE(sky, nullptr);
    // Depth 0.5 already in the buffer: only a sky without depth test covers it.
    EXPECT_EQ(seen(sky, kDirections[5], true, 0.5f), (Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(near(seen(sky, kDirections[5], false, 0.5f), kFaces[5], 2));
    // With the buffer cleared to the farthest depth, 1.0, the tested sky must still pass, so
    // testing alone does not hide it.
    EXPECT_TRUE(near(seen(sky, kDirections[5], true, 1.0f), kFaces[5], 2));
    // The switch reaches the command only when it changes.
    sky->setDepthTest(false);
    onRenderThread([] {});
    // The command carries the switch as a depth value: 0 with the test off, 0xFFFFFFFF with it on.
    EXPECT_EQ(sky->getProxy()->getCommand().getDepth(), 0u);
    sky->setDepthTest(true);
    onRenderThread([] {});
    EXPECT_EQ(sky->getProxy()->getCommand().getDepth(), 0xFFFFFFFFu);
}

TEST_F(SkyboxGLTest, DrawingLeavesTheFilterOfTheLevelCount) {
    struct Case {
        int levels;
        GLint filter;
    };
    // Five levels must end on a mipmap filter and a single level on plain linear, since a
    // one-level texture has no chain to sample. The sky is drawn before the check because the
    // filter is examined as drawing leaves it.
    for (const Case& c : {Case{5, GL_LINEAR_MIPMAP_NEAREST}, Case{1, GL_LINEAR}}) {
        Skybox* sky = keep(Skybox::create(faces_));
        ASSERT_TRUE(sky->genRadianceMap(32, c.levels, true));
        sky->setRenderMode(SkyboxProxy::kRadianceMode);
        seen(sky, kDirections[4]);
        EXPECT_EQ(minFilterOf(sky->getRadianceMap()->getProxy()), c.filter) << c.levels;
    }
}

TEST_F(SkyboxGLTest, ModesAndMapsNeedWhatTheyShow) {
    Skybox* bare = keep(Skybox::create());
    ASSERT_NE(bare, nullptr);
    // Without a cube there is nothing to convert: the call fails and no map appears. Asking for
    // radiance mode without a map then leaves the proxy in cube mode.
    EXPECT_FALSE(bare->genRadianceMap(32, 1, false));
    EXPECT_EQ(bare->getRadianceMap(), nullptr);
    bare->setRenderMode(SkyboxProxy::kRadianceMode);
    onRenderThread([] {});
    EXPECT_EQ(bare->getProxy()->getMode(), SkyboxProxy::kCubeMode);
    // Both programs build.
    onRenderThread([] {
        // Runs as a render thread task because building a shader program needs the GL context.
        EXPECT_NE(SkyboxProxy::programFor(SkyboxProxy::kCubeMode), nullptr);
        EXPECT_NE(SkyboxProxy::programFor(SkyboxProxy::kRadianceMode), nullptr);
    });
    // A texture set later is shown.
    bare->setTexture(TextureCube::create(faces_));
    EXPECT_TRUE(near(seen(bare, kDirections[2]), kFaces[2], 2));
}

TEST_F(SkyboxGLTest, TheProceduralSkyBecomesARadianceMapInModeOne) {
    ProceduralSkybox* sky = keep(ProceduralSkybox::create());
    ASSERT_NE(sky, nullptr);
    // Three is below the smallest width paintProceduralSky accepts, which is four.
    EXPECT_FALSE(sky->initSky(3, 1, false));
    ASSERT_TRUE(sky->initSky(64, 1, false));
    Texture2D* map = sky->getRadianceMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getPixelsWide(), 64);
    // The map is twice as high as it is wide, 64 by 128, whereas the panorama from
    // paintProceduralSky is half as high as wide.
    EXPECT_EQ(map->getPixelsHigh(), 128);
    EXPECT_EQ(map->getPixelFormat(), PixelFormat::RGBA8888);
    const ProceduralSkyParams& p = sky->params();
    const Pixel up = seen(sky, kDirections[2]), down = seen(sky, kDirections[3]);
    // The test never calls setRenderMode, so initSky itself made the switch; the draws above have
    // already flushed it to the proxy.
    EXPECT_EQ(sky->getProxy()->getMode(), SkyboxProxy::kRadianceMode);
    EXPECT_TRUE(near(up, {p.skyTop.r, p.skyTop.g, p.skyTop.b, 255}, 6)) << text(up);
    EXPECT_TRUE(near(down, {p.groundBottom.r, p.groundBottom.g, p.groundBottom.b, 255}, 6)) << text(down);
    // The sun follows its parameters: at the zenith, looking up shows its colour.
    sky->setSunParams(90, 0, 1, 100);
    // A plain field write repaints nothing; the new colour and sun position show only after the
    // next initSky.
    sky->params().sun = {255, 0, 0, 255};
    ASSERT_TRUE(sky->initSky(64, 1, false));
    const Pixel sun = seen(sky, kDirections[2]);
    EXPECT_TRUE(near(sun, {255, 0, 0, 255}, 6)) << text(sun);
    stepUntil([] { getGameScheduler()->update(0.0f); }, [] { return true; });
    EXPECT_EQ(sky->getRadianceMap()->getResState(), Texture2D::kResLoaded);

    // A conversion that fails leaves the map failed.
    FboTexture::failEnvironmentLevelForTest(0);
    // Still succeeds, because the injected failure strikes later, during the conversion. It
    // reaches the texture as kResFailed once the render thread is flushed and the scheduler has
    // been stepped.
    ASSERT_TRUE(sky->initSky(64, 1, false));
    Texture2D* failed = sky->getRadianceMap();
    ThreadTaskManager::getInstance()->flushRenderThread();
    EXPECT_TRUE(stepUntil([] { getGameScheduler()->update(0.0f); },
                          [&] { return failed->getResState() == Texture2D::kResFailed; }));
}

TEST_F(SkyboxGLTest, ASkyBoxBrushPaintsBehindTheCamerasSceneInEveryDirection) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene->asDirectorScene(), true);
    Camera* camera = scene->getDefaultCamera();
    // The narrow details of the projection do not matter to the result, since only the centre
    // pixel is read and it lies on the view axis.
    camera->initPerspective(90, static_cast<float>(kWidth) / kHeight, 1, 1000);
    camera->setPosition3D({0, 0, 0});
    CameraBackgroundSkyBoxBrush* brush = CameraBackgroundSkyBoxBrush::create(faces_);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getBrushType(), CameraBackgroundBrush::kSkybox);
    EXPECT_EQ(brush->getSkybox()->getGlobalZOrder(), -10000);
    EXPECT_FALSE(brush->getSkybox()->getDepthTest());
    camera->setBackgroundBrush(brush);
    auto everyDirection = [&](int tolerance, const char* mode) {
        for (const Direction& d : kDirections) {
            // lookAt takes a target point; the camera sits at the origin, so the forward vector is
            // also a point straight ahead. Moving the camera would break this shortcut.
            camera->lookAt({d.forward[0], d.forward[1], d.forward[2]}, {d.up[0], d.up[1], d.up[2]});
            runFrameAndWait();
            const Pixel got = readPixel(kWidth / 2, kHeight / 2);
            EXPECT_TRUE(near(got, kFaces[d.face], tolerance)) << mode << ", face " << d.face << ": " << text(got);
        }
    };
    everyDirection(2, "cube");
    // The brush's sky in mode 1 shows its radiance map the same way.
    ASSERT_TRUE(brush->getSkybox()->genRadianceMap(32, 1, false));
    brush->getSkybox()->setRenderMode(SkyboxProxy::kRadianceMode);
    everyDirection(8, "radiance map");
    // Back to a depth brush: only the clear colour is left.
    camera->setBackgroundBrush(CameraBackgroundBrush::createDepthBrush(1.0f));
    runFrameAndWait();
    EXPECT_EQ(readPixel(kWidth / 2, kHeight / 2), (Pixel{0, 0, 0, 255}));
}

}  // namespace
}  // namespace engine::testing
