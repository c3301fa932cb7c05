// CCaptureFrameSprite3D as a game uses it: captures under keys shared through the cache, frames
// shown by index, refused time lists, long keys, bone stores, the asynchronous capture calling
// back with (sprite, param), and the labels of dead wrappers and failed parses.
#include "Sprite3DBindingSupport.h"
#include "engine/3d/Bone3D.h"
#include "engine/base/Log.h"
#include "script/BuiltinModules.h"
#include "sprite3d/CaptureFrameSprite3D.h"
#include "sprite3d/FrameAnimCacheKey.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Records animation frames of a small skinned model through the script type and checks which cache
// keys exist, which frame is shown and what is logged or raised. SetUp writes the model to disk
// and leaves its path in clip, which serves as model name, animation name and default cache key,
// and a sprite on it in s. A capture has to come before a frame can be shown from its key.
// Captures live in a cache shared by the whole process, so sprites share them and TearDown has to
// destroy it. The log is shared too, which is why several checks compare counts before and after a
// call.
class CaptureFrameBinding : public Sprite3DBinding {
protected:
    void SetUp() override {
        Sprite3DBinding::SetUp();
        // failure() turns an exception into 'Type: message' and gives None when the call succeeds,
        // so a call that wrongly passes shows up as the text None.
        run("from C_object import CCaptureFrameSprite3D\n"
            "clip = quad_model(os.path.join(folder, 'capture.c3t'), [node('body', ['a'], bones=['root']),"
            " {'id': 'root', 'skeleton': True}], skinned=True, animations=slide_clip())\n"
            "s = CCaptureFrameSprite3D(clip)\n"
            "def failure(call):\n"
            "    try:\n        call()\n    except Exception as e:\n        return '%s: %s' % (type(e).__name__, e)\n");
    }
    // The debug check and the cache outlive the fixture, so both are reset here, where it happens
    // even if an ASSERT ended the test early. The cache goes after the base tear-down.
    void TearDown() override {
        setDebugCheckEnabled(false);
        Sprite3DBinding::TearDown();
        Sprite3DFrameAnimCache::destroyInstance();
    }
    // Null when the variable holds a sprite of another class.
    CaptureFrameSprite3D* capturer(const char* variable) { return dynamic_cast<CaptureFrameSprite3D*>(sprite(variable)); }
};

