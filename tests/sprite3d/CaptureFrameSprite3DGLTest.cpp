// Capture-frame sprites in frames as a user sees them: a clip sampled once into the shared
// cache at even steps or at given times, frames shown by index drawing as the live pose does,
// captures shared by key and captured anew for another mesh count, bone stores written back,
// and the capture on worker 0 that hides the sprite and samples a copy of it.
#include "engine/3d/Sprite3DFrameData.h"
#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "sprite3d/Animation3D.h"
#include "sprite3d/BonesMatsDataCache.h"
#include "sprite3d/CaptureFrameSprite3D.h"
#include "sprite3d/FrameAnimCacheKey.h"
#include "sprite3d/Skeleton3D.h"
#include "sprite3d/Sprite3DFrameAnimCache.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// A green cube per mesh skinned to bone "root", which the 2-second clip slides from x 0 to 0.8.
std::string clipModel(const std::string& name, int meshCount) {
    // The name goes into both the texture and the model file, so models that must exist side by
    // side need different names.
    const std::string png = writeSolidPng(name + ".png", 4, 4, 0, 255, 0);
    std::vector<std::string> nodes, parts;
    for (int m = 0; m < meshCount; ++m) {
        // Mesh parts are named by single letters from "a" on, one per mesh, and each is bound to
        // the same bone, so all cubes move together.
        const std::string part(1, char('a' + m));
        parts.push_back(part);
        nodes.push_back(R"({"id": "body)" + part + R"(", "parts": [{"meshpartid": ")" + part +
                        R"(", "materialid": "m", "bones": [{"node": "root", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]}]})");
    }
    nodes.push_back(R"({"id": "root", "skeleton": true})");
    // Two linear keys over 2 seconds make x = 0.4 * seconds. The expected positions in the tests
    // below come from this.
    const std::string clip = R"([{"id": "slide", "maxFrame": 60, "bones": [{"boneId": "root", "keyframes": [
        {"keyframe": 0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
        {"keyframe": 60, "translation": [0.8, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}]}]}])";
    return writeModel(name + ".c3t", {nodeJsonList(nodes), materialJson(textureJson(png, "DIFFUSE")), parts, true, clip});
}

// Captured frames exist twice: in the cache that the test thread uses and in a twin read on the
// render thread. The helpers look at both, so a test can tell whether a capture, a replacement or
// a removal has reached the drawing side.
class CaptureFrameTest : public Sprite3DTest {
protected:
    void SetUp() override {
        Sprite3DTest::SetUp();
        path_ = clipModel("capture", 1);
    }
    void TearDown() override {
        Sprite3DTest::TearDown();
        // The cache is a singleton. Destroying it keeps keys such as "walk", which several tests
        // capture, from being adopted by a later test instead of sampled.
        Sprite3DFrameAnimCache::destroyInstance();
    }
    static Sprite3DFrameAnimCache* cache() { return Sprite3DFrameAnimCache::getInstance(); }
    CaptureFrameSprite3D* capturer(const std::string& path) {
        auto* sprite = static_cast<CaptureFrameSprite3D*>(show(keep(CaptureFrameSprite3D::create(path))));
        // livePose sets the same switch, so captured and live sprites are drawn under equal
        // conditions and their pixels can be compared.
        if (sprite) sprite->enableCheckAABBVisible(false, false);
        return sprite;
    }
    // A plain sprite of the model held at the clip time.
    Sprite3D* livePose(float seconds) {
        Sprite3D* sprite = show(load(path_));
        sprite->enableCheckAABBVisible(false, false);
        sprite->ensureClipState().playAnim(Animation3D::create(path_, ""), false, 0);
        sprite->ensureClipState().goToAnimTime(seconds);
        // Frames are run in order to read pixels, and a scheduled update would move the clip on
        // from the time just set.
        sprite->unscheduleUpdate();
        return sprite;
    }
    // The bone x of a captured palette (row 0 ends with it), or NaN when the twin has no such frame.
    float capturedX(const std::string& key, int frame, int mesh = 0) {
        // A frame has to pass first so that the twin has received what the capture sent. The
        // lookup then runs on the render thread, and the reference captures need it to finish
        // before this function returns.
        runFrameAndWait();
        float x = std::nanf("");
        onRenderThread([&] {
            if (const Sprite3DFrameData* data = cache()->getProxy()->frameAt(key, frame, mesh))
                if (data->getRowCount() == 3) x = data->getRows()[0].w;
        });
        return x;
    }
    int twinFrameCount(const std::string& key) {
        runFrameAndWait();
        // -1 means that the twin has no entry for the key, which differs from 0, an entry captured
        // without frames.
        int count = -1;
        onRenderThread([&] {
            if (const auto* entry = cache()->getProxy()->find(key)) count = entry->frameCount;
        });
        return count;
    }
    // The frame's middle row, as a user sees it.
    std::vector<Pixel> middleRow() {
        runFrameAndWait();
        std::vector<Pixel> row;
        // Twenty samples from -0.95 to 0.95 in steps of 0.1, enough to tell two positions of the
        // cube apart.
        for (int i = 0; i < 20; ++i) row.push_back(pixelAt(-0.95f + 0.1f * float(i), 0));
        return row;
    }

