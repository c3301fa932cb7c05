// Loading armature files by path: one decode until the file is removed, the listed sheet's
// frames kept until the last file listing it goes, the platform's kinds and empty files
// reported by one resource error each; asynchronous loads and their progress by batch.
#include <filesystem>
#include <fstream>
#include <string>

#include "armature/ArmatureDataManager.h"
#include "armature/DataReaderHelper.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/armature/C2BFixtures.h"
#include "tests/engine/2d/SheetFixtures.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"
#include "tests/support/WorkerHold.h"

namespace armature::test {
namespace {

// Every test starts with hero.c2b and its sheet (hero.plist, hero.png) in one folder, loads
// through the manager and judges the result by three traces: what the manager and the frame cache
// hold, the errors captured, and the (tag, progress) reports of asynchronous loads.
class ArmatureLoadingTest : public engine::testing::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        hero_ = write("hero.c2b", sampleFile());
        engine::testing::writeSheetPng(folder_.path(), "hero.png");
        engine::testing::writeText(folder_.path() + "/hero.plist", engine::testing::format0Sheet("hero.png"));
    }
    // The manager goes first because it holds frames of the cache, and both go before the base
    // class tears down the GL side that the frames' textures belong to.
    void TearDown() override {
        ArmatureDataManager::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        GLTestFixture::TearDown();
    }
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder_.path() + "/" + name;
        // Binary mode keeps zero bytes and line ends as they are. The stream is a temporary that
        // closes at the end of this statement, so the content is on disk before the path is
        // returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    ArmatureDataManager* manager() { return ArmatureDataManager::getInstance(); }
    engine::ThreadTasks& loadWorker() {
        return *engine::ThreadTaskManager::getInstance()->getThreadTasks(engine::ThreadTaskManager::kLoadWorker);
    }
    // Queues an asynchronous load whose reports land in reports_.
    void loadAsync(const std::string& path, int tag) {
        // The callback captures the fixture, so a test must collect its reports before it ends. It
        // can also run inside this call, when the path is already listed or the worker refuses the
        // request.
        manager()->addArmatureFileInfoAsync(path, [this](int t, float p) { reports_.emplace_back(t, p); }, tag);
    }
    // The count covers all reports since the test began, those that arrived without a frame
    // included. Reports of queued loads come in while frames are stepped here.
    void waitForReports(size_t count) {
        ASSERT_TRUE(engine::testing::stepUntil([&] { runFrameAndWait(); }, [&] { return reports_.size() >= count; }));
    }
    using Report = std::pair<int, float>;
    // Borrowed from the cache, or null once the sheet's frames are gone. A test that looks at a
    // frame after its removal has to retain it first.
    engine::SpriteFrame* red() { return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("red"); }

    engine::testing::CapturedErrors errors_;
    engine::platform::test::TempFolder folder_;
    std::string hero_;
    std::vector<Report> reports_;
};

TEST_F(ArmatureLoadingTest, APathDecodesOnceUntilItIsRemoved) {
    manager()->addArmatureFileInfo(hero_);
    ASSERT_NE(manager()->getArmatureData("hero"), nullptr);
    ASSERT_NE(red(), nullptr) << "the listed sheet is loaded";
    const int held = red()->getReferenceCount();

    DataPtr<ArmatureData> stand = makeData<ArmatureData>();
    manager()->addArmatureData("hero", stand.get(), "elsewhere.c2b");
    manager()->addArmatureFileInfo(hero_);
    EXPECT_EQ(manager()->getArmatureData("hero"), stand.get()) << "not decoded again";

    manager()->removeArmatureFileInfo(hero_);
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("hero"), nullptr);
    EXPECT_EQ(manager()->getTextureData("arm"), nullptr);
    EXPECT_EQ(manager()->getFileInfo(hero_), nullptr);
    EXPECT_EQ(red(), nullptr) << "the sheet's frames leave with the file";
    EXPECT_FALSE(DataReaderHelper::isConfigFileLoaded(hero_));

    manager()->addArmatureFileInfo(hero_);
    ASSERT_NE(manager()->getArmatureData("hero"), nullptr);
    EXPECT_NE(manager()->getArmatureData("hero"), stand.get());
    ASSERT_NE(red(), nullptr);
    // Compared with the count after the first load, this shows that removal and reload neither
    // leak a hold on the frame nor add a second one.
    EXPECT_EQ(red()->getReferenceCount(), held) << "taken once for the file, as before";
    EXPECT_EQ(errors_.joined(), "");
}

