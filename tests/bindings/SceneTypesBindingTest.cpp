// The director, scenes, layers, clipping nodes, sprites and the texture cache through scripts.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BindingTestHost.h"
#include "engine/base/Director.h"
#include "engine/image/Image.h"
#include "engine/renderer/TextureCache.h"
#include "engine/window/InputDispatcher.h"
#include "engine/window/InputEvents.h"
#include "engine/window/InputWindowState.h"
#include "files/FileUtils.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/PurgeStepsNamed.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

using SceneTypes = BindingTest;

// A wrapper made by calling the type has no director behind it: its method returns None and logs
// one warning instead of raising. GetInstance hands out the same live wrapper on each call, so
// scripts may compare it with "is".
TEST_F(SceneTypes, DirectorIsOneWrapperAndTheTypeItselfIsDead) {
    EXPECT_EQ(evalLong("CDisplayLinkDirector.GetInstance() is CDisplayLinkDirector.GetInstance()"), 1);
    EXPECT_EQ(evalText("CDisplayLinkDirector().GetWinSize()"), "None");
    drainLog();
    EXPECT_EQ(logCount("Warning: DisplayLinkDirector getWinSize failed!("), 1);
    EXPECT_EQ(evalText("CDisplayLinkDirector.GetInstance().GetWinSize()"), "(640.0, 480.0)");
}

// RunWithScene only names the scene to run. No frame is driven here, so the test calls
// setNextScene itself after each request to make that scene the running one.
TEST_F(SceneTypes, RunWithSceneAndTheRunningScene) {
    run("d = CDisplayLinkDirector.GetInstance(); s = CScene(); d.RunWithScene(s)");
    Director::getInstance()->setNextScene();
    EXPECT_EQ(evalLong("d.GetRunningScene() is s"), 1);
    run("t = CScene(); d.RunWithScene(t)");  // like ReplaceScene while one runs
    Director::getInstance()->setNextScene();
    EXPECT_EQ(evalLong("d.GetRunningScene() is t"), 1);
    EXPECT_EQ(evalText("type(d.GetScheduler()).__name__"), "CScheduler");
    run("d.GetScheduler().SetTimeScale(2)");
    EXPECT_EQ(evalText("d.GetScheduler().GetTimeScale()"), "2.0");
    // Puts the time scale back, because the scheduler belongs to the director singleton and not to
    // this test.
    run("d.GetScheduler().SetTimeScale(1)");
}

// The binding holds the before-visit argument strongly. After "del argument" its reference is the
// last one, so the weak reference shows exactly when the binding lets go: alive while the target
// is set, dead once the purge step has run.
TEST_F(SceneTypes, TheDirectorsPurgeLetsGoOfTheBeforeVisitArgument) {
    run("import weakref\nclass Argument: pass\nargument = Argument(); probe = weakref.ref(argument)\n"
        "d = CDisplayLinkDirector.GetInstance(); d.SetBeforeVisitTarget(lambda a: None, argument)\ndel argument");
    EXPECT_EQ(evalText("probe() is not None"), "True") << "held while the target is set";
    // A script restart purges the director before its interpreter ends.
    const auto steps = purgeStepsNamed("before-visit argument");
    // Must stop the test on failure, since the next line indexes the list. It also proves that the
    // step is registered under this name once and not twice.
    ASSERT_EQ(steps.size(), 1u);
    steps[0].step(true);
    EXPECT_EQ(evalText("probe() is None"), "True");
    run("d.SetBeforeVisitTarget(None, None)");
}

// A bound method is held weakly, and a value that can't be called is refused with a log line
// without disturbing the target already set. So the 5 leaves o.Back in place, the first trip to
// the background appends 'back', and after "del o" the second trip appends nothing.
TEST_F(SceneTypes, DirectorTargetsFollowTheTargetRule) {
    run("calls = []\n"
        "class Owner:\n    def Back(self):\n        calls.append('back')\n"
        "o = Owner(); d = CDisplayLinkDirector.GetInstance(); d.SetAppEnterBackTarget(o.Back)\n"
        "d.SetAppEnterBackTarget(5)");
    drainLog();
    EXPECT_EQ(logCount("Can't call SetAppEnterBackTarget!!"), 1);
    Director::getInstance()->onEnterBackground();  // the bound method was kept
    // Brings the director back to the foreground so that the second background call below is a
    // fresh change of state.
    Director::getInstance()->onEnterForeground();
    EXPECT_EQ(evalText("calls"), "['back']");
    run("del o");
    Director::getInstance()->onEnterBackground();
    Director::getInstance()->onEnterForeground();
    EXPECT_EQ(evalText("calls"), "['back']");
    run("d.SetAppEnterBackTarget(None)");
}

