// Particle files into systems with the real render thread: every key, the frame table and its
// interpolation, the texture rules and the failures, synchronously and asynchronously.
#include "ParticleFixtures.h"

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

using ParticleLoad = ParticlePixels;

// Counts the completion notices a script object would get.
class NoticeCounter : public ParticleSystemQuad {
public:
    explicit NoticeCounter(int& count) : count_(count) {}
    // Counting here shows how often the notice is given without a script object. The counter is a
    // local of the test, so the system must be gone before that local is.
    void notifyAsyncDone() override { ++count_; }

private:
    int& count_;
};

TEST_F(ParticleLoad, TheSystemsAndTheTwinsKeys) {
    // Keys already in the basic system, such as maxParticles, are replaced, and the others are
    // added. The values differ from one another where a mix-up of two keys would otherwise go
    // unnoticed.
    const std::string path = file("fire.plist", with(basicSystem("b/spark.png"), {
        {"maxParticles", integer(100)}, {"angle", real(30)}, {"angleVariance", real(5)},
        {"sourcePositionVariancex", real(4)}, {"rotationStart", real(10)}, {"particleLifespanVariance", real(0.5)},
        {"gravityx", real(2)}, {"gravityy", real(-3)}, {"speed", real(40)}, {"radialAcceleration", real(6)},
        {"scaleX", real(2)}, {"textureUNum", integer(4)}, {"textureVNum", integer(2)}, {"UVLoopNum", integer(3)},
        {"startSizeFactor", real(0.5)}, {"rotationSpeed", real(45)}, {"rotationIsDir", "<true/>"},
        {"startSynchronousColorsFlag", text("{1,0,1}")}}));
    ParticleSystemQuad* system = ParticleSystemQuad::create(path, false);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getName(), "fire");
    EXPECT_EQ(system->getTotalParticles(), 100);
    // Parameters are also reached by index: 1 is the angle and 2 its variance.
    EXPECT_EQ(system->getParticleParam(1), 30);
    EXPECT_EQ(system->getParticleParam(2), 5);
    EXPECT_EQ(system->getParticleParam(0), 0.5f) << "index 0 is the life variance";
    EXPECT_EQ(system->getParticleParam(11), 0);
    EXPECT_EQ(system->getDuration(), -1);
    EXPECT_EQ(system->getParams().posVarX, 4);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_NE(system->getTexture()->getPath().find("spark.png"), std::string::npos) << "b/ replaced by the folder";
    // No frame runs in this test, so the twin's fields are read directly and not through the
    // render thread.
    const ParticleSystemQuadProxy* twin = system->getQuadProxy();
    EXPECT_EQ(twin->gravity.x, 2);
    EXPECT_EQ(twin->gravity.y, -3);
    EXPECT_EQ(twin->speed, 40);
    EXPECT_EQ(twin->radialAccel, 6);
    EXPECT_EQ(twin->scaleX, 2);
    // Only scaleX is in the file, so this is the default that a missing key leaves.
    EXPECT_EQ(twin->scaleY, 1);
    // The texture is divided into 4 by 2 cells, which makes 8.
    EXPECT_EQ(twin->cellCount, 8);
    EXPECT_EQ(twin->UVLoopNum, 3);
    EXPECT_EQ(twin->startSizeFactor, 0.5f);
    EXPECT_EQ(twin->rotationSpeed, 45);
    EXPECT_TRUE(twin->rotationIsDir);
    EXPECT_FALSE(twin->hasRotationEnd) << "no rotationEnd key";
    // The flags are worth 4, 2 and 1 from left to right, so {1,0,1} gives 4 + 1 = 5.
    EXPECT_EQ(twin->startSyncFlags, 5);
    EXPECT_EQ(twin->emissionRate, 1000);
    // The arrays are sized for the file's maximum at load time, before any particle has been
    // emitted.
    EXPECT_EQ(twin->arrays.capacity(), 100);
}

