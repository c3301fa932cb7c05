// The director without a window or renderer: frames run inline, time, scenes, pause, the
// interpreter-lock discipline, the ordered purge and hooks.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Configuration.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/Director.h"
#include "engine/base/DirectorHashCombine.h"
#include "engine/base/DirectorApplication.h"
#include "engine/base/DirectorPurgeSteps.h"
#include "engine/base/DirectorScriptHost.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"

namespace engine {
namespace {

// The time the director sees. It runs on from test to test without a reset, which does no harm
// because frames use differences.
std::int64_t g_now = 0;
std::int64_t fakeClock() { return g_now; }
constexpr std::int64_t kSecond = 10000000;  // 100-ns units

// Stands for the program around the director: onFrame is the scripts' part of a frame, and moving
// the clock there makes that part seem to take time.
struct RecordingApplication : DirectorApplication {
    std::vector<float> frames;
    int restarts = 0;
    int released = 0;
    float interval = 0;
    std::int64_t workPerFrame = 0;  // how far the clock moves while the scripts run
    void onFrame(float dt) override {
        frames.push_back(dt);
        g_now += workPerFrame;
    }
    void reinitialize() override { ++restarts; }
    void releaseModules() override { ++released; }
    void setAnimationInterval(float seconds) override { interval = seconds; }
};

// Notes the calls of a scene's life in the order they come. The list belongs to the fixture and
// must outlive the scene, since the last calls may come from the purge in TearDown.
struct RecordingScene : DirectorScene {
    std::vector<std::string>* calls;
    explicit RecordingScene(std::vector<std::string>* log) : calls(log) {}
    void onEnter() override { calls->push_back("enter"); }
    void onEnterTransitionDidFinish() override { calls->push_back("enterDone"); }
    void onExit() override { calls->push_back("exit"); }
    void onExitTransitionDidStart() override { calls->push_back("exitStart"); }
    void cleanup() override { calls->push_back("cleanup"); }
    void visit(const dmath::Mat4&, std::uint32_t) override {}
    void render() override { calls->push_back("render"); }
    void renderNow() override {}
    void visitWithoutRender() override { calls->push_back("visitOnly"); }
};

struct RecordingRenderHooks : SceneRenderHooks {
    std::vector<std::string>* calls;
    explicit RecordingRenderHooks(std::vector<std::string>* log) : calls(log) {}
    void beforeSceneRender() override { calls->push_back("before"); }
    void afterSceneRender() override { calls->push_back("after"); }
};

// Counts how often the interpreter lock is given up and taken back. While it is released, saves
// are one ahead of restores; while it is held, the two are equal.
struct CountingLock : DirectorScriptHost {
    int saves = 0, restores = 0;
    int token = 7;
    void* saveThread() override {
        ++saves;
        return &token;
    }
    void restoreThread(void*) override { ++restores; }
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::getInstance();
        // The clock is set before startAnimation, so that real time does not enter the first
        // measurement.
        director->setClock(&fakeClock);
        director->setApplication(&application);
        director->startAnimation();
    }
    // The director ends as a program ends it, so the next test starts with a new one.
    void TearDown() override {
        // end only asks for the purge; the frame after it carries it out, and after that the
        // instance can go. Without that frame the scenes still held would not be purged.
        director->end();
        frame(0);
        Director::destroyInstance();
    }
    void frame(std::int64_t advance) {
        // The clock moves before the loop runs, so the advance is the time since the previous
        // frame.
        g_now += advance;
        director->mainLoop();
    }
    Director* director = nullptr;
    RecordingApplication application;
    // What the scenes record; kept until TearDown, whose purge calls the scenes still held.
    std::vector<std::string> calls;
};

TEST_F(DirectorTest, FramesRunWithoutARenderThreadAndMeasureTheirDelta) {
    frame(kSecond / 60);         // first frame after startAnimation: 0
    frame(kSecond / 50);         // 20 ms
    frame(61 * kSecond);         // the clock jumped: 1 s
    frame(-5 * kSecond);         // the clock went back: 0
    ASSERT_EQ(application.frames.size(), 4u);
    EXPECT_EQ(application.frames[0], 0.0f);
    EXPECT_NEAR(application.frames[1], 0.02f, 1e-6);
    EXPECT_EQ(application.frames[2], 1.0f);
    EXPECT_EQ(application.frames[3], 0.0f);
    EXPECT_EQ(director->getTotalFrames(), 4u);
    // The running time adds up the corrected deltas, 0 + 0.02 + 1 + 0, and not the way the clock
    // went.
    EXPECT_NEAR(director->getRunningTime(), 1.02, 1e-5);
}

TEST_F(DirectorTest, QueuedGameThreadFunctionsRunInTheFrameAndPausedFramesSkipTheScheduler) {
    int calls = 0;
    director->getScheduler()->performFunctionInGameThread([&] { ++calls; });
    frame(kSecond / 60);
    EXPECT_EQ(calls, 1);
    director->pause();
    // A function posted during a pause is kept, not lost: it waits through the paused frame and
    // runs in the first one after resume.
    director->getScheduler()->performFunctionInGameThread([&] { ++calls; });
    frame(kSecond / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(application.frames.size(), 2u);  // the scripts' frame still runs
    director->resume();
    frame(kSecond / 60);
    EXPECT_EQ(calls, 2);
}

TEST_F(DirectorTest, PauseKeepsTheIntervalOfTheFirstCallAndResumeRestoresIt) {
    director->setAnimationInterval(1.0f / 30);
    director->pause();
    // The second pause must not save the paused interval of 0.25 as the one to return to;
    // otherwise resume would leave the director at four frames a second.
    director->pause();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    EXPECT_FLOAT_EQ(application.interval, 0.25f);
    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 30);
    // A whole second has passed on the clock, but resume starts the measurement anew, so the
    // scripts do not get the time of the pause as a jump.
    frame(kSecond);
    EXPECT_EQ(application.frames.back(), 0.0f);  // the first frame after a resume
}

// A frame rate whose interval is past a second stalled the frames: those give 60 frames a
// second; one past 1000 (an infinite one too) runs a frame at every 1 ms pass of the run loop.
TEST_F(DirectorTest, TheConfiguredFrameRateGivesAnIntervalFromAMillisecondToASecond) {
    Configuration* configuration = Configuration::getInstance();
    // At 1 frame a second the interval is just inside the limit and is kept. 0.5 gives 2 s, which
    // is past it, so 60 frames a second are used instead; 2000 gives 0.5 ms and is raised to 1 ms.
    // Zero, negative numbers and NaN give no usable interval and fall back to 60 as well.
    const struct {
        double fps;
        float interval;
    } cases[] = {{30, 1.0f / 30}, {1, 1.0f},          {1000, 0.001f},     {0.5, 1.0f / 60},
                 {1e-9, 1.0f / 60}, {2000, 0.001f},    {0, 1.0f / 60},     {-30, 1.0f / 60},
                 {std::nan(""), 1.0f / 60}, {INFINITY, 0.001f}};
    for (const auto& c : cases) {
        configuration->setValue("engine.fps", ConfigValue(c.fps));
        director->initValues();
        EXPECT_FLOAT_EQ(director->getAnimationInterval(), c.interval) << c.fps;
        // The pair checks that the corrected interval is the one saved by pause, not the
        // configured rate.
        director->pause();
        director->resume();
        EXPECT_FLOAT_EQ(director->getAnimationInterval(), c.interval) << c.fps << " after a pause";
    }
    // The configuration is not renewed with the director, so the rate is put back for the tests
    // that follow.
    configuration->setValue("engine.fps", ConfigValue(60));
    director->initValues();
}

TEST_F(DirectorTest, ScenesEnterAtTheNextFrameAndPoppingTheLastOneEndsTheProgram) {
    // Scenes are reference-counted. The test keeps the reference it got from new, so it may still
    // use the pointers after the director has dropped a scene, and gives it back with release at
    // the end.
    auto* first = new RecordingScene(&calls);
    auto* second = new RecordingScene(&calls);
    director->runWithScene(first);
    // runWithScene only notes the scene; it becomes the running one when the next frame begins.
    EXPECT_EQ(director->getRunningScene(), nullptr);
    frame(kSecond / 60);
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "enterDone", "render"}));

    director->replaceScene(second);
    director->replaceScene(second);  // already the next scene: nothing changes
    calls.clear();
    frame(kSecond / 60);
    // The old scene leaves completely, clean-up included, before the new one enters, and the new
    // one is drawn in the same frame. The second replaceScene adds no calls and no stack entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"exitStart", "exit", "cleanup", "enter", "enterDone", "render"}));
    EXPECT_EQ(director->getSceneStackSize(), 1u);

    // The stack is empty after this, which asks for the end of the program. The purge itself waits
    // for the next frame, here the one in TearDown.
    director->popScene();
    EXPECT_TRUE(director->isPurgeRequested());
    first->release();
    second->release();
}