// The target is an object and not a callable: each key event looks up a method by its fixed name.
// Key 65 arrives as 65 and Ctrl with 66 as -66. 67 finds no Alt method and raises nothing, and 68
// comes after the removal, which leaves [65, -66].
TEST_F(SceneTypes, KeyTargetMethodsAreCalledByName) {
    run("keys = []\n"
        "class Keys:\n    def OnKeyPressed(self, k):\n        keys.append(k)\n"
        "    def OnCtrlAndKeyPressed(self, k):\n        keys.append(-k)\n"
        "k = Keys(); d = CDisplayLinkDirector.GetInstance(); d.SetKeyPressedTarget(k)");
    Director::getInstance()->onKeyPressed(65);
    Director::getInstance()->onCtrlAndKeyPressed(66);
    Director::getInstance()->onAltAndKeyPressed(67);  // no such method: nothing
    run("d.RemoveKeyPressedTarget()");
    Director::getInstance()->onKeyPressed(68);
    EXPECT_EQ(evalText("keys"), "[65, -66]");
    EXPECT_EQ(takeError(), "");
}

TEST_F(SceneTypes, OpenUrlTargetAnswersTheDirector) {
    // list.append returns None, so "or 0" makes the lambda answer 0, which handleOpenUrl passes on
    // as false. The length check then tells a refusal by the script from a target that was never
    // called.
    run("urls = []\nd = CDisplayLinkDirector.GetInstance()\n"
        "d.SetOpenUrlCallbackTarget(lambda url, source: urls.append(url) or 0)");
    EXPECT_FALSE(Director::getInstance()->handleOpenUrl("zqgame://open", "shell"));
    EXPECT_EQ(evalLong("len(urls)"), 1);
    run("d.SetOpenUrlCallbackTarget(None)");
}

// The user object crosses to native listeners as the raw object pointer, with None turned into
// nullptr. Of the three dispatches only two arrive, because an empty event name reaches no
// listener here.
TEST_F(SceneTypes, CustomEventsReachTheirListenersWithTheUserObject) {
    std::vector<void*> seen;
    EventListenerCustom* listener = EventDispatcher::getInstance()->addCustomEventListener(
        "zq.test.event", [&](EventCustom* event) { seen.push_back(event->getUserObject()); });
    run("d = CDisplayLinkDirector.GetInstance(); payload = {'k': 1}\n"
        "d.DispatchCustomEvent('zq.test.event', payload); d.DispatchCustomEvent('zq.test.event', None)\n"
        "d.DispatchCustomEvent('', payload)");
    ASSERT_EQ(seen.size(), 2u);
    // Compares addresses, which works because the script global still holds the payload and eval
    // returns that same object.
    EXPECT_EQ(seen[0], eval("payload").get());
    EXPECT_EQ(seen[1], nullptr);
    // The listener's lambda captures the local vector by reference, so it has to be removed before
    // this function returns.
    EventDispatcher::getInstance()->removeEventListener(listener);
}

TEST_F(SceneTypes, DirectorConfigurationAndStubs) {
    run("d = CDisplayLinkDirector.GetInstance(); d.SetConfigInfo('zq.test.flag', True)");
    // The flag was stored as True but reads back as the integer 1. An unknown key gives None, and
    // so does the call with two arguments, without an exception.
    EXPECT_EQ(evalText("d.GetConfigInfo('zq.test.flag')"), "1");
    EXPECT_EQ(evalText("d.GetConfigInfo('zq.test.absent')"), "None");
    EXPECT_EQ(evalText("d.GetConfigInfo('a', 'b')"), "None");
    EXPECT_EQ(evalText("(d.TryAllocMemory(0), d.GetPermission(1), d.RequestPermission(1), d.GetDeviceOrientation())"),
              "(1, 3, 0, 0)");
    EXPECT_EQ(raised("d.RequestAndroidPermission(['a', 3])"), "TypeError");
    // Pausing doesn't nest: after two SetPause(1) calls a single SetPause(0) is enough to leave
    // the paused interval of 0.25 seconds.
    run("d.SetPause(1); d.SetPause(1)");
    EXPECT_FLOAT_EQ(Director::getInstance()->getAnimationInterval(), 0.25f);
    run("d.SetPause(0)");
    EXPECT_NE(Director::getInstance()->getAnimationInterval(), 0.25f);
}