TEST_F(ParticleLoad, EmissionRateFallsBackToTotalOverLife) {
    // With 100 particles living 2 s, the derived rate is 100 / 2 = 50. A rate of zero is treated
    // like a missing one, while a given rate of 7 is kept although it differs from the quotient.
    const struct {
        const char* name;
        PlistEntries changes;
        bool dropRate;
        float rate;
    } cases[] = {
        {"absent", {{"maxParticles", integer(100)}, {"particleLifespan", real(2)}}, true, 50},
        {"zero", {{"maxParticles", integer(100)}, {"particleLifespan", real(2)}, {"emissionRate", real(0)}}, false, 50},
        {"given", {{"maxParticles", integer(100)}, {"emissionRate", real(7)}}, false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlistEntries entries = with(basicSystem("spark.png"), c.changes);
        // The basic system always brings a rate, and with() can only replace or add entries, so
        // the key has to be taken out separately.
        if (c.dropRate) entries = without(entries, "emissionRate");
        ParticleSystemQuad* system = ParticleSystemQuad::create(file("rate.plist", entries), false);
        ASSERT_NE(system, nullptr);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), c.rate);
    }
}

TEST_F(ParticleLoad, NamedConfigurationsReadIntegersAndRadiusModeKeys) {
    // A configName makes the loader cut plain numbers to integers: 770.9 becomes 770, 10.7 becomes
    // 10 and 90.5 becomes 90. The fractions are there to make this visible.
    const std::string path = file("radius.plist", with(basicSystem("spark.png"), {
        {"configName", text("fx")}, {"blendFuncSource", real(770.9)}, {"emitterType", integer(1)},
        {"maxRadius", real(10.7)}, {"minRadius", real(-1)}, {"rotatePerSecond", real(90.5)},
        {"maxRadiusVariance", real(1.5)}, {"rotationEnd", real(180)}, {"rotationEndVariance", real(3)}}));
    ParticleSystemQuad* system = ParticleSystemQuad::create(path, false);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getBlendFunc().src, 770u);
    const ParticleSystemQuadProxy* twin = system->getQuadProxy();
    EXPECT_EQ(twin->startRadius, 10);
    EXPECT_EQ(twin->startRadiusVar, 1.5f) << "variances stay floats";
    // A minimum radius of -1 has to survive the load as it is and must not be clamped to zero.
    EXPECT_EQ(twin->endRadius, -1);
    EXPECT_EQ(twin->rotatePerSecond, 90);
    EXPECT_TRUE(twin->hasRotationEnd);
    EXPECT_EQ(twin->params().endSpin, 180);
    // In radius mode the particle arrays are laid out differently, and the radius array exists.
    EXPECT_FALSE(twin->arrays.gravityMode());
    EXPECT_NE(twin->arrays.radius, nullptr);
    // Any other emitter type is refused.
    EXPECT_EQ(ParticleSystemQuad::create(file("bad.plist", with(basicSystem("spark.png"), {{"emitterType", integer(2)}})),
                                         false),
              nullptr);
}

// The size is a finished value element, and null leaves the whole size entry out, which is how a
// test asks for an interpolated frame. Numbers are written with six decimals, so 0.1f arrives as
// 0.100000.
std::string frameXml(float index, const char* size) {
    std::string entries = "<key>lifeTimeIndex</key>" + real(index);
    if (size) entries += "<key>size</key><dict><key>particleSize</key>" + std::string(size) + "</dict>";
    return "<dict>" + entries + "</dict>";
}