TEST_F(DirectorTest, NotRenderStillRunsScriptsAndSwitchesScenesButOnlyVisits) {
    auto* scene = new RecordingScene(&calls);
    director->setNotRender(true);
    director->runWithScene(scene);
    frame(kSecond / 60);
    // The scene enters as usual, but the drawing call is replaced by a visit without render.
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "enterDone", "visitOnly"}));
    EXPECT_EQ(application.frames.size(), 1u);
    scene->release();
}

TEST_F(DirectorTest, SceneRenderHooksWrapTheRenderOnlyWhenASceneIsDrawn) {
    RecordingRenderHooks hooks(&calls);
    director->setSceneRenderHooks(&hooks);
    frame(kSecond / 60);  // no running scene yet
    // With no scene running, the hooks stay silent as well.
    EXPECT_TRUE(calls.empty());

    auto* scene = new RecordingScene(&calls);
    director->runWithScene(scene);
    frame(kSecond / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter", "enterDone", "before", "render", "after"}));

    calls.clear();
    director->setNotRender(true);
    frame(kSecond / 60);
    // The hooks belong to drawing, so a frame that only visits the scene leaves them out.
    EXPECT_EQ(calls, (std::vector<std::string>{"visitOnly"}));
    director->setNotRender(false);
    // The hooks are a local object and the director lives until TearDown, so they are taken out
    // before they go out of scope; the frame below shows the render without them.
    director->setSceneRenderHooks(nullptr);
    calls.clear();
    frame(kSecond / 60);
    EXPECT_EQ(calls, (std::vector<std::string>{"render"}));
    scene->release();
}

TEST_F(DirectorTest, EachFrameStepTakesTheLockItNeedsAndLeavesItReleased) {
    CountingLock lock;
    director->setScriptHost(&lock);
    director->setThreadsEnabled(true);
    // This is the one save without a restore. If the frame pairs its own takes and releases, the
    // difference is still 1 after it.
    director->releasePythonLock();
    ASSERT_FALSE(director->isPythonLockHeld());
    frame(kSecond / 60);
    EXPECT_FALSE(director->isPythonLockHeld());
    EXPECT_EQ(lock.saves, lock.restores + 1);
    EXPECT_GE(lock.restores, 2);  // the frame's script part and its end-of-frame part
    // Taking the lock back is the missing restore and makes the counts equal.
    director->acquirePythonLock();
    EXPECT_TRUE(director->isPythonLockHeld());
    EXPECT_EQ(lock.saves, lock.restores);
    // The host is a local object, so the director must let go of it before TearDown runs another
    // frame.
    director->setScriptHost(nullptr);
}

TEST_F(DirectorTest, WithThreadsModeOffTheLockIsNeverReleased) {
    CountingLock lock;
    director->setScriptHost(&lock);
    director->setThreadsEnabled(false);
    // Neither asking for the release nor setting the state by hand has an effect here: the lock
    // counts as held and the host is not called.
    director->releasePythonLock();
    director->setLockHeldState(false);
    EXPECT_TRUE(director->isPythonLockHeld());
    EXPECT_EQ(lock.saves, 0);
    director->setScriptHost(nullptr);
}

TEST_F(DirectorTest, PurgeRunsTheRegisteredStepsByNumberBetweenItsOwn) {
    // The table is the process's: the steps stay registered after the test, and then do nothing.
    auto order = std::make_shared<std::vector<std::string>>();
    // The steps hold the list weakly: once the test is over the lock fails and they do nothing,
    // where a reference would be left dangling.
    const std::weak_ptr<std::vector<std::string>> seen = order;
    auto note = [seen](const char* text) {
        if (auto steps = seen.lock()) steps->push_back(text);
    };
    // Added as 15, 1, 13 and run as 1, 13, 15: the number decides, not the order of registration.
    // The step also learns that this purge is a full one.
    addDirectorPurgeStep(15, "late", [note](bool full) { note(full ? "late-full" : "late"); });
    addDirectorPurgeStep(1, "first", [note](bool) { note("first"); });
    addDirectorPurgeStep(13, "modules", [note](bool) { note("after-application"); });
    auto* scene = new RecordingScene(&calls);
    director->runWithScene(scene, true);
    director->end();
    // The purge takes the place of a normal frame. Afterwards the director is marked invalid and
    // the request is cleared.
    frame(kSecond / 60);
    EXPECT_EQ(*order, (std::vector<std::string>{"first", "after-application", "late-full"}));
    EXPECT_EQ(application.released, 1);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 0u);
    EXPECT_TRUE(director->isInvalid());
    EXPECT_FALSE(director->isPurgeRequested());
    // Scene released by the purge: exit and clean-up ran.
    EXPECT_EQ(calls.back(), "cleanup");
    scene->release();
}

