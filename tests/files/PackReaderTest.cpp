/*
 * Tests reading entries out of packs through CPackManager and the ordinary file layer. Each test
 * writes packs with chosen contents or deliberate damage, loads them, and then reads by name, so a
 * lookup passes through the path hash, the pack index and the decoder for the entry's tag. The set
 * of loaded packs and the decompress mode are both process-wide, and the fixture resets them after
 * each test. Memory use and reading while packs are reloaded are covered as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "FilesTestSupport.h"
#include "tests/support/PeakResident.h"
#include "engine/base/ThreadTaskManager.h"
#include "files/FileLayer.h"
#include "files/PathHash.h"
#include "files/pack/PackManager.h"

namespace engine {
namespace {

using test::Bytes;

class Packs : public ::testing::Test {
protected:
    // The decompress mode outlives a test just as the loaded packs do. Without the reset, a test
    // that set mode 1 would change how 0x20000000 entries decode in the tests after it.
    void TearDown() override {
        CPackManager::instance().CloseAll();
        CCf_SetPakDecompressMode(0);
    }
    std::string readAll(const std::string& name) {
        FileHolder file(CCf_OpenFile(name.c_str(), "rb"));
        if (!file) return "<none>";
        const uint8_t* buffer = file->GetBuffer(true);
        if (!buffer) return "<unreadable>";
        return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(file->GetSize()));
    }
    test::TempDir dir;
};

TEST_F(Packs, EveryTypeTagDecodes) {
    const Bytes content = test::bytesOf(std::string(3000, 'p') + " end");
    const auto size = static_cast<uint32_t>(content.size());
    // The last two items share the tag 0x20000000 but hold different bytes, one compressed and one
    // XORed. Under either mode exactly one of them can be decoded, which is how the mode becomes
    // visible below.
    test::writeFile(dir / "a.pak",
                    test::packFile({test::plainItem("plain.txt", "plain bytes"),
                                    {HashResPath("xor.txt"), test::xorByOffsetCopy(content), size, 0x10000000u},
                                    test::xorBrotliItem("brotli.txt", content),
                                    {HashResPath("nrv.txt"), test::uclCompress(content), size, 0x20000000u},
                                    {HashResPath("nrvxor.txt"), test::xorByOffsetCopy(content), size, 0x20000000u}}));
    CPackManager::instance().LoadPacks({dir / "a.pak"});
    ASSERT_EQ(CPackManager::instance().packCount(), 1);
    const std::string expected(content.begin(), content.end());
    EXPECT_EQ(readAll("plain.txt"), "plain bytes");
    // The upper-case name finds xor.txt because the path hash folds case.
    EXPECT_EQ(readAll("XOR.txt"), expected);
    EXPECT_EQ(readAll("brotli.txt"), expected);
    // Other tags follow the process-wide mode: XOR only until it is set.
    EXPECT_EQ(readAll("nrvxor.txt"), expected);
    EXPECT_EQ(readAll("nrv.txt"), "<unreadable>");
    CCf_SetPakDecompressMode(1);
    EXPECT_EQ(readAll("nrv.txt"), expected);
    EXPECT_EQ(readAll("nrvxor.txt"), "<unreadable>");
}

TEST_F(Packs, FirstListedPackWins) {
    test::writeFile(dir / "one.pak", test::packFile({test::plainItem("shared.txt", "one"), test::plainItem("only1", "1")}));
    test::writeFile(dir / "two.pak", test::packFile({test::plainItem("shared.txt", "two"), test::plainItem("only2", "2")}));
    // The missing pack stands in the middle on purpose: it is skipped without ending the load and
    // takes no index, so two.pak gets index 1 and not 2.
    test::writeText(dir / "list.txt", (dir / "one.pak") + "\n" + (dir / "missing.pak") + "\n" + (dir / "two.pak") + "\n");
    ASSERT_TRUE(CPackManager::instance().LoadPackList(dir / "list.txt"));
    EXPECT_EQ(CPackManager::instance().packCount(), 2);
    EXPECT_EQ(readAll("shared.txt"), "one");
    EXPECT_EQ(readAll("only2"), "2");
    PackEntryInfo info;
    ASSERT_TRUE(CPackManager::instance().FindEntry("only2", info));
    EXPECT_EQ(info.packIndex, 1);
    EXPECT_FALSE(CCf_IsFileInPack("nowhere"));
    EXPECT_FALSE(CPackManager::instance().FindEntryById(0, info));
    // A missing list closes what was open.
    EXPECT_FALSE(CPackManager::instance().LoadPackList(dir / "nolist.txt"));
    EXPECT_EQ(CPackManager::instance().packCount(), 0);
    EXPECT_EQ(CCf_LoadPackageFiles("", "paks"), 0);
}

TEST_F(Packs, CorruptPacksAreRefusedAndTheOthersLoad) {
    // Takes the pack by value, so each case damages its own copy and good stays intact for the
    // next.
    auto withHeader = [](Bytes pack, size_t at, uint32_t value) {
        std::memcpy(pack.data() + at, &value, 4);
        return pack;
    };
    const Bytes good = test::packFile({test::plainItem("a", "aaaa"), test::plainItem("b", "bbbb")});
    // Each case breaks one rule of the header or the file's length. An index offset of 16 would
    // fall inside the 32-byte header. A count of 0x10000000 times 16 is 2^32, which becomes 0 in
    // 32-bit arithmetic, so this case catches a range check that wraps.
    const std::pair<const char*, Bytes> bad[] = {
        {"exactly 32 bytes", Bytes(good.begin(), good.begin() + 32)},
        {"bad magic", withHeader(good, 0, 0x4B434151u)},
        {"count 0", withHeader(good, 4, 0)},
        {"index beyond the file", withHeader(good, 8, 100000)},
        {"index below 32", withHeader(good, 8, 16)},
        {"index count beyond the file", withHeader(good, 4, 0x10000000u)},
        {"data start beyond the file", withHeader(good, 12, 100000)},
        {"truncated index", Bytes(good.begin(), good.end() - 4)},
    };
    std::vector<std::string> paths;
    for (size_t i = 0; i < std::size(bad); ++i) {
        paths.push_back(dir / ("bad" + std::to_string(i) + ".pak"));
        test::writeFile(paths.back(), bad[i].second);
    }
    // The good pack comes last, so it loads only if every refusal before it lets the loop go on.
    paths.push_back(dir / "good.pak");
    test::writeFile(paths.back(), good);
    CPackManager::instance().LoadPacks(paths);
    EXPECT_EQ(CPackManager::instance().packCount(), 1);
    EXPECT_EQ(readAll("a"), "aaaa");
}

TEST_F(Packs, EntriesThatLieAboutTheirBytesCannotBeRead) {
    const std::string text = "0123456789";
    // Each item stores ten bytes. "untagged" claims 12 and "xorshort" 11, though neither plain nor
    // XORed data changes length, and "huge" claims almost 4 GiB. "beyond" is consistent here and
    // is damaged below.
    test::writeFile(dir / "lies.pak",
                    test::packFile({{HashResPath("beyond"), test::bytesOf(text), 10, 0},
                                    {HashResPath("untagged"), test::bytesOf(text), 12, 0},
                                    {HashResPath("xorshort"), test::bytesOf(text), 11, 0x10000000u},
                                    {HashResPath("huge"), test::bytesOf(text), 0xFFFFFFF0u, 0x40000000u}}));
    // Move the first entry's data offset past the end of the file.
    Bytes pack = test::readFile(dir / "lies.pak");
    uint32_t indexOffset;
    std::memcpy(&indexOffset, pack.data() + 8, 4);
    // The index is ordered by id and not by the order of the items above, so the entry has to be
    // searched for.
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t id;
        std::memcpy(&id, pack.data() + indexOffset + i * 16, 4);
        if (id == HashResPath("beyond")) {
            // The data now starts 5 bytes before the end, so of its 10 bytes the last 5 would lie
            // outside the file.
            const uint32_t offset = static_cast<uint32_t>(pack.size()) - 5;
            std::memcpy(pack.data() + indexOffset + i * 16 + 4, &offset, 4);
        }
    }
    test::writeFile(dir / "lies.pak", pack);
    CPackManager::instance().LoadPacks({dir / "lies.pak"});
    for (const char* name : {"beyond", "untagged", "xorshort", "huge"}) EXPECT_EQ(readAll(name), "<unreadable>") << name;
    // Opening such an entry still succeeds; the failure appears only on access, where Read gives 0
    // bytes.
    FileHolder file(CCf_OpenFile("beyond", "rb"));
    char buffer[4];
    EXPECT_EQ(file->Read(buffer, 4), 0);
}

// An index entry claiming 128 MiB beyond the file's end is refused before any buffer is made.
TEST_F(Packs, EntriesOutsideTheFileCostNoMemory) {
    Bytes pack = test::packFile({{HashResPath("bogus"), test::bytesOf("tiny"), 4, 0x10000000u}});
    // The last field holds the tag in its high bits and the stored size below them, so the XOR tag
    // has to be put back together with the false size of 0x07FFFFFF.
    test::patchPackEntry(pack, HashResPath("bogus"), 0x07FFFFFFu, 0x10000000u | 0x07FFFFFFu);
    test::writeFile(dir / "bogus.pak", pack);
    CPackManager::instance().LoadPacks({dir / "bogus.pak"});
    // Measured after loading, so that only the read counts towards the 32 MiB limit.
    const long before = testing::peakResidentKiB();
    EXPECT_EQ(readAll("bogus"), "<unreadable>");
    EXPECT_LT(testing::peakResidentKiB() - before, 32 * 1024);
}

TEST_F(Packs, EmptyNrv2bEntriesAreRefused) {
    // The entry stores no bytes but claims four. Its neighbour is read afterwards to show that the
    // refusal affects this entry alone.
    test::writeFile(dir / "empty.pak", test::packFile({{HashResPath("empty"), {}, 4, 0x20000000u},
                                                       test::plainItem("after", "x")}));
    CPackManager::instance().LoadPacks({dir / "empty.pak"});
    CCf_SetPakDecompressMode(1);
    EXPECT_EQ(readAll("empty"), "<unreadable>");
    EXPECT_EQ(readAll("after"), "x");
}

TEST_F(Packs, PackFileReadAndSeek) {
    test::writeFile(dir / "p.pak", test::packFile({test::plainItem("f", "abcdefghij")}));
    CPackManager::instance().LoadPacks({dir / "p.pak"});
    FileHolder file(CCf_OpenFile("f", "rb"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write("x", 1), 0);
    char buffer[16] = {};
    // The file holds ten bytes. From 3, reading 4 moves to 7; asking for 16 then gives the 3 that
    // are left, and after that 0.
    EXPECT_EQ(file->Seek(3, 0), 3);
    EXPECT_EQ(file->Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "defg");
    EXPECT_EQ(file->Tell(), 7);
    EXPECT_EQ(file->Read(buffer, 16), 3);
    EXPECT_EQ(file->Read(buffer, 16), 0);
    // Seeks that leave the file are clamped, not refused: -5 from the start gives 0, and 5 past
    // the end gives 10.
    EXPECT_EQ(file->Seek(-5, 0), 0);
    EXPECT_EQ(file->Seek(5, 2), 10);
    EXPECT_EQ(file->Seek(-2, 2), 8);
    EXPECT_EQ(file->Seek(1, 7), 8);  // unknown origin keeps the position
}

TEST_F(Packs, ConcurrentReadersAgreeWhileTheListReloads) {
    std::vector<test::PackItem> items;
    for (int i = 0; i < 200; ++i)
        items.push_back(test::plainItem("e" + std::to_string(i), std::string(1000 + i, static_cast<char>('a' + i % 26))));
    test::writeFile(dir / "big.pak", test::packFile(items));
    CPackManager::instance().LoadPacks({dir / "big.pak"});
    std::atomic<int> mismatches{0};
    std::atomic<bool> stop{false};
    auto reader = [&](int seed) {
        for (int round = 0; round < 400; ++round) {
            // 7 and 200 have no common factor, so 400 rounds visit each entry exactly twice. The
            // seed shifts the starting point, so the readers begin at different entries.
            const int i = (round * 7 + seed) % 200;
            const std::string expected(1000 + i, static_cast<char>('a' + i % 26));
            const std::string got = readAll("e" + std::to_string(i));
            // While a reload swaps the set a lookup may miss, but never returns other bytes.
            if (got != expected && got != "<none>") ++mismatches;
        }
    };
    // The game thread (this one), the resource-loading worker 0 and a third thread at once.
    ThreadTasks* worker0 = ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker);
    // Checked before any std::thread is started, because returning from the test with a joinable
    // thread would end the program.
    ASSERT_NE(worker0, nullptr);
    worker0->enqueue([&] { reader(1); });
    std::thread third(reader, 2);
    std::thread reloader([&] {
        while (!stop.load()) CPackManager::instance().LoadPacks({dir / "big.pak"});
    });
    // The reloader has to keep running until all three readers are done, so stop is set only after
    // the join and the wait. The tasks hold references to this function's locals, which is another
    // reason to wait for each of them before leaving.
    reader(3);
    third.join();
    worker0->waitForEmpty();
    stop = true;
    reloader.join();
    EXPECT_EQ(mismatches.load(), 0);
    ThreadTaskManager::destroyInstance();
}

}  // namespace
}  // namespace engine