TEST_F(ParticleLoad, KeyFramesAreSortedAndTheirMissingSizesInterpolated) {
    // Reading order a (0.5), b (0.1), c (0.5): the table is b, a, c.
    const std::string frames = dict({{"a", frameXml(0.5f, "<real>5</real>")},
                                     {"b", frameXml(0.1f, "<real>1</real>")},
                                     {"c", frameXml(0.5f, "<real>9</real>")}});
    ParticleSystemQuad* sorted = ParticleSystemQuad::create(
        file("sorted.plist", with(basicSystem("spark.png"), {{"frames", frames}, {"useFrameLifeInPercent", "<true/>"}})),
        false);
    ASSERT_NE(sorted, nullptr);
    const auto& table = sorted->getQuadProxy()->frames();
    ASSERT_EQ(table.size(), 3u);
    // Frames a and c share the index 0.5, so the sort has to be stable: a was read first and keeps
    // its place before c.
    EXPECT_EQ((std::vector<float>{table[0].size, table[1].size, table[2].size}), (std::vector<float>{1, 5, 9}));

    // Sizes 10 at 0.2 and 30 at 0.6; the frames without one at 0.1, 0.4 and 0.8 (start 4, end 50).
    const std::string gaps = dict({{"f1", frameXml(0.1f, nullptr)}, {"f2", frameXml(0.2f, "<real>10</real>")},
                                   {"f3", frameXml(0.4f, nullptr)}, {"f4", frameXml(0.6f, "<real>30</real>")},
                                   {"f5", frameXml(0.8f, nullptr)}});
    // The start and finish sizes serve as end points at 0 and 1 for frames that have a sized
    // neighbour on one side only.
    PlistEntries entries = with(basicSystem("spark.png"), {{"frames", gaps}, {"useFrameLifeInPercent", "<true/>"},
                                                            {"startParticleSize", real(4)},
                                                            {"finishParticleSize", real(50)}});
    ParticleSystemQuad* filled = ParticleSystemQuad::create(file("gaps.plist", entries), false);
    ASSERT_NE(filled, nullptr);
    // The frame at 0.1 lies halfway between size 4 at 0 and 10 at 0.2, which gives 7. The one at
    // 0.4 lies halfway between 10 and 30, which gives 20. The one at 0.8 lies halfway between 30
    // at 0.6 and 50 at 1, which gives 40.
    const auto& f = filled->getQuadProxy()->frames();
    ASSERT_EQ(f.size(), 5u);
    EXPECT_NEAR(f[0].size, 7, 1e-4f) << "between (0, start) and the first sized frame";
    EXPECT_NEAR(f[2].size, 20, 1e-4f);
    EXPECT_NEAR(f[4].size, 40, 1e-4f) << "between the last sized frame and (1, end)";

    // An end size of -1 leaves the frames after the last sized frame at -1.
    ParticleSystemQuad* kept = ParticleSystemQuad::create(
        file("kept.plist", with(entries, {{"finishParticleSize", real(-1)}})), false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getQuadProxy()->frames()[4].size, -1);
    // The special end size affects only the tail, and a gap between two sized frames is still
    // filled as before.
    EXPECT_NEAR(kept->getQuadProxy()->frames()[2].size, 20, 1e-4f);

    // Two frames closer than 0.0001 take the mean of their neighbours and say so.
    CapturedErrors errors;
    // All three indexes are 0.5, so interpolating would divide by a distance of zero. The middle
    // frame gets (10 + 30) / 2 = 20 instead.
    const std::string close = dict({{"a", frameXml(0.5f, "<real>10</real>")}, {"b", frameXml(0.5f, nullptr)},
                                    {"c", frameXml(0.5f, "<real>30</real>")}});
    ParticleSystemQuad* mean = ParticleSystemQuad::create(
        file("close.plist", with(basicSystem("spark.png"), {{"frames", close}, {"useFrameLifeInPercent", "<true/>"}})),
        false);
    ASSERT_NE(mean, nullptr);
    EXPECT_EQ(mean->getQuadProxy()->frames()[1].size, 20);
    EXPECT_TRUE(errors.contains("Error:two frames delta lifeIndex less than 0.0001 seconds!"));
}

// A total that is too large is lowered and reported, and the system still loads. A negative one in
// the file makes the load fail, whereas the setter simply ignores it.
TEST_F(ParticleLoad, TotalsAreCappedAndNegativeCountsRefused) {
    CapturedErrors errors;
    ParticleSystemQuad* big =
        ParticleSystemQuad::create(file("big.plist", with(basicSystem("spark.png"), {{"maxParticles", integer(40000)}})),
                                   false);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getTotalParticles(), kMaxParticles);
    // The twin's arrays have to follow the capped total, not the 40000 in the file.
    EXPECT_EQ(big->getQuadProxy()->arrays.capacity(), kMaxParticles);
    EXPECT_TRUE(errors.contains("capped at 16384"));
    EXPECT_EQ(ParticleSystemQuad::create(file("neg.plist", with(basicSystem("spark.png"), {{"maxParticles", integer(-5)}})),
                                         false),
              nullptr);
    big->setTotalParticles(20000);
    EXPECT_EQ(big->getTotalParticles(), kMaxParticles);
    big->setTotalParticles(-1);
    EXPECT_EQ(big->getTotalParticles(), kMaxParticles) << "a negative total changes nothing";
}

