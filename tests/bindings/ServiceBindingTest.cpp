// CLocationManager, CVideoManager, CVideoRecordManager and CWatchDelegate as scripts use them:
// each request answers its callback before returning, dead bound methods get nothing, and
// the background clock ticks on its own thread at its rate.
#include <chrono>
#include <filesystem>

#include "BindingTestHost.h"
#include "script/RefObject.h"
#include "script/ServiceObjects.h"
#include "bindings/WatchDelegate.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

class ServiceBindingTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        run("calls = []\n"
            "def note(*args): calls.append(args)\n"
            "class Listener:\n"
            "    def start(self, *args): calls.append(('start',) + args)\n"
            "    def finish(self, *args): calls.append(('finish',) + args)\n");
    }
    void TearDown() override {
        WatchDelegate::destroyInstance();
        LocationManager::destroyInstance();
        BindingTest::TearDown();
    }
};

TEST_F(ServiceBindingTest, LocationRequestsAnswerAtOnce) {
    run("loc = CLocationManager.GetInstance()");
    EXPECT_EQ(evalLong("loc is CLocationManager.GetInstance()"), 1);
    struct Case {
        const char* call;
        const char* calls;
    } cases[] = {
        {"loc.StartUpdateLocations(0, note)", "[(0, 0.0, 0.0, 0.0, 0)]"},
        {"loc.StartUpdateLocations(1, note, accuracyType=2, distanceFilter=5.0, minTime=1.0, useGaodeLocation=True)",
         "[(0, 0.0, 0.0, 0.0, 0)]"},
        {"loc.GetAroundSearch(30.5, 120.25, callback=note)", "[(0, [], 'not support win32')]"},
        {"loc.GetAroundSearch(30.5, 120.25)", "[]"},
        {"loc.RequestGPSPermission(note, True)", "[(1,)]"},
        {"loc.RequestGPSPermission(42, True)", "[]"},
        {"loc.StopUpdateLocations(); loc.GetAroundSearchNextPage(); loc.SetApiKey('key')", "[]"},
    };
    for (const Case& c : cases) {
        run(std::string("calls.clear(); ") + c.call);
        EXPECT_EQ(evalText("calls"), c.calls) << c.call;
    }
    EXPECT_EQ(evalText("loc.IsGPSEnabled()"), "0");
    // Destroy drops the callbacks; a new request still answers.
    run("calls.clear(); loc.Destroy(); loc.RequestGPSPermission(note, False)");
    EXPECT_EQ(evalText("calls"), "[(1,)]");
    // The purge releases the singleton; the next GetInstance makes another.
    run("old = loc");
    LocationManager::destroyInstance();
    EXPECT_EQ(evalLong("CLocationManager.GetInstance() is not old"), 1);
}

TEST_F(ServiceBindingTest, MoviesReportStartThenFinish) {
    run("v = CVideoManager(); listener = Listener()\n"
        "v.SetCallback(listener.start, listener.finish)\n"
        "v.PlayMovieWithFile('intro.mp4')\n"
        "v.PlayMovieWithURL('https://example.org/intro.mp4')");
    EXPECT_EQ(evalText("calls"), "[('start',), ('finish', 0), ('start',), ('finish', 0)]");
    // Bound methods are held weakly: once the listener is gone nothing is called.
    run("calls.clear(); del listener; v.PlayMovieWithFile('intro.mp4')");
    EXPECT_EQ(evalText("calls"), "[]");
    // Plain callables are held; a non-callable leaves its slot empty; the touch callback never runs.
    run("v.SetCallback(lambda: calls.append('f'), 'not callable'); v.SetOnTouchCallback(note)\n"
        "v.PlayMovieWithFile('intro.mp4')");
    EXPECT_EQ(evalText("calls"), "['f']");
    // An error in a callback is printed; the call goes on.
    run("def broken(): raise ValueError('bad start')\n"
        "calls.clear(); v.SetCallback(broken, note); v.PlayMovieWithFile('intro.mp4')");
    EXPECT_EQ(evalText("calls"), "[(0,)]");
    EXPECT_EQ(logCount("bad start"), 1);
    run("v.SetScalingMode(1); v.CancelPlaying(); v.CloseVideo(); v.SetAnimSkipBtn('skip.png', 1.0, 2.0)\n"
        "v.SetViewRect(0.0, 0.0, 10.0, 10.0); v.SetSoundPlayableInMuteMode(True); v.SetAutoClose(False)\n"
        "v.OpenSysMoviePlayerView('intro.mp4', isNetURL=True); v.SetMovieVolume(0.5); v.SetLoop(True)");
    EXPECT_EQ(raised("v.PlayMovieWithFile(3)"), "TypeError");
}

