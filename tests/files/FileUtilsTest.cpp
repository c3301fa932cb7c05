/*
 * Checks how FileUtils resolves names over search paths and resolution folders, which caches stand
 * in front of that lookup and what empties them, how whole files and ranges are read from disk or
 * pack, and how queued functions run within a time budget. The tests share the instance from
 * FileUtils::getInstance and the global pack manager and flag. TearDown resets all three, so
 * cached paths and loaded packs do not reach the next test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "FilesTestSupport.h"
#include "files/FileLayer.h"
#include "files/FileUtils.h"
#include "files/IOInformation.h"
#include "files/PathHash.h"
#include "files/pack/PackManager.h"

namespace engine {
namespace {

class FileUtilsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        utils = FileUtils::getInstance();
        ASSERT_NE(utils, nullptr);
        // Set before any search path: relative search paths are joined to this root, and the root
        // itself ends the search list when the caller did not name it.
        utils->setResourceRootPath(dir.path() + "root");
    }
    void TearDown() override {
        CPackManager::instance().CloseAll();
        CCf_SetEncryptFilesEnabled(false);
        FileUtils::destroyInstance();
    }
    test::TempDir dir;
    FileUtils* utils = nullptr;
};

TEST_F(FileUtilsFixture, SearchPathsThenResolutionOrders) {
    const std::string s1 = dir / "s1/", s2 = dir / "s2/";
    utils->setSearchPaths({s1, s2});
    utils->setSearchResolutionsOrder({"r1", "r2"});
    // Each name gets a trailing slash, and an empty entry, which stands for no resolution folder,
    // is appended when the list lacks one.
    ASSERT_EQ(utils->getSearchResolutionsOrder(), (std::vector<std::string>{"r1/", "r2/", ""}));
    // Candidates in order: S1+ui/+R1, S1+ui/+R2, S2+ui/+R1, S2+ui/+R2; each found one is removed in turn.
    const std::string candidates[] = {s1 + "ui/r1/a.png", s1 + "ui/r2/a.png", s2 + "ui/r1/a.png", s2 + "ui/r2/a.png"};
    // Each file holds its own path as text, which makes a mix-up visible when looking into the
    // folder.
    for (const auto& c : candidates) test::writeText(c, c);
    for (const auto& c : candidates) {
        EXPECT_EQ(utils->fullPathForFilename("ui/a.png"), c);
        std::filesystem::remove(c);
        // Without the purge the next round would get the path just removed, since the lookup
        // answers from its cache without looking at the disk.
        utils->purgeCachedEntries();
    }
    EXPECT_EQ(utils->fullPathForFilename("ui/a.png"), "");
    // A folder of the same name is not a file.
    std::filesystem::create_directories(s1 + "ui/r1/a.png");
    EXPECT_EQ(utils->fullPathForFilename("ui/a.png"), "");
}

TEST_F(FileUtilsFixture, CachedAnswersAndTheirEmptying) {
    const std::string a = dir / "A/", b = dir / "B/";
    test::writeText(a + "same.txt", "A");
    test::writeText(b + "same.txt", "B");
    utils->setSearchPaths({a, b});
    EXPECT_EQ(utils->fullPathForFilename(""), "");
    // An absolute path comes back unchanged although no such file exists, so a non-empty result is
    // no proof of existence.
    EXPECT_EQ(utils->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_EQ(utils->fullPathForFilename("same.txt"), a + "same.txt");
    // Removing a search path changes the list but keeps resolved full paths. The name still leads
    // to folder A until the purge, and only then to B.
    utils->removeSearchPath(a);
    EXPECT_EQ(utils->getSearchPaths(), (std::vector<std::string>{b, utils->getResourceRootPath()}));
    EXPECT_EQ(utils->fullPathForFilename("same.txt"), a + "same.txt");  // still the cached answer
    utils->purgeCachedEntries();
    EXPECT_EQ(utils->fullPathForFilename("same.txt"), b + "same.txt");
}

TEST_F(FileUtilsFixture, RecordedHashedPathsEmptyWithTheOtherCaches) {
    // Three calls that must each empty the recorded hashed paths. They capture by reference and
    // run within this test, while the fixture is alive.
    const std::function<void()> changes[] = {
        [&] { utils->setSearchPaths({dir / "other/"}); },
        [&] { utils->setSearchResolutionsOrder({"hd"}); },
        [&] { utils->purgeCachedEntries(); },
    };
    for (const auto& change : changes) {
        // No file exists at this path: recording stores the text as given, and the query returns
        // it without looking at the disk.
        utils->recordHashedFilePath("ui/a.txt", dir / "old/ab/cd");
        ASSERT_EQ(utils->recordedHashedFilePath("ui/a.txt"), dir / "old/ab/cd");
        change();
        EXPECT_EQ(utils->recordedHashedFilePath("ui/a.txt"), "");
        // Recording has to work again after the emptying, with the new path and not the old one.
        utils->recordHashedFilePath("ui/a.txt", dir / "new/ab/cd");
        EXPECT_EQ(utils->recordedHashedFilePath("ui/a.txt"), dir / "new/ab/cd");
        // Clears the new record too, so the next round starts from an empty cache and can't pass
        // on a leftover.
        change();
    }
}

TEST_F(FileUtilsFixture, SearchPathLists) {
    const std::string root = utils->getResourceRootPath();
    EXPECT_EQ(root, dir.path() + "root/");
    utils->setSearchPaths({"sub"});
    // A relative path is placed under the root and gets its slash; the root follows as the last
    // place searched.
    EXPECT_EQ(utils->getSearchPaths(), (std::vector<std::string>{root + "sub/", root}));
    utils->setSearchPaths({root});
    // A root that is already listed is not added a second time.
    EXPECT_EQ(utils->getSearchPaths(), (std::vector<std::string>{root}));
    utils->setSearchResolutionsOrder({"", "hd"});
    // The empty entry stays where the caller put it and is not appended again, so here plain
    // folders are tried before "hd/".
    EXPECT_EQ(utils->getSearchResolutionsOrder(), (std::vector<std::string>{"", "hd/"}));
    // True puts the entry at the front, where it is tried first; the slash is added as in the
    // setter.
    utils->addSearchResolutionsOrder("first", true);
    EXPECT_EQ(utils->getSearchResolutionsOrder().front(), "first/");
}

TEST_F(FileUtilsFixture, RememberedMissesClearWhenSearchPathsChange) {
    const std::string late = dir / "late/";
    EXPECT_FALSE(utils->isFileExistCached("later.txt"));
    test::writeText(late + "later.txt", "x");
    EXPECT_FALSE(utils->isFileExistCached("later.txt"));  // remembered miss
    utils->setSearchPaths({late});
    EXPECT_TRUE(utils->isFileExistCached("later.txt"));

    test::writeText(late + "gone.txt", "x");
    // The miss is remembered before the file appears in the root, which is a search path all
    // along. Only removeSearchPath, called for another folder, makes the file visible, so that
    // call drops remembered misses even though it keeps resolved full paths.
    EXPECT_FALSE(utils->isFileExistCached("other.txt"));
    test::writeText(utils->getResourceRootPath() + "other.txt", "x");
    utils->removeSearchPath(late);
    EXPECT_TRUE(utils->isFileExistCached("other.txt"));
    EXPECT_FALSE(utils->isFileExistCached(""));
    EXPECT_FALSE(utils->isFileExistCached("/abs"));
}

TEST_F(FileUtilsFixture, NamesInPacksStayRelative) {
    test::writeFile(dir / "data.pak", test::packFile({test::plainItem("ui/packed.txt", "packed text")}));
    // A loose file of the same name with other text, to show that the pack is asked first while
    // encrypted files are off.
    test::writeText(utils->getResourceRootPath() + "ui/packed.txt", "loose text");
    CPackManager::instance().LoadPacks({dir / "data.pak"});
    // A name found in a pack is returned exactly as it was passed, not as a disk path, so callers
    // can't assume that a non-empty result is absolute.
    EXPECT_EQ(utils->fullPathForFilename("ui/packed.txt"), "ui/packed.txt");
    // Pack names match regardless of case and of slash direction, yet the caller's spelling is
    // what comes back.
    EXPECT_EQ(utils->fullPathForFilename("UI\\Packed.txt"), "UI\\Packed.txt");
    EXPECT_EQ(utils->getStringFromFile("ui/packed.txt"), "packed text");
    EXPECT_TRUE(utils->isFileExist("ui/packed.txt"));
    EXPECT_TRUE(utils->isFileExistCached("ui/packed.txt"));
    // Answered from the cache after the packs are gone.
    CPackManager::instance().CloseAll();
    EXPECT_EQ(utils->fullPathForFilename("ui/packed.txt"), "ui/packed.txt");
    utils->purgeCachedEntries();
    // After the purge the packs are closed and the search paths decide, so the same name now
    // resolves to the loose copy.
    EXPECT_EQ(utils->fullPathForFilename("ui/packed.txt"), utils->getResourceRootPath() + "ui/packed.txt");
}

TEST_F(FileUtilsFixture, ReadingFiles) {
    const std::string root = utils->getResourceRootPath();
    // Ten bytes with a zero at index 4. The literal is split because "\056" would be read as one
    // octal escape, and the length is passed because the string would otherwise end at the zero.
    test::writeFile(root + "ten.bin", test::bytesOf(std::string("0123\0" "56789", 10)));
    // The string form stops at the first zero byte, so it does not suit binary content.
    EXPECT_EQ(utils->getStringFromFile("ten.bin"), "0123");
    // With true as the second argument a terminating zero is added and counted: 10 bytes become
    // 11.
    Data text = utils->getData("ten.bin", true, false);
    ASSERT_EQ(text.getSize(), 11u);
    EXPECT_EQ(text.getBytes()[10], 0);
    EXPECT_EQ(utils->getDataFromFile("ten.bin").getSize(), 10u);
    EXPECT_EQ(utils->getDataFromFile(root + "ten.bin", true).getSize(), 10u);
    EXPECT_TRUE(utils->getDataFromFile("").isNull());
    EXPECT_TRUE(utils->getDataFromFile("missing.bin").isNull());
    test::writeText(root + "zero.bin", "");
    // An empty file gives the same null Data as a missing one; callers can't tell the two apart
    // from the result.
    EXPECT_TRUE(utils->getDataFromFile("zero.bin").isNull());

    // Starts at -1 so that a call which leaves the size unset is noticed.
    int64_t size = -1;
    // Mode "r" also writes a zero behind the content, but unlike getData it leaves it out of the
    // size. The caller owns the buffer and returns it with free.
    uint8_t* asText = utils->getFileData("ten.bin", "r", &size);
    ASSERT_NE(asText, nullptr);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(asText[10], 0);
    free(asText);
    uint8_t* binary = utils->getFileData("ten.bin", "rb", &size);
    EXPECT_EQ(size, 10);
    free(binary);
    // On failure the size is set to 0, replacing the 10 left by the read before.
    EXPECT_EQ(utils->getFileData("missing.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);

    // Offset 6, length 100: the length is cut to the 4 bytes that remain.
    Data range = utils->getDataRange("ten.bin", false, 6, 100, false);
    ASSERT_EQ(range.getSize(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(range.getBytes()), 4), "6789");
    // An offset equal to the file size leaves nothing to read and gives null Data, not an empty
    // range.
    EXPECT_TRUE(utils->getDataRange("ten.bin", false, 10, 1, false).isNull());
    // The text form adds its zero to a range as well: 2 bytes read, size 3.
    EXPECT_EQ(utils->getDataRange("ten.bin", true, 0, 2, false).getSize(), 3u);
}

TEST_F(FileUtilsFixture, ReadsAreTimedWhileRecordingIsOn) {
    test::writeText(utils->getResourceRootPath() + "t.txt", "timed");
    utils->getDataFromFile("t.txt");
    // A read made while recording is off leaves no entry.
    EXPECT_TRUE(TakeIOInformation().empty());
    SetIORecordEnabled(true);
    utils->getDataFromFile("t.txt");
    utils->getDataRange("t.txt", false, 1, 2, false);
    // Switching recording off keeps the entries gathered so far; TakeIOInformation hands them over
    // and empties the list, as the last check shows.
    SetIORecordEnabled(false);
    const auto entries = TakeIOInformation();
    // One entry for the whole-file read and one for the range read.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "t.txt");
    EXPECT_EQ(entries[0].threadLabel.substr(0, 5), "asyn:");  // no director has recorded a game thread
    EXPECT_GE(entries[0].milliseconds, 0);
    EXPECT_TRUE(TakeIOInformation().empty());
}

TEST_F(FileUtilsFixture, RangesOfPackEntries) {
    test::writeFile(dir / "data.pak", test::packFile({test::plainItem("r.txt", "abcdefgh")}));
    CPackManager::instance().LoadPacks({dir / "data.pak"});
    // Offset and length count in the entry's content, not in the pack file: 3 bytes from index 2
    // of "abcdefgh" are "cde".
    Data range = utils->getDataRange("r.txt", false, 2, 3, false);
    ASSERT_EQ(range.getSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(range.getBytes()), 3), "cde");
}

TEST_F(FileUtilsFixture, HashedLooseFilesCountAsExistingWhenEnabled) {
    const std::string second = dir / "second/";
    utils->setSearchPaths({dir / "first", second});
    // Two bytes are no complete container, yet the name counts as existing: the check finds the
    // file by its hashed name and does not validate its header. The folder "first" is never
    // created and is simply passed over.
    test::writeText(second + hashedLooseFileName(HashResPath("sound/hit.ogg")), "ZQ");
    EXPECT_FALSE(utils->isFileExist("sound/hit.ogg"));
    CCf_SetEncryptFilesEnabled(true);
    EXPECT_TRUE(utils->isFileExist("sound/hit.ogg"));
    // The file was written for "sound/hit.ogg", so the hash must give the same value for other
    // case and backslashes.
    EXPECT_TRUE(utils->isHashedFileExist("Sound\\Hit.ogg"));
    EXPECT_FALSE(utils->isFileExist("sound/miss.ogg"));
}

TEST_F(FileUtilsFixture, TextHelpers) {
    // The extension is lowercased and starts at the first dot of the last path component. The dot
    // in "Dir.b" therefore does not count, and "a.tar.GZ" yields both parts.
    EXPECT_EQ(utils->getFileExtension("Dir.b/File.PNG"), ".png");
    EXPECT_EQ(utils->getFileExtension("Dir.b/File"), "");
    EXPECT_EQ(utils->getFileExtension("a.tar.GZ"), ".tar.gz");
    // The name replaces the file part of the second path; without a folder there it stays alone.
    EXPECT_EQ(utils->fullPathFromRelativeFile("b.png", "ui/x/a.plist"), "ui/x/b.png");
    EXPECT_EQ(utils->fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
    for (const char* absolute : {"/x", "//server/x", "C:/x", "c:\\x"}) EXPECT_TRUE(utils->isAbsolutePath(absolute));
    // A drive prefix needs a letter, a colon and a separator: "C:" lacks the separator and "1:/x"
    // the letter.
    for (const char* relative : {"x", "C:", "1:/x", "./x"}) EXPECT_FALSE(utils->isAbsolutePath(relative));
    utils->setPyHome("C:\\game\\Data");
    EXPECT_EQ(utils->getPyHome(), "C:/game/Data");
    EXPECT_FALSE(utils->getWritablePath().empty());
    EXPECT_EQ(utils->getWritablePath().back(), '/');
    utils->setWritablePath("/w/");
    EXPECT_EQ(utils->getWritablePath(), "/w/");
}

TEST_F(FileUtilsFixture, FoldersAndFiles) {
    const std::string deep = dir / "a/b/c";
    // Creates the missing parents as well, here three levels in one call.
    EXPECT_TRUE(utils->createDirectory(deep));
    EXPECT_TRUE(utils->isDirectoryExist(deep));
    test::writeText(deep + "/f.txt", "12345");
    EXPECT_EQ(utils->getFileSize(deep + "/f.txt"), 5);
    // This form takes a folder with its trailing slash and two names inside it; the other one
    // takes two full paths.
    EXPECT_TRUE(utils->renameFile(deep + "/", "f.txt", "g.txt"));
    EXPECT_TRUE(utils->isFileExist(deep + "/g.txt"));
    test::writeText(deep + "/h.txt", "other");
    EXPECT_TRUE(utils->renameFile(deep + "/g.txt", deep + "/h.txt"));  // the target is replaced
    EXPECT_EQ(utils->getStringFromFile(deep + "/h.txt"), "12345");
    EXPECT_FALSE(utils->removeFile(deep + "/none"));
    EXPECT_FALSE(utils->removeDirectory(dir / "a"));  // needs a trailing separator
    // The whole tree goes, including the nested folders and the file still in them.
    EXPECT_TRUE(utils->removeDirectory(dir / "a/"));
    EXPECT_FALSE(utils->isDirectoryExist(dir / "a"));
    // A relative folder is looked up under the search paths and cached.
    std::filesystem::create_directories(utils->getResourceRootPath() + "maps/x");
    EXPECT_TRUE(utils->isDirectoryExist("maps/x"));
    EXPECT_FALSE(utils->isDirectoryExist("maps/y"));
}

TEST_F(FileUtilsFixture, MainThreadQueueRunsEverythingWithoutABudget) {
    std::vector<int> order;
    std::thread worker([&] {
        // The counter is copied because the function runs after the loop has moved on.
        for (int i = 0; i < 5; ++i) utils->performFunctionInMainThread([&order, i] { order.push_back(i); });
    });
    // Joining first ensures that all five are queued before the run, which then calls them on this
    // thread in the order they were queued.
    worker.join();
    utils->runMainThreadFunctions();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(FileUtilsFixture, MainThreadQueueDefersPastTheBudget) {
    std::vector<std::string> ran;
    auto slow = [&](const char* name) {
        // The name is copied into the returned function, since the parameter is gone when it runs;
        // the vector is held by reference and outlives the queue's use of it.
        return [&ran, name] {
            ran.push_back(name);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
    };
    // The budget is in seconds: 10 ms against the 20 ms that each slow function sleeps.
    utils->setMaxPerformTime(0.010f);
    // Queues another function while the queue is being run. It lands behind "second" and "third",
    // although those two are put off to a later frame.
    utils->performFunctionInMainThread([&] {
        slow("first")();
        utils->performFunctionInMainThread([&] { ran.push_back("queued meanwhile"); });
    });
    utils->performFunctionInMainThread([&] { ran.push_back("second"); });
    utils->performFunctionInMainThread([&] { ran.push_back("third"); });
    // The first always runs; after it 0.020 s exceed the budget, so the rest waits for the next
    // frame, ahead of what was queued during this one.
    utils->runMainThreadFunctions();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    // A budget far above what the rest needs, so one call empties the queue.
    utils->setMaxPerformTime(1000.0f);
    utils->runMainThreadFunctions();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third", "queued meanwhile"}));
    // A zero budget still runs one function per frame.
    utils->setMaxPerformTime(0.0f);
    utils->performFunctionInMainThread(slow("a"));
    utils->performFunctionInMainThread(slow("b"));
    // "a" takes 20 ms against a budget of 0, so "b" has to wait for the next call.
    utils->runMainThreadFunctions();
    EXPECT_EQ(ran.back(), "a");
    utils->runAllMainThreadFunctions();
    EXPECT_EQ(ran.back(), "b");
}

}  // namespace
}  // namespace engine