TEST_F(ParticleLoad, TexturesFromInlineDataAndSpriteFramesAndEachFailureLine) {
    // Inline data: the PNG's bytes deflated and in Base64, from Python's zlib and base64.
    const std::string png = folder_.path() + "/spark.png";
    // The text comes from Python and not from the code under test, so a mistake shared by an
    // encoder and the decoder here could not hide. If Python can't be started or prints nothing,
    // the string stays empty and the assertion below stops the test.
    const std::string inlineData = [&] {
        // The path stands in single quotes inside a program in double quotes, so the temporary
        // folder's name must contain neither.
        const std::string command = "python3 -c \"import zlib,base64,sys;sys.stdout.write(base64.b64encode("
                                    "zlib.compress(open('" + png + "','rb').read())).decode())\"";
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
        if (pipe) pclose(pipe);
        return out;
    }();
    ASSERT_FALSE(inlineData.empty());
    // The file name key is taken out, so only the inline data can supply the texture. Its width of
    // 8 pixels, checked below, is that of spark.png.
    PlistEntries inlined = with(without(basicSystem(""), "textureFileName"), {{"textureImageData", text(inlineData)}});
    ParticleSystemQuad* fromData = ParticleSystemQuad::create(file("inline.plist", inlined), false);
    ASSERT_NE(fromData, nullptr);
    ASSERT_NE(fromData->getTexture(), nullptr);
    EXPECT_EQ(fromData->getTexture()->getPixelsWide(), 8);

    CapturedErrors errors;
    // The fields useExistFrame and loads are apart because an error line doesn't always mean
    // failure: a missing sprite frame is reported, yet the system is still created.
    struct Failure {
        const char* name;
        PlistEntries entries;
        bool useExistFrame;
        bool loads;
        const char* line;
    };
    // "AAAA" is well-formed Base64 for three zero bytes, so decoding succeeds and it is the
    // inflating that fails.
    const Failure failures[] = {
        {"missing texture", basicSystem("nothere.png"), false, false, "Error: ParticleSystemQuad:"},
        {"corrupt data", with(without(basicSystem(""), "textureFileName"), {{"textureImageData", text("AAAA")}}), false,
         false, "Error: ParticleSystemQuad: initImageData failed:"},
        {"empty data", with(without(basicSystem(""), "textureFileName"), {{"textureImageData", text("")}}), false, false,
         "textureData can't be empty in dir:"},
        {"no frame", basicSystem("noframe.png"), true, true, "Error : spriteFrame:"},
        {"no frame nor data", with(basicSystem("noframe.png"), {{"textureImageData", text("AAAA")}}), true, false,
         "Error: ParticleSystemQuad:system without textureImageData in dir:"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // The captured lines pile up over all cases. Searching only from this point on keeps a
        // message from an earlier case from satisfying a later one.
        const int before = int(errors.lines().size());
        ParticleSystemQuad* system = ParticleSystemQuad::create(file("fail.plist", f.entries), f.useExistFrame);
        EXPECT_EQ(system != nullptr, f.loads);
        bool said = false;
        for (std::size_t i = std::size_t(before); i < errors.lines().size(); ++i)
            said = said || errors.lines()[i].find(f.line) != std::string::npos;
        EXPECT_TRUE(said) << errors.joined();
    }
    EXPECT_EQ(ParticleSystemQuad::create(folder_.path() + "/absent.plist", false), nullptr);

    // A sprite frame by name takes the frame's texture and rectangle.
    Texture2D* sheet = TextureCache::getInstance()->addImage(png);
    ASSERT_NE(sheet, nullptr);
    // The frame covers a 4 by 4 corner of the 8 by 8 sheet and is found by the name that the plist
    // gives as its texture file name.
    SpriteFrameCache::getInstance()->addSpriteFrameWithName(SpriteFrame::create(sheet, Rect(0, 0, 4, 4)), "spark_frame");
    ParticleSystemQuad* framed = ParticleSystemQuad::create(file("framed.plist", basicSystem("spark_frame")), true);
    ASSERT_NE(framed, nullptr);
    EXPECT_NE(framed->getSpriteFrame(), nullptr);
    // The pointer must be that of the sheet itself, so the texture is shared and not loaded a
    // second time.
    EXPECT_EQ(framed->getTexture(), sheet);
}

TEST_F(ParticleLoad, AsynchronousLoadsEndWithOneNoticeEvenWhenTheyFail) {
    // State 2 means that the texture has arrived, and 3 that the load ended without one. An empty
    // texture setting ends in 3 as well and gets its notice like the failures.
    const struct {
        const char* name;
        PlistEntries entries;
        bool unreadable;
        int resState;
    } cases[] = {
        {"texture file", basicSystem("spark.png"), false, 2},
        {"no texture at all", without(basicSystem(""), "textureFileName"), false, 3},
        {"missing texture file", basicSystem("nothere.png"), false, 3},
        {"unreadable file", {}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.path() + "/async.plist";
        if (c.unreadable) {
            std::ofstream(path) << "not a plist";
        } else {
            writePlist(path, c.entries);
        }
        int notices = 0;
        // The new object starts with one reference held by the test. The scene takes its own in
        // addChild, and the release below leaves the scene as the owner.
        auto* system = new NoticeCounter(notices);
        system->setAsyncCallback(true, nullptr);
        // Even the unreadable file answers true here, because the result is only known after the
        // workers have run. The failure shows in the state and the notice.
        EXPECT_TRUE(system->initWithFile(path, false));
        scene_->addChild(system);
        system->release();
        // The state and the notice are awaited together, since neither is assumed to come first.
        EXPECT_TRUE(framesUntil([&] { return system->getResState() == c.resState && notices > 0; }));
        int frames = 0;
        // The condition counts its own calls, so this just runs a few more frames in which a
        // second notice would appear.
        framesUntil([&] { return ++frames > 3; });
        EXPECT_EQ(notices, 1);
        // The system refers to the local counter, so it has to leave the scene before this round
        // of the loop ends.
        system->removeFromParent();
    }
}

// With the frame-over-time check on, each load enters the frame's load record once, unless an
// outer load is already being recorded; the asynchronous line names the full path.
TEST_F(ParticleLoad, LoadsEnterTheFramesLoadRecordWhenTheCheckIsOn) {
    const std::string path = file("timed.plist", basicSystem("spark.png"));
    const struct {
        const char* name;
        bool async;
        bool checkOn;
        bool outerRecording;
        // An empty line means that the load must enter nothing. The two asynchronous and
        // synchronous texts differ in their prefix and in the path, which is the resolved one for
        // the asynchronous load.
        std::string line;
    } cases[] = {
        {"synchronous", false, true, false, "particle2d:initWithFile:" + path + "\n"},
        {"asynchronous", true, true, false,
         "async: particle2d:initWithFile:" + FileUtils::getInstance()->fullPathForFilename(path) + "\n"},
        {"check off", false, false, false, ""},
        {"asynchronous, check off", true, false, false, ""},
        {"inside an outer load", false, true, true, ""},
    };
    Director* director = Director::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        director->enableFrameOverTimeCheck(c.checkOn, 1.0f);
        // Setting the flag by hand stands for an outer load that is already being recorded, so the
        // inner one must not add a line of its own.
        director->setRecordingIOTask(c.outerRecording);
        auto* system = new ParticleSystemQuad();
        system->setAsyncCallback(c.async, nullptr);
        EXPECT_TRUE(system->initWithFile(path, false));
        // No frames here: a frame's end empties the record.
        EXPECT_TRUE(stepUntil(
            [&] {
                // Worker results come back through this queue and through the scheduler, so both
                // have to be run by hand. A scheduler step of 0 runs the waiting calls without
                // letting time pass.
                FileUtils::getInstance()->runAllMainThreadFunctions();
                director->getScheduler()->update(0);
            },
                              [&] { return system->getLoadState() == 2; }));
        EXPECT_EQ(director->getIOTaskMsg(), c.line);
        // A load has to leave the flag as it found it. Clearing it would end the outer load's
        // recording too early, and leaving it set would suppress the lines of later loads.
        EXPECT_EQ(director->isRecordingIOTask(), c.outerRecording);
        system->release();
    }
    // The director is shared by all tests in the process, so both settings are put back.
    director->setRecordingIOTask(false);
    director->enableFrameOverTimeCheck(false, 1.0f);
}

}  // namespace
}  // namespace engine::testing