// The restart road: the ended run's files and the frames they hold (textures of its context)
// go, and the next run reads the file again with its sheet's frames.
TEST_F(ArmatureLoadingTest, TheDirectorsEndLetsGoOfTheFilesAndTheirFrames) {
    manager()->addArmatureFileInfo(hero_);
    engine::SpriteFrame* frame = red();
    ASSERT_NE(frame, nullptr);
    // Keeps the frame alive past the director's end, so that its count can be read there and its
    // address cannot be given to the new run's frame compared below.
    frame->retain();
    director()->purgeDirector(true);
    EXPECT_EQ(frame->getReferenceCount(), 1) << "only the test holds the ended run's frame";
    EXPECT_FALSE(DataReaderHelper::isConfigFileLoaded(hero_));
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager()->getFileInfo(hero_), nullptr);

    manager()->addArmatureFileInfo(hero_);
    EXPECT_NE(manager()->getArmatureData("hero"), nullptr);
    ASSERT_NE(manager()->getFileInfo(hero_), nullptr);
    EXPECT_EQ(manager()->getFileInfo(hero_)->plistPaths, (std::vector<std::string>{folder_.path() + "/hero.plist"}));
    EXPECT_NE(red(), nullptr) << "the sheet's frames are listed again";
    EXPECT_NE(red(), frame);
    frame->release();
}

TEST_F(ArmatureLoadingTest, FilesSharingASheetKeepItUntilTheLastGoes) {
    // The same bytes in the same folder, so this file lists the same hero.plist under a path of
    // its own.
    const std::string other = write("other.c2b", sampleFile());
    manager()->addArmatureFileInfo(hero_);
    ASSERT_NE(red(), nullptr);
    engine::SpriteFrame* frame = red();
    const int held = frame->getReferenceCount();
    manager()->addArmatureFileInfo(other);
    EXPECT_EQ(frame->getReferenceCount(), held) << "one hold per sheet, not per file";
    manager()->removeArmatureFileInfo(hero_);
    // The same pointer, not just a frame of that name: the sheet was kept, not dropped and loaded
    // again.
    ASSERT_EQ(red(), frame) << "the other file still lists the sheet";
    manager()->removeArmatureFileInfo(other);
    EXPECT_EQ(red(), nullptr);
}

TEST_F(ArmatureLoadingTest, AnExplicitSheetSkipsTheListedOnes) {
    // Both sheets define the frame red, so the recorded plist paths, not the frame, tell which one
    // was taken.
    engine::testing::writeText(folder_.path() + "/own.plist", engine::testing::format0Sheet("hero.png"));
    manager()->addArmatureFileInfo(folder_.path() + "/hero.png", folder_.path() + "/own.plist", hero_);
    ASSERT_NE(manager()->getFileInfo(hero_), nullptr);
    EXPECT_EQ(manager()->getFileInfo(hero_)->plistPaths, (std::vector<std::string>{folder_.path() + "/own.plist"}));
    EXPECT_NE(red(), nullptr);
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
}