TEST_F(CaptureFrameBinding, ScriptsCaptureUnderKeysShareThemAndShowFramesByIndex) {
    ASSERT_NE(capturer("s"), nullptr);
    EXPECT_EQ(evalText("(type(s).__name__, s.GetName() == clip, s.GetCurFrameIndex(), CCaptureFrameSprite3D.IsAlreadyCached(clip))"),
              "('CCaptureFrameSprite3D', True, 0, 0)");
    // No cacheKey is given, so the recording goes under the clip's own path with frames 0 to 3.
    run("s.CaptureAnimFrameData(clip, 4)");
    EXPECT_EQ(evalText("(CCaptureFrameSprite3D.IsAlreadyCached(clip), s.IsAlreadyCached('walk'))"), "(1, 0)")
        << "the clip's path is the key";
    EXPECT_EQ(capturer("s")->getLastCacheKey(), evalText("clip"));
    run("s.SetFrameIndex(clip, 2)");
    EXPECT_EQ(evalText("s.GetCurFrameIndex()"), "2");
    // Takes no key: it uses the one the sprite last worked with, here clip.
    run("s.SetFrameIndexFromLastCacheKey(3)");
    EXPECT_EQ(evalText("s.GetCurFrameIndex()"), "3");
    // A frame past the four recorded, before the first, or of a key with no recording is refused
    // with its line, and the frame shown stays.
    const std::string past = "ERROR: CCaptureFrameSprite3D.SetFrameIndexFromLastCacheKey: found frame 5, expected 0 "
                             "to 3 (the 4 frames recorded under '" + evalText("clip") + "'), py stack:";
    const std::string before = "ERROR: CCaptureFrameSprite3D.SetFrameIndex: found frame -1, expected 0 to 3";
    const std::string unknown = "ERROR: CCaptureFrameSprite3D.SetFrameIndex: found cache key 'walk', expected the key "
                                "of a recording (none is kept under it), py stack:";
    run("s.SetFrameIndexFromLastCacheKey(5)\ns.SetFrameIndex(clip, -1)\ns.SetFrameIndex('walk', 0)");
    EXPECT_EQ(evalText("s.GetCurFrameIndex()"), "3");
    // The refused call with 'walk' did not become the last key either.
    EXPECT_EQ(capturer("s")->getLastCacheKey(), evalText("clip"));
    for (const std::string& line : {past, before, unknown}) EXPECT_EQ(logCount(line), 1) << line;

    // PlayAnim comes first because this capture works on the animation being played. The key
    // already has a recording, so t ends up with the very frame data that s holds.
    run("t = CCaptureFrameSprite3D(clip)\nt.PlayAnim(clip, loop=1)\n"
        "t.CaptureCurAnimFrameData(4, animTimeList=[], cacheKey=clip)\nloaded = t.LoadCachedFrameData(clip)");
    EXPECT_EQ(capturer("t")->getFrameData(), capturer("s")->getFrameData()) << "an empty time list counts as none";
    EXPECT_EQ(evalText("(loaded, t.LoadCachedFrameData('none'))"), "(1, 0)");
    // Two times for two frames, as the lengths have to agree. useCache=0 does not keep the result
    // out of the cache: 'times' is found there afterwards.
    run("t.CaptureCurAnimFrameData(2, animTimeList=[0.0, 0.5], cacheKey='times', useCache=0)");
    EXPECT_EQ(evalText("CCaptureFrameSprite3D.IsAlreadyCached('times')"), "1");

    // Held captures stay through removal until their sprites let go.
    ASSERT_NE(Python::installModule("C_extend", PyInit_C_extend), nullptr);
    run("import C_extend\nC_extend.RemoveSprite3DFrameAnimCache(clip)");
    EXPECT_EQ(evalText("CCaptureFrameSprite3D.IsAlreadyCached(clip)"), "1");
    // Both sprites hold the recording. They are destroyed, their names deleted, cycles collected
    // and a frame run before the second removal; a sprite still holding on would make the key
    // survive again.
    run("import gc\ns.Destroy()\nt.Destroy()\ndel s, t\ngc.collect()");
    frames(1);
    // Without a key the removal covers every recording no longer held, so 'times' goes as well.
    run("C_extend.RemoveSprite3DFrameAnimCache()");
    EXPECT_EQ(evalText("(CCaptureFrameSprite3D.IsAlreadyCached(clip), CCaptureFrameSprite3D.IsAlreadyCached('times'))"),
              "(0, 0)");
}