TEST_F(DirectorTest, RestartRunsTheApplicationsRestartInsteadOfAFrame) {
    director->restart();
    frame(kSecond / 60);
    EXPECT_EQ(application.restarts, 1);
    // The frame is used up by the restart, so the scripts' part did not run.
    EXPECT_TRUE(application.frames.empty());
}

TEST_F(DirectorTest, ConvertingToTheWindowAndBackGivesThePoint) {
    // The size comes before the projection: setProjection needs it and changes nothing when a side
    // is zero.
    director->setWinSize({960, 640});
    director->setProjection(Director::kProjection2D);
    // The points include both ends of the window. Small errors are allowed because the way there
    // and back goes through floating-point matrices.
    for (dmath::Vec2 point : {dmath::Vec2{0, 0}, dmath::Vec2{100, 200}, dmath::Vec2{959, 1}}) {
        const dmath::Vec2 back = director->convertToUI(director->convertToGL(point));
        EXPECT_NEAR(back.x, point.x, 1e-2);
        EXPECT_NEAR(back.y, point.y, 1e-2);
    }
    // The window's top-left corner is the GL point (0, height).
    const dmath::Vec2 corner = director->convertToGL({0, 0});
    EXPECT_NEAR(corner.x, 0, 1e-3);
    EXPECT_NEAR(corner.y, 640, 1e-2);
}

