// The director on the real render thread: deletion behind the fence, the GPU probe of Mesa,
// the display-memory probe, the pre-pass records of the GL defaults, and a director held past
// its end that is given the next window.
#include <signal.h>

#include <atomic>

#include "engine/base/Configuration.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Fence.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureReadback.h"
#include "tests/support/ConfigurationOverride.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

using testing::GLTestFixture;

class DirectorRenderThreadTest : public GLTestFixture {};

// A game object with a render-thread twin: its last release posts its fence.
class ObjectWithTwin : public Ref {
public:
    explicit ObjectWithTwin(bool* destroyed) : destroyed_(destroyed) {}
    ~ObjectWithTwin() override { *destroyed_ = true; }
    void onRelease() override { fence_.post(); }
    bool isSafeToDelete() override { return fence_.isPassed(); }

private:
    RenderFence fence_;
    bool* destroyed_;
};

TEST_F(DirectorRenderThreadTest, AnObjectWithATwinIsDeletedOnlyAfterItsFence) {
    bool destroyed = false;
    auto* object = new ObjectWithTwin(&destroyed);
    runFrame();
    object->release();
    // This frame's purge runs before the hand-off that carries the fence task.
    runFrame();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(getDeleteQueue().size(), 1u);
    // Once the render thread ran the frame's tasks, the next purge deletes it.
    ThreadTaskManager::getInstance()->flushRenderThread();
    runFrame();
    EXPECT_TRUE(destroyed);
}

TEST_F(DirectorRenderThreadTest, TheRenderThreadHasItsOwnSignalStackForCrashReports) {
    // Without one, a stack overflow on the render thread would leave no report.
    stack_t stack{};
    int answer = -1;
    ThreadTaskManager::getInstance()->postRenderFlushTask([&] { answer = sigaltstack(nullptr, &stack); });
    ThreadTaskManager::getInstance()->flushRenderThread();
    ASSERT_EQ(answer, 0);
    EXPECT_EQ(stack.ss_flags & SS_DISABLE, 0);
    EXPECT_GT(stack.ss_size, 0u);
}

TEST_F(DirectorRenderThreadTest, ConfigurationProbedMesaWhileTheContextWasCurrent) {
    Configuration* configuration = Configuration::getInstance();
    EXPECT_FALSE(configuration->getValue("gl.version").asString().empty());
    EXPECT_FALSE(configuration->getValue("gl.renderer").asString().empty());
    EXPECT_GT(configuration->getMaxTextureSize(), 0);
    EXPECT_GT(configuration->getMaxTextureUnits(), 0);
    EXPECT_EQ(configuration->isGL3(), Configuration::versionIsGL3(configuration->getValue("gl.version").asString()));
    EXPECT_TRUE(configuration->checkForGLExtension("GL_ARB"));
    EXPECT_EQ(configuration->getValue("render.vbo_size").asInt(), 32768);
    EXPECT_EQ(configuration->getValue("render.index_vbo_size").asInt(), 49152);
}

TEST_F(DirectorRenderThreadTest, ATestCanTakeGL3AwayFromMesaAndGiveItBack) {
    testing::ProbeAnswers answers = testing::readDriverAnswers();
    ASSERT_FALSE(answers.version.empty());
    const bool mesaGL3 = Configuration::versionIsGL3(answers.version);
    answers.version = "2.1 Mesa";
    answers.compressedFormats.clear();
    testing::probeConfigurationWith(answers);
    EXPECT_FALSE(Configuration::getInstance()->isGL3());
    EXPECT_FALSE(Configuration::getInstance()->supportsETC());
    testing::probeConfigurationWith(testing::readDriverAnswers());
    EXPECT_EQ(Configuration::getInstance()->isGL3(), mesaGL3);
}

struct AnswerHook : DirectorHook {
    std::atomic<int> calls{0};
    bool success = false;
    std::int64_t error = -1;
    std::optional<std::int64_t> call(std::initializer_list<DirectorHookArg> arguments) override {
        auto it = arguments.begin();
        success = std::get<bool>(*it++);
        error = std::get<std::int64_t>(*it);
        ++calls;
        return 0;
    }
};

TEST_F(DirectorRenderThreadTest, DisplayMemoryProbeAnswersOnTheGameThread) {
    for (int megabytes : {0, 10}) {
        auto hook = std::make_shared<AnswerHook>();
        director()->tryAllocDisplayMemory(megabytes, hook);
        for (int frame = 0; frame < 10 && hook->calls == 0; ++frame) runFrameAndWait();
        ASSERT_EQ(hook->calls, 1) << megabytes;
        EXPECT_TRUE(hook->success);
        EXPECT_EQ(hook->error, 0);
    }
}