    std::string path_;
};

const Pixel kGreen{0, 255, 0, 255};
const Pixel kBlack{0, 0, 0, 255};

TEST_F(CaptureFrameTest, FramesAreSampledAtEvenStepsAndEachDrawsAsTheLivePoseAtItsTime) {
    CaptureFrameSprite3D* sprite = capturer(path_);
    ASSERT_NE(sprite, nullptr);
    // Four frames divide the 2 seconds into steps of 0.5 s, sampled at 0, 0.5, 1 and 1.5 s. The
    // pose at the very end, x 0.8, is not among them; a caller who wants it has to pass a time
    // list.
    sprite->captureAnimFrameData(path_, 4, {}, "", true);
    EXPECT_EQ(sprite->getLastCacheKey(), path_) << "an empty key captures under the clip's path";
    ASSERT_NE(sprite->getFrameData(), nullptr);
    EXPECT_EQ(sprite->getFrameData(), cache()->getFrameData(path_));
    EXPECT_EQ(twinFrameCount(path_), 4);
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_NEAR(capturedX(path_, frame), 0.2f * float(frame), 1e-5f) << "frame " << frame << " at " << 0.5 * frame << " s";
    EXPECT_EQ(sprite->getClipState()->getClips().size(), 0u) << "the clip stops after the capture";

    sprite->setFrameIndex(path_, 3);
    const std::vector<Pixel> shown = middleRow();
    EXPECT_EQ(shown.front(), kBlack);
    EXPECT_EQ(shown.back(), kGreen) << "the cube at x 0.6";
    sprite->setFrameIndex(path_, 1);
    const std::vector<Pixel> second = middleRow();
    // Without this difference the comparisons with the live sprite would hold even if the frame
    // index had no effect.
    EXPECT_NE(second, shown);
    // Hidden so that the row shows the live sprite alone. Otherwise both would draw into the same
    // pixels and a wrong live pose could be covered.
    sprite->setVisible(false);
    Sprite3D* live = livePose(0.5f);
    EXPECT_EQ(middleRow(), second) << "frame 1 draws the pose at 0.5 s";
    live->ensureClipState().goToAnimTime(1.5f);
    EXPECT_EQ(middleRow(), shown) << "frame 3 draws the pose at 1.5 s";
}

TEST_F(CaptureFrameTest, TimeListsOutOfRangeIndicesAndEmptyCapturesLeaveTheMeshAsItWas) {
    CaptureFrameSprite3D* sprite = capturer(path_);
    sprite->ensureClipState().setAnimations({Animation3D::create(path_, "")}, false, 0);
    // The times are deliberately out of order: frames follow the list, not the clock. At 2, 0.25
    // and 1 s the slide is at 0.8, 0.1 and 0.4.
    sprite->captureCurAnimFrameData(3, {2.0f, 0.25f, 1.0f}, "picked", true);
    EXPECT_NEAR(capturedX("picked", 0), 0.8f, 1e-5f);
    EXPECT_NEAR(capturedX("picked", 1), 0.1f, 1e-5f);
    EXPECT_NEAR(capturedX("picked", 2), 0.4f, 1e-5f);

    sprite->setFrameIndex("picked", 0);
    const std::vector<Pixel> atEnd = middleRow();
    // One past the last frame and one before the first. The index is stored as given, while the
    // meshes keep the frame they showed.
    for (int index : {3, -1}) {
        sprite->setFrameIndexFromLastCacheKey(index);
        EXPECT_EQ(sprite->getCurFrameIndex(), index);
        EXPECT_EQ(middleRow(), atEnd) << "index " << index << " changes no mesh";
    }
    sprite->ensureClipState().setAnimations({Animation3D::create(path_, "")}, false, 0);
    // Zero frames is a valid request. It leaves an entry under the key, on both sides, and showing
    // frame 0 of it changes nothing.
    sprite->captureCurAnimFrameData(0, {}, "none", true);
    EXPECT_EQ(twinFrameCount("none"), 0);
    EXPECT_NE(cache()->getFrameData("none"), nullptr);
    sprite->setFrameIndex("none", 0);
    EXPECT_EQ(middleRow(), atEnd) << "a capture without frames shows nothing new";
}