TEST_F(SceneTypes, DirectorSwitchesOfTheWindowAndTheCallbackQueue) {
    run("d = CDisplayLinkDirector.GetInstance(); d.SetRedirectCloseMsgToKey(True)");
    EXPECT_FALSE(inputWindowState().redirectCloseMsgToKey);  // no game window to redirect
    EXPECT_EQ(raised("d.SetRedirectCloseMsgToKey('yes')"), "TypeError");
    FileUtils* files = FileUtils::getInstance();
    // -1 is the budget before any script has set one, and the end of the test puts the same value
    // back.
    EXPECT_FLOAT_EQ(files->getMaxPerformTime(), -1.0f);
    run("d.SetMaxPerformTimeForAsyncCallback(0.25)");
    EXPECT_FLOAT_EQ(files->getMaxPerformTime(), 0.25f);
    // A zero budget still runs the first queued callback of each frame.
    run("ran = []; d.SetMaxPerformTimeForAsyncCallback(0.0)");
    for (int i = 0; i < 2; ++i) {
        files->performFunctionInMainThread([this, i] { run("ran.append(" + std::to_string(i) + ")"); });
    }
    files->runMainThreadFunctions();
    // Looks only at the first entry, so the check holds whether or not the second callback also
    // ran in this pass.
    EXPECT_EQ(evalText("ran[:1]"), "[0]");
    // Empties the queue whatever the budget is, so the second callback has run by now and the
    // order of queueing is kept.
    files->runAllMainThreadFunctions();
    EXPECT_EQ(evalText("ran"), "[0, 1]");
    run("d.SetMaxPerformTimeForAsyncCallback(-1.0)");
    EXPECT_EQ(raised("d.SetMaxPerformTimeForAsyncCallback(None)"), "TypeError");
}

// A layer side that is left out or given as -1 takes the window's size. With a 640 by 480 window,
// a gets both sides from it, while b takes only the width and keeps its own height of 100.
TEST_F(SceneTypes, LayersTakeTheWindowSizeAndGradientParameters) {
    run("a = CLayerColor(1, 2, 3, 4); b = CLayerColor(1, 2, 3, 4, width=-1, height=100)");
    EXPECT_EQ(evalText("(a.GetContentSize(), b.GetContentSize())"), "((640.0, 480.0), (640.0, 100.0))");
    run("bad = CLayerColor(1, 2)");  // reported, dead
    EXPECT_EQ(takeError(), "");
    EXPECT_EQ(evalText("bad.GetContentSize()"), "None");
    run("g = CLayerGradient(255, 0, 0, 255, 0, 0, 255, 128, 0, 0)");
    EXPECT_EQ(evalText("type(g).__name__"), "CLayerGradient");
    // Parameters left out of ChangeParams stay as they were: after a call with no arguments and
    // one with only the vector, the colour is still (255, 0, 0). GetColor reports the gradient's
    // first colour, which the three positional values replace further down.
    run("g.ChangeParams(); g.ChangeParams(vecX=0, vecY=0); g.SetBlendFunc(1, 771)");
    EXPECT_EQ(evalText("g.GetBlendFunc()"), "(1, 771)");
    EXPECT_EQ(evalText("g.GetColor()"), "(255, 0, 0)");
    run("g.ChangeParams(10, 20, 30)");
    EXPECT_EQ(evalText("g.GetColor()"), "(10, 20, 30)");
}

// The clipping node makes its own stencil, as large as the size passed to the constructor, or 0 by
// 0 without one. Even when a script adds that stencil as a child, neither the count nor the tuple
// of children shows it, so the two stay consistent.
TEST_F(SceneTypes, ClippingNodesHideTheirStencilFromTheChildren) {
    run("c = CClippingNode(100, 50)");
    EXPECT_EQ(evalText("(c.GetChildrenCount(), c.GetChildren())"), "(0, ())");
    run("st = c.GetStencil(); c.AddChild(st)");
    EXPECT_EQ(evalText("(c.GetChildrenCount(), c.GetChildren(), type(st).__name__)"), "(0, (), 'CNode')");
    EXPECT_EQ(evalText("st.GetContentSize()"), "(100.0, 50.0)");
    EXPECT_EQ(evalText("CClippingNode().GetStencil().GetContentSize()"), "(0.0, 0.0)");
    run("c.SetInverted(1); c.SetAlphaThreshold(0.5)");
    EXPECT_EQ(evalText("(c.IsInverted(), c.GetAlphaThreshold())"), "(1, 0.5)");
    run("g = CGroupRenderNode(); g.Enable2DDepthTest(1, 0); g.SetClearDepth(1); s = CScissorNode(w=10, h=20)");
    EXPECT_EQ(evalText("(g.IsClearDepth(), s.IsEnabled(), s.GetContentSize())"), "(1, 1, (10.0, 20.0))");
}