TEST_F(DirectorRenderThreadTest, DisplayMemoryProbeWithoutHostMemoryAnswersFailure) {
    std::pair<bool, int> answer{true, 0};
    ThreadTaskManager::getInstance()->postRenderFlushTask([&] {
        answer = Renderer::getInstance()->probeDisplayMemory(8, [](std::size_t) -> void* { return nullptr; });
    });
    ThreadTaskManager::getInstance()->flushRenderThread();
    EXPECT_FALSE(answer.first);
    EXPECT_EQ(answer.second, 1);
}

// The probe's textures go through the state cache: a draw after it that binds the texture the
// cache holds on the unit left active finds it bound there.
TEST_F(DirectorRenderThreadTest, DisplayMemoryProbeLeavesTheBindingsTheStateCacheHolds) {
    GLuint held = 0, boundAfter = 0;
    bool probed = false;
    ThreadTaskManager::getInstance()->postRenderFlushTask([&] {
        glGenTextures(1, &held);
        GL::invalidateStateCache();
        GL::bindTexture2DN(1, held);
        probed = Renderer::getInstance()->probeDisplayMemory(4).first;
        GL::bindTexture2DN(1, held);
        GLint name = 0;
        glActiveTexture(GL_TEXTURE1);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        boundAfter = static_cast<GLuint>(name);
        GL::invalidateStateCache();
        glDeleteTextures(1, &held);
    });
    ThreadTaskManager::getInstance()->flushRenderThread();
    EXPECT_TRUE(probed);
    EXPECT_NE(held, 0u);
    EXPECT_EQ(boundAfter, held);
}

TEST_F(DirectorRenderThreadTest, GLDefaultsRunInThePrePassAndLeaveDepthTestOff) {
    std::atomic<int> depthTest{-1};
    director()->setGLDefaultValues();
    ThreadTaskManager::getInstance()->postRenderTask([&] {
        // Render tasks run after the pre-pass records of the frame.
        depthTest = glIsEnabled(GL_DEPTH_TEST) ? 1 : 0;
    });
    runFrameAndWait();
    EXPECT_EQ(depthTest, 0);
    EXPECT_FALSE(StateBlock::_glState->depthWrite);  // the clear leaves depth writes off
}

TEST_F(DirectorRenderThreadTest, FlushRunsPendingWorkAndComesBackWithTheAnswer) {
    std::atomic<bool> ran{false};
    ThreadTaskManager::getInstance()->postRenderFlushTask([&] { ran = Renderer::getInstance()->isRenderThread(); });
    ThreadTaskManager::getInstance()->flushRenderThread();
    EXPECT_TRUE(ran);
}

// The fixture's start and end called by the test, for one window after another; an end the
// test did not reach runs when it goes.
class FixtureLifetime : public GLTestFixture {
public:
    using GLTestFixture::director;
    using GLTestFixture::readPixel;
    using GLTestFixture::runFrameAndWait;
    using GLTestFixture::SetUp;
    using GLTestFixture::TearDown;
    ~FixtureLifetime() override { TearDown(); }
    void TestBody() override {}
};

// A script that keeps the director (its wrapper held by callables the engine holds) keeps it
// past the program's end, and the next window is given to that director: its frames are drawn
// in the new window's context and what it makes there is real.
TEST(DirectorAfterItsEnd, TheNextWindowsFramesAndObjectsAreOfThatWindowsContext) {
    Director* held = nullptr;
    {
        FixtureLifetime first;
        first.SetUp();
        held = first.director();
        held->retain();
        held->setClearColor(0, 0, 1, 1);
        first.runFrameAndWait();
        ASSERT_EQ(first.readPixel(10, 10), (testing::Pixel{0, 0, 255, 255}));
    }
    ASSERT_TRUE(Director::hasInstance());
    FixtureLifetime second;
    second.SetUp();
    // The first end dropped the director's own reference; the second one drops this test's.
    ASSERT_EQ(second.director(), held);
    held->setClearColor(1, 0, 1, 1);
    second.runFrameAndWait();
    for (auto [x, y] : {std::pair{0, 0}, {33, 20}, {63, 47}})
        EXPECT_EQ(second.readPixel(x, y), (testing::Pixel{255, 0, 255, 255})) << x << "," << y;

    const std::uint8_t texels[] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 4};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(texels, sizeof texels, PixelFormat::RGBA8888, 2, 2, {2, 2}));
    second.runFrameAndWait();
    EXPECT_EQ(getTexturePixel(*texture, 1, 0), (TexelColor{40, 50, 60, 255}));
    EXPECT_EQ(getTexturePixel(*texture, 1, 1), (TexelColor{1, 2, 3, 4}));
    texture->release();
}

}  // namespace
}  // namespace engine