TEST_F(CaptureFrameTest, SpritesShareAKeyAndAnotherMeshCountCapturesAnew) {
    CaptureFrameSprite3D* first = capturer(path_);
    first->captureAnimFrameData(path_, 4, {}, "walk", true);
    CaptureFrameSprite3D* second = capturer(path_);
    // The clip is set looping to show what adoption skips: a key found in the cache is neither
    // sampled nor does it stop the clip, unlike a real capture.
    second->ensureClipState().playAnim(Animation3D::create(path_, ""), true, 0);
    second->captureCurAnimFrameData(4, {}, "walk", true);
    EXPECT_EQ(second->getFrameData(), first->getFrameData()) << "taken from the cache";
    EXPECT_EQ(second->getClipState()->getClips().size(), 1u) << "an adoption leaves the clip playing";
    EXPECT_TRUE(second->loadCachedFrameData("walk"));
    // An unknown key just returns false, so callers can try the cache first and capture when that
    // fails.
    EXPECT_FALSE(second->loadCachedFrameData("run"));

    const std::string twoMeshes = clipModel("capture_two", 2);
    CaptureFrameSprite3D* other = capturer(twoMeshes);
    ASSERT_EQ(other->getMeshes().size(), 2u);
    CapturedErrors errors;
    EXPECT_FALSE(other->loadCachedFrameData("walk"));
    // Frame data is laid out per mesh, so one-mesh data cannot serve a two-mesh sprite. Loading is
    // refused, whereas capturing reports the mismatch and replaces the entry for everyone who uses
    // the key.
    other->captureAnimFrameData(twoMeshes, 2, {}, "walk", true);
    EXPECT_EQ(errors.count("We found loadCachedFrameData but Spr3D mesh num is NOT THE SAME!:cacheKey:walk"), 1);
    EXPECT_EQ(errors.count("We found captureAnimFrameData but Spr3D mesh num is NOT THE SAME!:cacheKey:walk animPath:" +
                           twoMeshes),
              1)
        << errors.joined();
    EXPECT_EQ(cache()->getFrameData("walk")->meshCount, 2);
    EXPECT_EQ(twinFrameCount("walk"), 2) << "the twin's frames replaced";
    // Two frames over 2 seconds are 1 s apart, so frame 1 is at x 0.4. Reading it for mesh 1 shows
    // that the second mesh was captured too.
    EXPECT_NEAR(capturedX("walk", 1, 1), 0.4f, 1e-5f);
    EXPECT_FALSE(first->loadCachedFrameData("walk")) << "the one-mesh sprites no longer fit";
}

TEST_F(CaptureFrameTest, RemovalKeepsACaptureASpriteShowsAndDropsItOnBothSidesOnceLetGo) {
    CaptureFrameSprite3D* sprite = capturer(path_);
    sprite->captureAnimFrameData(path_, 2, {}, "walk", true);
    sprite->ensureClipState().setAnimations({Animation3D::create(path_, "")}, false, 0);
    // The second capture makes "idle" the data that the sprite holds. "walk" is then held by no
    // sprite, though it is still in the cache.
    sprite->captureCurAnimFrameData(1, {}, "idle", true);
    ASSERT_EQ(sprite->getLastCacheKey(), "idle");
    // Removal spares data that a sprite still holds, so asking for it does not guarantee that the
    // entry is gone.
    cache()->removeFrameData("idle");
    EXPECT_NE(cache()->getFrameData("idle"), nullptr);
    EXPECT_EQ(twinFrameCount("idle"), 1) << "held by the sprite";
    // This call drops "walk", which nobody holds now, and spares "idle" once more. The twin loses
    // "walk" in step with the cache, so neither side keeps frames that the other has forgotten.
    cache()->removeFrameData("");
    EXPECT_EQ(cache()->getFrameData("walk"), nullptr) << "the sprite let go of it with its second capture";
    EXPECT_EQ(twinFrameCount("walk"), -1);
    EXPECT_EQ(twinFrameCount("idle"), 1);
}