TEST_F(DirectorTest, ProjectionWithAZeroWindowSizeChangesNothing) {
    // One side of zero is enough to refuse the change: the matrix stays and the director still
    // names the old projection.
    director->setWinSize({0, 640});
    const dmath::Mat4 before = director->getMatrix(MatrixStack::Projection);
    director->setProjection(Director::kProjection3D);
    EXPECT_EQ(director->getMatrix(MatrixStack::Projection), before);
    EXPECT_EQ(director->getProjection(), Director::kProjection2D);
}

TEST_F(DirectorTest, MatrixStacksPushCopiesAndPopEmpties) {
    const dmath::Mat4 scale = [] {
        dmath::Mat4 m;
        m.m[0] = 2;
        return m;
    }();
    director->loadMatrix(MatrixStack::ModelView, scale);
    // The push doubles the top entry, so the multiplication changes the copy to 4 and the pop
    // brings back the 2 underneath.
    director->pushMatrix(MatrixStack::ModelView);
    director->multiplyMatrix(MatrixStack::ModelView, scale);
    EXPECT_EQ(director->getMatrix(MatrixStack::ModelView).m[0], 4);
    director->popMatrix(MatrixStack::ModelView);
    EXPECT_EQ(director->getMatrix(MatrixStack::ModelView).m[0], 2);
    director->popMatrix(MatrixStack::ModelView);
    // The pop before this one took the last entry, so this one meets an empty stack and does
    // nothing. Reading the top of an empty stack gives the identity.
    director->popMatrix(MatrixStack::ModelView);
    EXPECT_EQ(director->getMatrixStackDepth(MatrixStack::ModelView), 0u);
    EXPECT_EQ(director->getMatrix(MatrixStack::ModelView), dmath::Mat4::identity());
}