TEST_F(ServiceBindingTest, RecordingDoesNothing) {
    run("r = CVideoRecordManager(); r.SetCallback(note); r.StartRecord('out.mp4'); r.StopRecord()\n"
        "r.SetRecordViewRect(0.0, 0.0, 1.0, 1.0); r.SetVideoFrameSize(640, 480)");
    EXPECT_EQ(evalText("calls"), "[]");
    // A dead wrapper warns with the engine's method label.
    Python::PyRef recorder = eval("r");
    reinterpret_cast<Python::PyRefObject*>(recorder.get())->ref->detachPyObject();
    EXPECT_EQ(evalText("(r.StartRecord('out.mp4'), r.SetVideoFrameSize(1, 1))"), "(None, None)");
    drainLog();
    EXPECT_EQ(logCount("Warning: VideoRecordManager startRecord failed!"), 1);
    EXPECT_EQ(logCount("Warning: VideoRecordManager SetVideoFrameSize failed!"), 1);
}

int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST_F(ServiceBindingTest, ClockTicksOnItsOwnThread) {
    run("w = CWatchDelegate.Get()");
    EXPECT_EQ(evalLong("w is CWatchDelegate.Get()"), 1);
    EXPECT_EQ(evalText("w.GetTotalFrames()"), "0.0");
    const int before = threadCount();
    const auto started = std::chrono::steady_clock::now();
    run("w.SetupThread(); w.SetupThread()");
    EXPECT_EQ(threadCount(), before + 1);
    auto total = [&] { return std::stod(evalText("w.GetTotalFrames()")); };
    ASSERT_TRUE(stepUntil([] {}, [&] { return total() >= 0.5; }));
    // Never ahead of the wall clock by more than a sleep's truncation (16 ms sleeps count 1/60 s).
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(total(), elapsed * 1.05 + 0.05);

    // At 30 a second every tick adds 1/30; 0 is refused with one line and the rate stays.
    run("w.SetRate(30)");
    {
        CapturedErrors errors;
        run("w.SetRate(0); w.SetRate(-5)");
        EXPECT_EQ(errors.count("WatchDelegate::setRate"), 2);
        EXPECT_TRUE(errors.contains("the rate stays 30"));
    }
    // The tick already waiting still adds 1/60; every later one 1/30.
    for (int change = 0; change < 2; ++change) {
        const double seen = total();
        ASSERT_TRUE(stepUntil([] {}, [&] { return total() != seen; }));
    }
    const double base = total();
    ASSERT_TRUE(stepUntil([] {}, [&] { return total() >= base + 0.3; }));
    const double steps = (total() - base) * 30.0;
    EXPECT_NEAR(steps, std::round(steps), 0.05) << total() << " " << base;

    // Release joins the thread; the next clock starts again from 0.
    run("CWatchDelegate.Release()");
    EXPECT_EQ(threadCount(), before);
    run("w2 = CWatchDelegate.Get()");
    EXPECT_EQ(evalLong("w2 is not w"), 1);
    EXPECT_EQ(evalText("w2.GetTotalFrames()"), "0.0");
    run("w2.SetupThread()");
    EXPECT_EQ(threadCount(), before + 1);
    ASSERT_TRUE(stepUntil([] {}, [&] { return std::stod(evalText("w2.GetTotalFrames()")) > 0.0; }));
    EXPECT_NEAR(std::stod(evalText("w2.GetTotalFrames()")) * 60.0,
                std::round(std::stod(evalText("w2.GetTotalFrames()")) * 60.0), 0.05);
}

}  // namespace
}  // namespace engine::testing