TEST_F(CaptureFrameTest, LongKeysAreReportedAndFittedAndSkeletonlessSpritesCaptureNothing) {
    CaptureFrameSprite3D* sprite = capturer(path_);
    const std::string longKey(300, 'k');
    CapturedErrors errors;
    sprite->captureAnimFrameData(path_, 1, {}, longKey, true);
    EXPECT_EQ(errors.count("Loading: CaptureFrameSprite3D::captureAnimFrameData: cacheKey size is over 255, We will "
                           "clamp to 255! :" + longKey),
              1);
    // Capturing and loading fit the key in the same way, so a caller may go on using the long key.
    // Code that compares with getLastCacheKey has to fit its key first.
    EXPECT_EQ(sprite->getLastCacheKey(), fitFrameAnimCacheKey(longKey));
    EXPECT_TRUE(sprite->loadCachedFrameData(longKey));
    EXPECT_EQ(errors.count("Loading: CaptureFrameSprite3D::loadCachedFrameData: cacheKey size is over 255"), 1);

    const std::string plain = writeModel("capture_plain.c3t", {nodeJsonList({nodeJson("box", {"a"})}), materialJson("")});
    CaptureFrameSprite3D* boneless = capturer(plain);
    ASSERT_NE(boneless, nullptr);
    boneless->captureAnimFrameData(path_, 2, {}, "a", true);
    boneless->captureCurAnimFrameData(2, {}, "b", true);
    boneless->captureCurAnimFrameDataAsync(2, nullptr, {}, "c", true);
    // One report from each of the three ways to capture. The request ends before anything is
    // stored, and the asynchronous one also before it hides the sprite, which would otherwise stay
    // invisible with no completion to show it again.
    EXPECT_EQ(errors.count("Spr3D:" + plain + " not contain skeleton, make sure model export with skin biped!!"), 3);
    for (const char* key : {"a", "b", "c"}) EXPECT_EQ(cache()->getFrameData(key), nullptr) << key;
    EXPECT_TRUE(boneless->isVisible());
}