TEST_F(SceneTypes, DefaultCameraGetsItsOwnType) {
    // Reads the children before asking for the camera, so that a wrapper for the scene's first
    // child exists already. With an empty list the later check would see 'no child' and fail, so
    // it can't pass without a child to look at.
    run("s = CScene(); kids = s.GetChildren(); old = kids[0] if kids else None\n"
        "cam = s.GetDefaultCamera()");
    EXPECT_EQ(evalText("type(cam).__name__"), "CCamera");
    EXPECT_EQ(evalLong("cam is s.GetDefaultCamera()"), 1);
    EXPECT_EQ(evalText("type(s.GetCameras()).__name__"), "list");
    EXPECT_EQ(evalText("old.GetTag() if old is not None else 'no child'"), "None");  // the earlier wrapper is dead
    EXPECT_EQ(evalText("s.GetCameraByFlag(0x4000)"), "None");
}

// A 4x4 PNG at the path.
bool writeTile(const std::string& png) {
    // 4 by 4 pixels with 4 bytes each, 64 bytes in all, which has to agree with the 32 bits per
    // pixel passed below.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
    Image image;
    return image.initWithRawData(pixels.data(), pixels.size(), 4, 4, 32, false) && image.saveToFile(png, false);
}

// The pixel format given to AddImage holds for that one load, and the director's default is the
// same before and after. The path serves as the cache key, and looking it up returns the very
// wrapper that AddImage returned.
TEST_F(SceneTypes, SpritesAndTheTextureCache) {
    const std::string png = (folder_ / "tile.png").string();
    ASSERT_TRUE(writeTile(png));
    bind("png", PyUnicode_FromString(png.c_str()));

    EXPECT_EQ(evalText("CSprite.CreateWithFile('missing-file.png')"), "None");
    drainLog();
    EXPECT_EQ(logCount("ERROR:Sprite_CreateWithFile:missing-file.png failed!"), 1);

    run("cache = CTextureCache.GetInstance(); d = CDisplayLinkDirector.GetInstance()\n"
        "before = d.GetDefaultTexturePixelFormat()\n"
        "t = cache.AddImage(png, pixelFormat=2)");
    EXPECT_EQ(evalLong("cache is CTextureCache.GetInstance()"), 1);
    EXPECT_EQ(evalLong("d.GetDefaultTexturePixelFormat() == before"), 1);
    EXPECT_EQ(evalText("type(t).__name__"), "CTexture2D");
    EXPECT_EQ(evalLong("cache.GetTextureForKey(png) is t"), 1);
    EXPECT_EQ(evalText("cache.GetTextureForKey('nothing.png')"), "None");
    // The cache holds a texture at this point, so eviction can't be switched on and the answer is
    // -1. Over an empty cache it is 1, and 0 once it is on.
    EXPECT_EQ(evalLong("cache.EnableTextureLru()"), -1);
    run("s = CSprite.CreateWithTexture(t); s.SetFlippedX(1); s.SetFixStrechTexel()");
    EXPECT_EQ(evalText("(type(s).__name__, s.IsFlippedX(), s.GetTexture() is t)"), "('CSprite', 1, True)");
    EXPECT_EQ(evalText("s.GetContentSize()"), "(4.0, 4.0)");
    EXPECT_EQ(evalLong("s.GetBlendEquation()"), 0);
    run("s.SetBlendEquation(0x8006)");  // only the low byte is kept
    EXPECT_EQ(evalLong("s.GetBlendEquation()"), 6);
    run("calls = []\ncache.AddImageAsync(png, lambda tex, p: calls.append((tex is t, p)), 7)");
    EXPECT_EQ(evalText("calls"), "[(True, 7)]");  // cached: called before returning
    EXPECT_EQ(raised("CSprite.CreateWithTexture(None)"), "TypeError");
}