TEST_F(ArmatureLoadingTest, FilesThatRegisterNothingSayWhy) {
    struct Case {
        const char* name;
        Bytes content;
        const char* error;
    };
    const Case cases[] = {
        {"a.ExportJson", {'{', '}'}, "JSON armature files are not supported"},
        {"b.xml", {'<', 'a', '/', '>'}, "XML armature files are not supported"},
        {"c.csb", {0}, "binary (.csb) armature files are not supported"},
        {"d.c2b", emptyFile(), "holds no armature, animation or texture"},
        {"e.c2b", {'C', '2', 'B'}, "holds no armature, animation or texture"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = write(test.name, test.content);
        // Captured errors add up over the cases, so each case counts from here and must add
        // exactly one.
        const size_t before = errors_.lines().size();
        manager()->addArmatureFileInfo(path);
        ASSERT_EQ(errors_.lines().size(), before + 1) << errors_.joined();
        EXPECT_NE(errors_.lines().back().find(test.error), std::string::npos) << errors_.lines().back();
        EXPECT_NE(errors_.lines().back().find(test.name), std::string::npos) << errors_.lines().back();
        // A file that registered nothing still counts as loaded.
        EXPECT_TRUE(DataReaderHelper::isConfigFileLoaded(path));
    }
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
}

TEST_F(ArmatureLoadingTest, AsynchronousBatchesReportProgressInCompletionOrder) {
    const std::string other = write("other.c2b", sampleFile());
    {
        // While the worker is held neither request can finish, which makes the pending count of 2
        // and the progress of 0 certain. The hold must end with this block, or the wait below
        // would never see its reports.
        engine::testing::WorkerHold hold(loadWorker());
        loadAsync(hero_, 7);
        loadAsync(other, 8);
        EXPECT_EQ(manager()->getArmatureData("hero"), nullptr) << "registered only when the request finishes";
        // This path is already queued, so the call adds no request: the batch stays at two, and 0
        // of 2 are done.
        loadAsync(hero_, 9);
        EXPECT_EQ(reports_, (std::vector<Report>{{9, 0.0f}})) << "a listed path answers at once with the batch's progress";
        EXPECT_EQ(DataReaderHelper::pendingCount(), 2u);
    }
    waitForReports(3);
    // Tag 9 was answered during the hold. Then the queued loads finish in the order they were
    // asked for: 1 of 2 gives 0.5, 2 of 2 gives 1.
    EXPECT_EQ(reports_, (std::vector<Report>{{9, 0.0f}, {7, 0.5f}, {8, 1.0f}}));
    ASSERT_NE(manager()->getArmatureData("hero"), nullptr) << "decoded from the whole content, zero bytes and all";
    EXPECT_NE(manager()->getTextureData("arm"), nullptr);
    EXPECT_NE(red(), nullptr) << "the listed sheet is loaded in the finishing step";
    EXPECT_EQ(DataReaderHelper::totalCount(), 0u) << "the batch is over";

    loadAsync(hero_, 10);
    EXPECT_EQ(reports_.back(), Report(10, 1.0f)) << "nothing pending: a listed path answers 1";
    const std::string third = write("third.c2b", sampleFile());
    loadAsync(third, 11);
    // Five in all: the three of the first batch, the immediate answer to tag 10 and the one for
    // tag 11.
    waitForReports(5);
    EXPECT_EQ(reports_.back(), Report(11, 1.0f)) << "a new batch counts from zero";
    EXPECT_EQ(errors_.joined(), "");
}

TEST_F(ArmatureLoadingTest, AsynchronousLoadsCheckTheListedSheets) {
    // The sample lists the images hero (a sheet), extra.v2 (no plist) and noext (a particle plist).
    engine::testing::writeText(folder_.path() + "/noext.plist",
                               "<plist><dict><key>maxParticles</key><integer>5</integer></dict></plist>");
    loadAsync(hero_, 1);
    waitForReports(1);
    ASSERT_NE(manager()->getFileInfo(hero_), nullptr);
    // Of the three listed images only one leaves a path: extra.v2 has no plist, and noext.plist
    // exists but describes particles, so being there is not enough.
    EXPECT_EQ(manager()->getFileInfo(hero_)->plistPaths, (std::vector<std::string>{folder_.path() + "/hero.plist"}));
}

TEST_F(ArmatureLoadingTest, AsynchronousFilesThatRegisterNothingStillReport) {
    const std::string json = write("a.ExportJson", {'{', '}'});
    const std::string empty = write("d.c2b", emptyFile());
    loadAsync(json, 1);
    // No frame is stepped between the two calls, so both requests are in the batch before the
    // first one finishes. Had the first finished alone, it would have reported 1 of 1 instead of
    // 0.5.
    loadAsync(empty, 2);
    waitForReports(2);
    EXPECT_EQ(reports_, (std::vector<Report>{{1, 0.5f}, {2, 1.0f}}));
    ASSERT_EQ(errors_.lines().size(), 2u) << errors_.joined();
    EXPECT_NE(errors_.lines()[0].find("JSON armature files are not supported"), std::string::npos);
    EXPECT_NE(errors_.lines()[1].find("d.c2b"), std::string::npos);
}

TEST_F(ArmatureLoadingTest, ARequestTheStoppedWorkerRefusesFinishesAtOnce) {
    // Stopped before the load is queued, so the request is refused and finishes inside the call:
    // no frame is stepped, and 1 of 1 gives progress 1.
    loadWorker().stop();
    loadAsync(hero_, 3);
    EXPECT_EQ(reports_, (std::vector<Report>{{3, 1.0f}}));
    EXPECT_EQ(DataReaderHelper::pendingCount(), 0u);
    EXPECT_EQ(manager()->getArmatureData("hero"), nullptr);
    ASSERT_EQ(errors_.lines().size(), 1u);
    // With nothing read, the request ends like a file without content: one error, nothing
    // registered, and the caller still gets its report.
    EXPECT_NE(errors_.lines()[0].find("holds no armature"), std::string::npos);
}

}  // namespace
}  // namespace armature::test