TEST_F(CaptureFrameTest, RefusedRequestsCaptureNothing) {
    setDebugCheckEnabled(true);
    CaptureFrameSprite3D* sprite = capturer(path_);
    struct Case {
        const char* what;
        int frameCount;
        std::vector<float> times;
        const char* line;
    };
    // A time list must be empty or have one entry per frame. Here three frames come with two
    // times.
    const Case cases[] = {{"negative frame count", -2, {}, "frameCount -2 refused"},
                          {"a short time list", 3, {0.5f, 1}, "animTimeList size must equals to frameCount"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedErrors errors;
        sprite->captureAnimFrameData(path_, c.frameCount, c.times, "refused", true);
        sprite->captureCurAnimFrameDataAsync(c.frameCount, nullptr, c.times, "refused", true);
        // One line from the direct call and one from the asynchronous call, so both check their
        // arguments before any work begins.
        EXPECT_EQ(errors.count(c.line), 2) << errors.joined();
        EXPECT_EQ(cache()->getFrameData("refused"), nullptr);
        EXPECT_TRUE(sprite->isVisible());
    }
    // The switch is global, so it is set back before the test ends.
    setDebugCheckEnabled(false);
}

TEST_F(CaptureFrameTest, BoneStoresAreSharedByKeyFilledByTheCaptureAndWrittenBack) {
    CaptureFrameSprite3D* sprite = capturer(path_);
    Bone3D* root = sprite->getSkeleton()->getBoneByName("root");
    CapturedErrors errors;
    // The store is set up before the capture because the capture fills it. "ghost" names no bone
    // on purpose: its slots stay null, and it is reported on each frame captured and again on each
    // frame shown.
    sprite->setCacheBonesData({"root", "ghost"}, "bones", true);
    BonesMatsData* bones = sprite->getBonesMatsData();
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(cache()->getBonesCache()->getBonesMatsData("bones"), bones);
    sprite->captureAnimFrameData(path_, 4, {}, "walk", true);
    EXPECT_TRUE(bones->captured);
    EXPECT_EQ(bones->frameCount, 4);
    EXPECT_EQ(errors.count("ERROR:not find bone ghost !!!"), 4) << "once per frame";
    EXPECT_EQ(bones->bones["ghost"][2], nullptr);

    // Showing a frame also writes the stored world matrices into the skeleton, for code that reads
    // bone positions. Frame 2 is at 1 s, so x is 0.4. The bone is left not dirty, so the written
    // matrix counts as current.
    sprite->setFrameIndex("walk", 2);
    EXPECT_NEAR(root->getWorldMat().m[12], 0.4f, 1e-5f);
    EXPECT_FALSE(root->isWorldDirty());
    EXPECT_EQ(errors.count("ERROR:not find bone ghost !!!"), 5);
    // With four frames the last index is 3. Index 4 is reported once and writes no bone, so the
    // position from frame 2 remains.
    sprite->setFrameIndex("walk", 4);
    EXPECT_EQ(errors.count("ERROR:frame index out of range !!!"), 1);
    EXPECT_NEAR(root->getWorldMat().m[12], 0.4f, 1e-5f) << "bones untouched";

    CaptureFrameSprite3D* second = capturer(path_);
    // The key already has a store, so the list of names passed here does not matter. The second
    // sprite can show frames with bone positions without capturing anything itself.
    second->setCacheBonesData({}, "bones", true);
    EXPECT_EQ(second->getBonesMatsData(), bones) << "a stored key is shared, already captured";
    second->setFrameIndex("walk", 1);
    EXPECT_NEAR(second->getSkeleton()->getBoneByName("root")->getWorldMat().m[12], 0.2f, 1e-5f);

    CaptureFrameSprite3D* lonely = capturer(path_);
    lonely->setCacheBonesData({}, "", true);
    EXPECT_EQ(errors.count("ERROR: CaptureFrameSprite3D:" + path_ +
                           " setCacheBonesData in no cache way!, It will lead to unexpected behavour!"),
              1);
    ASSERT_NE(lonely->getBonesMatsData(), nullptr);
    EXPECT_EQ(lonely->getBonesMatsData()->bones.count("root"), 1u) << "every bone of the skeleton";
    // This store is the sprite's own and no capture has filled it, since the frames under "walk"
    // were taken by another sprite. Showing a frame reports that and drops the store, so the
    // report does not repeat for every later frame.
    lonely->setFrameIndex("walk", 0);
    EXPECT_EQ(errors.count("ERROR:not init bones data, may not exec capture yet or not cacheBoneDatas!!!"), 1);
    EXPECT_EQ(lonely->getBonesMatsData(), nullptr) << "dropped";
}

class CaptureFrameAsyncTest : public CaptureFrameTest {
protected:
    // The callback writes into the fixture, so a test has to wait for its calls before it ends.
    // Visibility is noted at the moment of the call, because afterwards one could not tell whether
    // the sprite was shown before or after it.
    CaptureFrameSprite3D::CaptureDone heard() {
        return [this](CaptureFrameSprite3D* sprite) {
            calls_.push_back(sprite);
            visibleAtCall_.push_back(sprite->isVisible());
        };
    }
    // Completions arrive while frames run, so frames are stepped until enough calls have come. One
    // more frame then brings the render twin up to date.
    void waitForCalls(std::size_t count) {
        EXPECT_TRUE(stepUntil([&] { runFrame(); }, [&] { return calls_.size() >= count; }));
        runFrameAndWait();
    }
    std::vector<CaptureFrameSprite3D*> calls_;
    std::vector<bool> visibleAtCall_;
};

TEST_F(CaptureFrameAsyncTest, TheWorkerSamplesACopySoTheSpriteMayChangeMeanwhile) {
    CaptureFrameSprite3D* sprite = capturer(path_);
    sprite->setCacheBonesData({"root"}, "async bones", true);
    sprite->ensureClipState().playAnim(Animation3D::create(path_, ""), true, 0);
    sprite->captureCurAnimFrameDataAsync(4, heard(), {}, "async", true);
    EXPECT_FALSE(sprite->isVisible()) << "hidden while the worker samples";
    EXPECT_EQ(sprite->getFrameData(), nullptr);
    EXPECT_TRUE(calls_.empty()) << "never inside the call";
    // A script moves the bone and drops the clip meanwhile; the copy does not see it.
    sprite->getSkeleton()->getBoneByName("root")->setLocalMat(Mat4::translation(5, 0, 0));
    sprite->ensureClipState().stopAnim();

    waitForCalls(1);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0], sprite);
    EXPECT_TRUE(visibleAtCall_[0]) << "shown again before the call";
    EXPECT_EQ(sprite->getFrameData(), cache()->getFrameData("async"));
    EXPECT_EQ(sprite->getLastCacheKey(), "async");
    for (int frame = 0; frame < 4; ++frame) EXPECT_NEAR(capturedX("async", frame), 0.2f * float(frame), 1e-5f) << frame;
    ASSERT_TRUE(sprite->getBonesMatsData()->captured);
    sprite->setFrameIndexFromLastCacheKey(3);
    // The bone store is filled by the asynchronous capture too. Frame 3 is at 1.5 s, so x is 0.6,
    // which also replaces the 5 set above.
    EXPECT_NEAR(sprite->getSkeleton()->getBoneByName("root")->getWorldMat().m[12], 0.6f, 1e-5f);
    EXPECT_EQ(middleRow().back(), kGreen);
    runFrameAndWait();
    EXPECT_EQ(calls_.size(), 1u) << "called once";
}