// Two separate files are used so that neither request is answered from the cache. "del gone" runs
// before any main-thread function does, so the first completion finds its bound method dead and is
// skipped, while the second still reports 2.
TEST_F(SceneTypes, AsyncTextureCompletionSkipsADeadBoundMethod) {
    for (const char* name : {"first", "second"}) {
        const std::string png = (folder_ / (std::string(name) + ".png")).string();
        ASSERT_TRUE(writeTile(png));
        bind(name, PyUnicode_FromString(png.c_str()));
    }
    run("calls = []\n"
        "class Owner:\n    def Done(self, tex, p):\n        calls.append(p)\n"
        "cache = CTextureCache.GetInstance(); gone = Owner(); kept = Owner()\n"
        "cache.AddImageAsync(first, gone.Done, 1); cache.AddImageAsync(second, kept.Done, 2)\n"
        "del gone");
    testing::stepUntil([] { FileUtils::getInstance()->runAllMainThreadFunctions(); },
                       [&] { return evalText("calls") != "[]"; });
    // The loop above ends as soon as one callback has run. Waiting for the loads and then running
    // the queue 20 more times gives a wrong late call for the first file the chance to show up.
    TextureCache::getInstance()->waitForAsyncLoads();
    for (int i = 0; i < 20; ++i) FileUtils::getInstance()->runAllMainThreadFunctions();
    EXPECT_EQ(evalText("calls"), "[2]");
}

TEST_F(SceneTypes, AsyncTexturesAreCachedOnlyOnceDecoded) {
    const std::string png = (folder_ / "tile.png").string();
    const std::string bad = (folder_ / "bad.png").string();
    ASSERT_TRUE(writeTile(png));
    // The temporary stream is destroyed at the end of this statement, so the file is written out
    // and closed before the cache reads it.
    std::ofstream(bad) << "not a picture";
    bind("png", PyUnicode_FromString(png.c_str()));
    bind("bad", PyUnicode_FromString(bad.c_str()));
    // Two requests for the same path are made while it is still loading, and each gets its own
    // callback with the finished texture. The undecodable file calls back with None. calls[:]
    // takes a copy, because the list itself fills up later.
    run("calls = []\n"
        "def done(tex, p):\n    calls.append((p, None if tex is None else (tex.GetResState(), tex.GetContentSizeInPixels())))\n"
        "cache = CTextureCache.GetInstance()\n"
        "cache.AddImageAsync(png, done, 1); cache.AddImageAsync(png, done, 2); cache.AddImageAsync(bad, done, 3)\n"
        "pending = (calls[:], cache.GetTextureForKey(png), cache.GetTextureForKey(bad))");
    // A pending path is neither cached nor called back inside the request.
    EXPECT_EQ(evalText("pending"), "([], None, None)");
    testing::stepUntil([] { FileUtils::getInstance()->runAllMainThreadFunctions(); },
                       [&] { return evalLong("len(calls)") == 3; });
    // Sorted because the order of completion isn't promised. The numbers 1 to 3 differ, so sorting
    // never has to compare None with a tuple.
    EXPECT_EQ(evalText("sorted(calls)"), "[(1, (2, (4.0, 4.0))), (2, (2, (4.0, 4.0))), (3, None)]");
    EXPECT_EQ(evalText("cache.GetTextureForKey(png).GetContentSizeInPixels()"), "(4.0, 4.0)");
    EXPECT_EQ(evalText("cache.GetTextureForKey(bad)"), "None");
    drainLog();
    EXPECT_EQ(logCount("failed to call TextureCache::addImageAsync!"), 1);
    TextureCache::getInstance()->waitForAsyncLoads();
}

TEST_F(SceneTypes, TextureLruIsSwitchedOnThroughTheCache) {
    // Once on, eviction stays on for the process, and it switches on only over an empty cache.
    inFreshProcess([this] {
        // Setting a maximum before eviction is on has no effect, and it still reads 0. Switching
        // it on brings a limit of 104857600 bytes, which is 100 * 1024 * 1024, and only then does
        // a script's own value stick.
        run("cache = CTextureCache.GetInstance(); cache.SetTextureLruMaxSize(5)");
        EXPECT_EQ(evalText("(cache.IsEnableTextureLru(), cache.GetTextureLruMaxSize())"), "(False, 0)");
        EXPECT_EQ(evalLong("cache.EnableTextureLru()"), 1);
        EXPECT_EQ(evalText("(cache.IsEnableTextureLru(), cache.GetTextureLruMaxSize())"), "(True, 104857600)");
        run("cache.SetTextureLruMaxSize(4096)");
        EXPECT_EQ(evalLong("cache.GetTextureLruMaxSize()"), 4096);
        EXPECT_EQ(evalLong("cache.EnableTextureLru()"), 0);
    });
}

}  // namespace
}  // namespace engine::testing