// Keeps the arguments of each call. They are copied into a vector because the storage behind an
// initializer list ends with the call. An answer of nullopt stands for a hook that called nothing.
struct RecordingHook : DirectorHook {
    std::vector<std::vector<DirectorHookArg>> calls;
    std::optional<std::int64_t> answer = 1;
    std::optional<std::int64_t> call(std::initializer_list<DirectorHookArg> arguments) override {
        calls.emplace_back(arguments);
        return answer;
    }
};

TEST_F(DirectorTest, WindowStateAndTerminationReachTheHooksOnce) {
    auto background = std::make_shared<RecordingHook>();
    auto terminate = std::make_shared<RecordingHook>();
    director->setHook(DirectorHookKind::EnterBackground, background);
    director->setHook(DirectorHookKind::WillTerminate, terminate);
    director->onEnterBackground();
    EXPECT_TRUE(director->isInBackground());
    EXPECT_EQ(director->getCrashInfo()["IsInBackGround"], "True");
    EXPECT_EQ(background->calls.size(), 1u);
    director->willTerminate();
    // The second call is swallowed: the hook hears of the termination once.
    director->willTerminate();
    EXPECT_EQ(terminate->calls.size(), 1u);
}

TEST_F(DirectorTest, BackgroundFetchAnswersTheHooksResultOrZero) {
    // Without a hook the answer is false, the same as for a hook that gives no result.
    EXPECT_FALSE(director->onBackgroundFetch());
    auto hook = std::make_shared<RecordingHook>();
    director->setHook(DirectorHookKind::BackgroundFetch, hook);
    EXPECT_TRUE(director->onBackgroundFetch());
    hook->answer = std::nullopt;  // nothing called: the default
    EXPECT_FALSE(director->onBackgroundFetch());
}

TEST_F(DirectorTest, MemoryWarningRunsAtTheNextFrameWithTheHookAndTheTexturePurge) {
    // Static, so that the step below needs no capture: the director keeps the step beyond the end
    // of this function, when a local list would be gone.
    static std::vector<int> removed;
    removed.clear();
    director->addRemoveUnusedStep([](std::uint8_t flags) { removed.push_back(flags); });
    auto hook = std::make_shared<RecordingHook>();
    director->setHook(DirectorHookKind::MemoryWarning, hook);
    // The warnings only leave a request behind. However many come before the next frame, that
    // frame calls the hook once and runs the removal once, with flag 2.
    for (int i = 0; i < 21; ++i) director->receiveMemoryWarning();
    EXPECT_TRUE(hook->calls.empty());
    frame(kSecond / 60);
    ASSERT_EQ(hook->calls.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(hook->calls[0][0]), 0);
    EXPECT_EQ(removed, std::vector<int>{2});
    EXPECT_EQ(director->getCrashInfoLocked().count("MemoryWarning0x0505"), 1u);

    // Requests made before the same frame are joined: 1 and 2 become 3 in a single call of the
    // step.
    director->requestRemoveUnused(1);
    director->requestRemoveUnused(2);
    frame(kSecond / 60);
    EXPECT_EQ(removed, (std::vector<int>{2, 3}));
}

TEST_F(DirectorTest, FrameOverTimeHookGetsTheWorkTimeAboveTheThreshold) {
    auto hook = std::make_shared<RecordingHook>();
    director->setHook(DirectorHookKind::FrameOverTime, hook);
    director->enableFrameOverTimeCheck(true, 0.05f);
    // The 40 ms of work stay below the threshold of 50 ms, so the hook is not called.
    application.workPerFrame = kSecond / 25;  // 40 ms
    frame(kSecond / 60);
    EXPECT_TRUE(hook->calls.empty());
    application.workPerFrame = kSecond / 10;  // 100 ms
    director->appendIOTaskMsg("load a\n");
    frame(kSecond / 60);
    ASSERT_EQ(hook->calls.size(), 1u);
    // The hook gets the time the work took, in seconds. The advance of the clock before the frame
    // is not part of it, or the value would be near 0.117.
    EXPECT_NEAR(std::get<double>(hook->calls[0][0]), 0.1, 1e-3);
    // The collected task messages are emptied with the frame that was over time.
    EXPECT_TRUE(director->getIOTaskMsg().empty());
}