TEST_F(CaptureFrameAsyncTest, AModelReloadedMeanwhileLeavesTheCaptureInTheLayoutItWasSampledIn) {
    CaptureFrameSprite3D* sprite = capturer(path_);
    sprite->ensureClipState().playAnim(Animation3D::create(path_, ""), true, 0);
    sprite->captureCurAnimFrameDataAsync(2, heard(), {}, "reloaded", true);
    // The sprite gets two meshes while the worker may still be sampling the one-mesh copy. The
    // mesh count stored with the data must be that of the copy, not the sprite's at completion, or
    // frames would be looked up in the wrong places.
    ASSERT_TRUE(sprite->initWithFile(clipModel("capture_reloaded", 2)));
    waitForCalls(1);
    EXPECT_EQ(cache()->getFrameData("reloaded")->meshCount, 1);
    EXPECT_NEAR(capturedX("reloaded", 1), 0.4f, 1e-5f) << "frame 1 read in the one-mesh layout";
}

TEST_F(CaptureFrameAsyncTest, ACachedKeyCallsBackLaterAndASecondCaptureOfOneKeyStoresNothing) {
    CaptureFrameSprite3D* first = capturer(path_);
    CaptureFrameSprite3D* second = capturer(path_);
    // Both requests are made before a frame runs, so the second finds nothing cached and starts a
    // capture of its own.
    for (CaptureFrameSprite3D* sprite : {first, second}) {
        sprite->ensureClipState().playAnim(Animation3D::create(path_, ""), true, 0);
        sprite->captureCurAnimFrameDataAsync(2, heard(), {}, "shared", true);
    }
    waitForCalls(2);
    EXPECT_EQ(calls_, (std::vector<CaptureFrameSprite3D*>{first, second}));
    EXPECT_EQ(first->getFrameData(), cache()->getFrameData("shared"));
    // The second completion finds the key taken and stores nothing, so this sprite has the key but
    // no frame data. It is still shown again and called back; loadCachedFrameData can fetch the
    // shared data.
    EXPECT_EQ(second->getFrameData(), nullptr) << "the first completion stored it";
    EXPECT_EQ(second->getLastCacheKey(), "shared");
    EXPECT_TRUE(second->isVisible());

    CaptureFrameSprite3D* third = capturer(path_);
    // No clip is playing on this sprite, which does not matter because a cached key needs no
    // sampling. Even so the callback waits for a later frame, so a caller can rely on it never
    // running inside the request.
    third->captureCurAnimFrameDataAsync(2, heard(), {}, "shared", true);
    EXPECT_TRUE(third->isVisible()) << "a cached key is adopted at once";
    EXPECT_EQ(third->getFrameData(), cache()->getFrameData("shared"));
    EXPECT_EQ(calls_.size(), 2u) << "the call comes later";
    waitForCalls(3);
    EXPECT_EQ(calls_.back(), third);
}

}  // namespace
}  // namespace engine::testing