TEST_F(CaptureFrameBinding, TimeListsMustMatchTheFrameCountAndLongKeysAreReportedAndFitted) {
    setDebugCheckEnabled(true);
    const int before = logCount("animTimeList size must equals to frameCount");
    // Nine times for ten frames: the call logs the mismatch, raises a TypeError under the method's
    // label and records nothing.
    EXPECT_EQ(evalText("failure(lambda: s.CaptureAnimFrameData(clip, 10, [0.1] * 9, 'nine'))"),
              "TypeError: CaptureFrameSprite3D::CaptureAnimFrameData: bad arguments");
    EXPECT_EQ(logCount("animTimeList size must equals to frameCount") - before, 1);
    EXPECT_EQ(evalText("CCaptureFrameSprite3D.IsAlreadyCached('nine')"), "0") << "nothing captured";

    run("key = 'k' * 300\ns.CaptureAnimFrameData(clip, 2, cacheKey=key)");
    // The baseline is taken after the capture, so that lines written while capturing don't count
    // in the difference below.
    const int reported = logCount("CaptureFrameSprite3D_IsAlreadyCached: cacheKey size is over 255, We will clamp to 255! :" +
                                  std::string(300, 'k'));
    // The 300-character key is fitted and found. Its first 255 characters find nothing, so the
    // fitted key is not the plain prefix. That second key is within the limit and logs nothing,
    // which leaves one new line for the two calls.
    EXPECT_EQ(evalText("(CCaptureFrameSprite3D.IsAlreadyCached(key), CCaptureFrameSprite3D.IsAlreadyCached(key[:255]))"),
              "(1, 0)");
    EXPECT_EQ(logCount("CaptureFrameSprite3D_IsAlreadyCached: cacheKey size is over 255, We will clamp to 255! :" +
                       std::string(300, 'k')) - reported,
              1);
    EXPECT_EQ(evalText("s.LoadCachedFrameData(key)"), "1");
    // The sprite remembers the fitted key, not the text the script passed.
    EXPECT_EQ(capturer("s")->getLastCacheKey(), fitFrameAnimCacheKey(std::string(300, 'k')));
}

TEST_F(CaptureFrameBinding, BoneStoresAreSetUpFromNamesAndWrittenBackWithTheFrame) {
    // The bones are named before the capture. The bone store and the frame recording have separate
    // keys, 'bones' and 'walk'.
    run("s.SetCacheBonesData(['root'], 'bones')\ns.CaptureAnimFrameData(clip, 2, cacheKey='walk')\n"
        "s.SetFrameIndex('walk', 1)");
    Skeleton3D* skeleton = sprite("s")->getSkeleton();
    // m[12] is the x translation of the bone's world matrix; showing a frame moves the bone too,
    // not just the mesh.
    EXPECT_NEAR(skeleton->getBoneByName("root")->getWorldMat().m[12], 0.5f, 1e-5f) << "the pose at 0.5 s";
    const int lonely = logCount("setCacheBonesData in no cache way!");
    run("s.SetCacheBonesData(cacheKey='')");
    EXPECT_EQ(logCount("setCacheBonesData in no cache way!") - lonely, 1);
    // rfind with position 0 can match at the start alone, so comparing with 0 is a prefix test
    // that ignores the rest of the message.
    EXPECT_EQ(evalText("failure(lambda: s.SetCacheBonesData([1]))").rfind("TypeError: CaptureFrameSprite3D::SetCacheBonesData", 0), 0u);
}

TEST_F(CaptureFrameBinding, TheAsynchronousCaptureCallsBackOnceWithTheSpriteAndItsParam) {
    run("calls = []\nclass Owner:\n    def done(self, sprite, param):\n"
        "        calls.append((sprite is s, param, sprite.IsVisible()))\n"
        "o = Owner()\ns.PlayAnim(clip, loop=1)\ns.CaptureCurAnimFrameDataAsync(2, o.done, 'param', cacheKey='async')\n"
        "hidden = (s.IsVisible(), list(calls))");
    // The call returned before the callback ran, and the sprite is hidden while the capture is
    // under way. In the callback it is visible again.
    EXPECT_EQ(evalText("hidden"), "(0, [])");
    EXPECT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(calls)") >= 1; }));
    // Two further frames give a repeated callback the chance to show up; the list must still hold
    // one entry.
    frames(2);
    EXPECT_EQ(evalText("(calls, s.IsVisible(), CCaptureFrameSprite3D.IsAlreadyCached('async'))"),
              "([(True, 'param', 1)], 1, 1)");
    // A cached key: adopted at once, called back later with None for a missing param.
    run("calls.clear()\ndef plain(sprite, param): calls.append(('plain', param))\n"
        "s.CaptureCurAnimFrameDataAsync(2, plain, None, cacheKey='async')\ninside = list(calls)");
    EXPECT_TRUE(stepUntil([&] { frames(1); }, [&] { return evalLong("len(calls)") >= 1; }));
    // inside was copied as the call returned. It is empty although the data was ready, so a
    // callback never has to expect running within the call that registers it.
    EXPECT_EQ(evalText("(inside, calls)"), "([], [('plain', None)])");
}