TEST_F(DirectorTest, AnOpenedUrlWaitsForItsHookWithoutItsScheme) {
    // There is no hook yet, but the address is accepted and kept.
    EXPECT_TRUE(director->handleOpenUrl("zqgame://room/7", "hello"));
    auto hook = std::make_shared<RecordingHook>();
    director->setOpenUrlHook(hook);
    // Setting the hook delivers the kept address at once, without waiting for a frame. The scheme
    // and its separator are cut off; the second argument arrives as it was passed.
    ASSERT_EQ(hook->calls.size(), 1u);
    EXPECT_EQ(std::get<std::string>(hook->calls[0][0]), "room/7");
    EXPECT_EQ(std::get<std::string>(hook->calls[0][1]), "hello");
    director->setOpenUrlHook(hook);  // delivered once: nothing pending any more
    EXPECT_EQ(hook->calls.size(), 1u);
}

TEST_F(DirectorTest, ANotificationWithoutHookIsKeptInTheConfigurationUntilOneIsSet) {
    director->onNotification(true, 4, false, "payload");
    // The notification is handled in the frame, not in the call that reports it. As no hook is set
    // by then, it goes into the configuration.
    frame(kSecond / 60);
    Configuration* configuration = Configuration::getInstance();
    EXPECT_EQ(configuration->getValue("LaunchByNotifiType").asInt(), 4);
    EXPECT_EQ(configuration->getValue("LaunchByNotifiUserInfo").asString(), "payload");
    auto hook = std::make_shared<RecordingHook>();
    director->setNotificationHook(hook);
    // Unlike an opened address, a kept notification needs a frame after the hook is set. The
    // arguments arrive in the order of onNotification.
    frame(kSecond / 60);
    ASSERT_EQ(hook->calls.size(), 1u);
    EXPECT_EQ(std::get<bool>(hook->calls[0][0]), true);
    EXPECT_EQ(std::get<std::int64_t>(hook->calls[0][1]), 4);
    EXPECT_EQ(std::get<std::string>(hook->calls[0][3]), "payload");
}

TEST(DirectorHash, FloatCombineTreatsBothZerosAlikeAndMixesTheSeed) {
    // The two zeros compare equal but differ in their sign bit, so a hash of the raw bytes would
    // give equal values different hashes.
    EXPECT_EQ(hashCombineFloat(17, 0.0f), hashCombineFloat(17, -0.0f));
    EXPECT_NE(hashCombineFloat(17, 1.0f), hashCombineFloat(17, 0.0f));
    EXPECT_NE(hashCombineFloat(17, 1.0f), hashCombineFloat(18, 1.0f));
    // FNV-1a of four zero bytes is 0x4B95F515; with seed 0 the combine adds the golden ratio.
    EXPECT_EQ(hashCombineFloat(0, 0.0f), 0x4B95F515u + 0x9E3779B9u);
}

TEST(DirectorMemoryProbe, HostAllocationSucceedsForSmallSizesAndRefusesNegativeOnes) {
    EXPECT_TRUE(Director::tryAllocMemory(0));
    EXPECT_TRUE(Director::tryAllocMemory(8));
    // A negative size is refused; turned into an unsigned one it would become a huge request.
    EXPECT_FALSE(Director::tryAllocMemory(-1));
}

// A director destroyed without its end runs what was posted for its game thread while it is
// whole, though something else still holds its scheduler (which would run it later).
TEST(DirectorDestruction, FunctionsPostedForTheGameThreadRunWhileTheDirectorIsWhole) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The extra reference keeps the scheduler alive past the director, so a function still in its
    // queue could run when the director is gone.
    scheduler->retain();
    bool ranWithTheDirector = false;
    // Notes whether the director still exists at the moment the function runs. If it did not run
    // during destroyInstance, the flag would still be false at the check.
    scheduler->performFunctionInGameThread([&] { ranWithTheDirector = Director::hasInstance(); });
    Director::destroyInstance();
    EXPECT_TRUE(ranWithTheDirector);
    // Gives back the extra reference taken above; the delete queue is then purged so that nothing
    // released here is left for later.
    scheduler->release();
    getDeleteQueue().purge();
}

}  // namespace
}  // namespace engine