TEST_F(CaptureFrameBinding, DeadWrappersAndFailedParsesNameTheirMethods) {
    // In the first table label is the method prefix of the TypeError; in the second it is the name
    // inside the warning, which for some methods carries a CaptureFrameSprite3D_ prefix. The
    // spelling has to match method by method.
    struct Case {
        const char* call;
        const char* label;
    };
    // These run while s is alive. Once it is detached, calls on it answer None with a warning.
    const Case parses[] = {
        {"s.CaptureAnimFrameData(1, 2)", "CaptureFrameSprite3D::CaptureAnimFrameData"},
        {"s.CaptureCurAnimFrameData('x')", "CaptureFrameSprite3D::CaptureCurAnimFrameData"},
        {"s.CaptureCurAnimFrameDataAsync(2)", "CaptureFrameSprite3D::CaptureCurAnimFrameDataAsync"},
        {"s.SetFrameIndex(1, 2)", "CaptureFrameSprite3D::SetFrameIndex"},
        {"CCaptureFrameSprite3D.IsAlreadyCached(3)", "CaptureFrameSprite3D::IsAlreadyCached"},
        {"s.SetCacheBonesData(cacheKey=4)", "CaptureFrameSprite3D::SetCacheBonesData"},
        {"s.LoadCachedFrameData()", "CaptureFrameSprite3D::LoadCachedFrameData"},
    };
    for (const Case& c : parses)
        EXPECT_EQ(evalText(std::string("failure(lambda: ") + c.call + ")").rfind(std::string("TypeError: ") + c.label + ":", 0), 0u)
            << c.call;
    // Kept out of the table because just the exception type is checked here, not a method label.
    EXPECT_EQ(evalText("failure(lambda: s.SetFrameIndexFromLastCacheKey('x'))").rfind("TypeError: ", 0), 0u);

    Python::PyRef wrapper = eval("s");
    // Cuts the C++ sprite off while the Python name s stays valid, which leaves a dead wrapper.
    // The PyRef keeps that wrapper alive, so the address printed below stays its own.
    reinterpret_cast<Python::PyRefObject*>(wrapper.get())->ref->detachPyObject();
    const Case dead[] = {
        {"s.CaptureAnimFrameData(clip, 2)", "CaptureAnimFrameData"},
        {"s.CaptureCurAnimFrameData(2)", "CaptureCurAnimFrameData"},
        {"s.CaptureCurAnimFrameDataAsync(2, None, None)", "CaptureCurAnimFrameDataAsync"},
        {"s.SetFrameIndex('k', 1)", "CaptureFrameSprite3D_SetFrameIndex"},
        {"s.SetFrameIndexFromLastCacheKey(1)", "CaptureFrameSprite3D_SetFrameIndexFromLastCacheKey"},
        {"s.GetCurFrameIndex()", "CaptureFrameSprite3D_GetCurFrameIndex"},
        {"s.SetCacheBonesData()", "SetCacheBonesData"},
        {"s.LoadCachedFrameData('k')", "LoadCachedFrameData"},
    };
    for (const Case& c : dead) {
        // The longest label has 50 characters and the whole line stays below 130 with a 64-bit
        // address, so nothing is cut. A cut text would still match as a part of the logged line
        // and weaken the check.
        char expected[160];
        std::snprintf(expected, sizeof expected, "Warning: CaptureFrameSprite3D %s failed!( %p is inexistence! )", c.label,
                      static_cast<void*>(wrapper.get()));
        const int before = logCount(expected);
        EXPECT_EQ(evalText(c.call), "None") << c.call;
        EXPECT_EQ(logCount(expected) - before, 1) << c.call;
    }
}

}  // namespace
}  // namespace engine::testing
