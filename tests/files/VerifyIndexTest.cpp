/*
 * Builds small cpak files in memory, loads them into the verify store, runs the verify pass and
 * compares its messages with a pack whose contents are known. The store and the pass belong to the
 * process rather than to the fixture, so each test has to load first, then start, then keep the
 * game scheduler turning until the callback has come. A pass that clears the store ends that
 * sequence, and a new start needs a new load. The CpakBlocks tests need neither pack nor pass:
 * they send record blocks straight through the compress and decompress functions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "FilesTestSupport.h"
#include "tests/support/PeakResident.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "files/PathHash.h"
#include "files/cpak/Cpak.h"
#include "files/cpak/VerifyIndex.h"
#include "files/pack/PackManager.h"
#include "files/pack/PackFormat.h"

namespace engine {
namespace {

using test::Bytes;

Bytes recordBlock(const std::vector<CpakRecord>& records) {
    Bytes block;
    for (const CpakRecord& r : records) appendCpakRecord(r, block);
    return block;
}

// The compressor may change the tag, so the header is encoded only after it has run and names the
// encoding really used. The record count and the tag share one header word. EXPECT is used because
// an ASSERT cannot return from a function that has a value to give back.
Bytes cpakFile(uint32_t fileId, const std::vector<CpakRecord>& records, uint32_t tag) {
    const Bytes block = recordBlock(records);
    Bytes stored;
    EXPECT_TRUE(CCf_CompressCpak(block.data(), block.size(), tag, stored));
    Bytes out(kCpakHeaderSize);
    encodeCpakHeader({kPackMagic, static_cast<uint32_t>(records.size()) | tag, static_cast<uint32_t>(stored.size()),
                      static_cast<uint32_t>(block.size()), fileId},
                     out.data());
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

// The expected size is free to differ from the packed file's real size, which is how tests provoke
// a size message.
CpakRecord record(const std::string& name, uint32_t size) { return {HashResPath(name), size, name}; }

// Every test starts with one loaded pack holding ui/a.png at 5 bytes and ui/b.png at 3 bytes, so a
// record agrees with the pack only if it gives those sizes.
class VerifyPass : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeFile(dir / "game.pak", test::packFile({test::plainItem("ui/a.png", "12345"),
                                                          test::plainItem("ui/b.png", "123")}));
        CPackManager::instance().LoadPacks({dir / "game.pak"});
    }
    void TearDown() override {
        // Leave no pass running and no store behind for the next test in this process.
        if (isVerifyIndexRunning()) waitForPass();
        CPackManager::instance().CloseAll();
    }
    // Runs the game thread's queue until the pass has called back.
    void waitForPass() {
        // The deadline turns a pass that hangs into a failed test instead of a blocked run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (isVerifyIndexRunning() && std::chrono::steady_clock::now() < deadline) {
            getGameScheduler()->update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A failing ASSERT returns from this helper only, so the caller carries on after it. In
        // TearDown this means the packs are still closed.
        ASSERT_FALSE(isVerifyIndexRunning());
    }
    std::vector<std::string> runPass(bool shouldClear = true) {
        // The placeholder keeps a pass that never called back apart from one that reported an
        // empty list. The callback writes to this local by reference, so the pass has to end
        // before the function returns.
        std::vector<std::string> got{"<not called>"};
        EXPECT_TRUE(StartVerifyIndexInfo({shouldClear, 1, [&](const std::vector<std::string>& m) { got = m; }}));
        waitForPass();
        return got;
    }
    test::TempDir dir;
};

TEST_F(VerifyPass, ReportsMissingAndWrongSizedFilesOnce) {
    // The pack holds 5 bytes for ui/a.png, which agrees, and 3 for ui/b.png, where the record
    // claims 4, so only the second gives a message. The messages follow the order of the files in
    // the list.
    test::writeFile(dir / "v1.cpak", cpakFile(1, {record("ui/a.png", 5), record("ui/b.png", 4)}, kCpakTagXorBrotli));
    test::writeFile(dir / "v2.cpak", cpakFile(2, {record("ui/gone.png", 1)}, kCpakTagNrv2b));
    test::writeText(dir / "list.txt", (dir / "v1.cpak") + "\n" + (dir / "v2.cpak") + "\n");
    ASSERT_TRUE(CCf_LoadIndexVerifyFileList(dir / "list.txt"));
    EXPECT_EQ(runPass(false), (std::vector<std::string>{"ui/b.png size incorrect!", "ui/gone.png not exist!"}));
    // The store stayed: a second pass reports the same, then clears it.
    EXPECT_EQ(runPass(true).size(), 2u);
    // The second pass cleared the store, and without a store a start is refused.
    EXPECT_FALSE(StartVerifyIndexInfo({true, 10, [](const std::vector<std::string>&) {}}));
}

TEST_F(VerifyPass, AllMatchingGivesAnEmptyList) {
    // "UI\\B.png" must find the packed "ui/b.png": the path hash treats upper and lower case, and
    // both kinds of slash, as equal.
    test::writeFile(dir / "v.cpak", cpakFile(7, {record("ui/a.png", 5), record("UI\\B.png", 3)}, kCpakTagXorBrotli));
    ASSERT_TRUE(CCf_LoadIndexVerifyFile(dir / "v.cpak"));
    EXPECT_TRUE(runPass().empty());
}

TEST_F(VerifyPass, ASecondStartDuringAPassIsRefused) {
    std::vector<CpakRecord> many;
    // None of these names is in the pack, so each record yields one message and the full report
    // has 50.
    for (int i = 0; i < 50; ++i) many.push_back(record("missing/" + std::to_string(i), 1));
    test::writeFile(dir / "v.cpak", cpakFile(3, many, kCpakTagXorBrotli));
    ASSERT_TRUE(CCf_LoadIndexVerifyFile(dir / "v.cpak"));
    int firstCalls = 0, secondCalls = 0;
    size_t reported = 0;
    // One record between pauses: the pass takes about half a second.
    ASSERT_TRUE(StartVerifyIndexInfo({true, 1, [&](const std::vector<std::string>& m) {
                                          ++firstCalls;
                                          reported = m.size();
                                      }}));
    // A refused start must also drop its callback, which secondCalls proves once the first pass is
    // over.
    EXPECT_FALSE(StartVerifyIndexInfo({true, 1, [&](const std::vector<std::string>&) { ++secondCalls; }}));
    EXPECT_FALSE(CCf_LoadIndexVerifyFile(dir / "v.cpak"));  // no loads while verifying
    waitForPass();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(reported, 50u);
}

TEST_F(VerifyPass, LoadRefusals) {
    test::writeFile(dir / "v.cpak", cpakFile(9, {record("ui/a.png", 5)}, kCpakTagXorBrotli));
    ASSERT_TRUE(CCf_LoadIndexVerifyFile(dir / "v.cpak"));
    EXPECT_FALSE(CCf_LoadIndexVerifyFile(dir / "v.cpak"));  // same id
    // The ids 100 to 122 are 23 more files, which with id 9 makes 24 loaded. The path n.cpak is
    // reused each time, so it is the id in the header that marks a file as already loaded.
    for (uint32_t id = 100; id < 123; ++id) {
        test::writeFile(dir / "n.cpak", cpakFile(id, {record("ui/a.png", 5)}, kCpakTagXorBrotli));
        ASSERT_TRUE(CCf_LoadIndexVerifyFile(dir / "n.cpak")) << id;
    }
    test::writeFile(dir / "n.cpak", cpakFile(500, {record("ui/a.png", 5)}, kCpakTagXorBrotli));
    EXPECT_FALSE(CCf_LoadIndexVerifyFile(dir / "n.cpak"));  // the 25th
    EXPECT_TRUE(runPass().empty());
}

TEST_F(VerifyPass, CorruptVerifyFilesAreRefused) {
    const Bytes good = cpakFile(4, {record("ui/a.png", 5), record("ui/b.png", 3)}, kCpakTagXorBrotli);
    // Overwrites four bytes in a copy of the good file. Offsets 0, 4, 8 and 12 hit the magic, the
    // count with its tag, the stored size and the original size; 24 lies in the compressed block.
    // The patched count keeps its tag, so only the number 3 is wrong against two real records.
    auto patched = [&](size_t at, uint32_t value) {
        Bytes out = good;
        std::memcpy(out.data() + at, &value, 4);
        return out;
    };
    const std::pair<const char*, Bytes> bad[] = {
        {"short header", Bytes(good.begin(), good.begin() + 12)},
        {"bad magic", patched(0, 0x12345678u)},
        {"count beyond the block", patched(4, 3u | kCpakTagXorBrotli)},
        {"stored size beyond the file", patched(8, 100000u)},
        {"corrupt block", patched(24, 0xFFFFFFFFu)},
        {"huge original size", patched(12, 0xFFFFFFF0u)},
    };
    for (const auto& [label, bytes] : bad) {
        test::writeFile(dir / "bad.cpak", bytes);
        EXPECT_FALSE(CCf_LoadIndexVerifyFile(dir / "bad.cpak")) << label;
    }
    EXPECT_FALSE(CCf_LoadIndexVerifyFile(dir / "none.cpak"));
    test::writeText(dir / "list.txt", (dir / "none.cpak") + "\n");
    // A list whose only entry cannot be loaded fails as a whole.
    EXPECT_FALSE(CCf_LoadIndexVerifyFileList(dir / "list.txt"));
    // A failed load still leaves an (empty) store: the pass reports nothing.
    EXPECT_TRUE(runPass().empty());
}

// The header's original size bounds the output but never sizes a zeroed buffer up front.
TEST(CpakBlocks, AnnouncedSizesCostNoMemory) {
    const Bytes block = recordBlock({record("ui/a.png", 5)});
    for (uint32_t tag : {kCpakTagNrv2b, kCpakTagXorBrotli}) {
        uint32_t used = tag;
        Bytes stored;
        ASSERT_TRUE(CCf_CompressCpak(block.data(), block.size(), used, stored));
        // A fallback to another encoding would leave the intended decoder untested, so the tag has
        // to come back unchanged.
        ASSERT_EQ(used, tag);
        const uint32_t kAnnounced = 1u << 30;
        uint32_t announced = kAnnounced;
        Bytes decoded;
        // Peak memory only grows, so the difference across the call is what decoding added. It
        // must stay near 64 MiB although the header value announces 1 GiB.
        const long before = testing::peakResidentKiB();
        const bool ok = CCf_DecompressCpak(stored.data(), stored.size(), announced, tag, decoded);
        EXPECT_LT(testing::peakResidentKiB() - before, 64 * 1024 + testing::untouchedAllocationKiB(kAnnounced))
            << tag;
        // NRV2B reports what it decoded; Brotli wants the exact size.
        EXPECT_EQ(ok, tag == kCpakTagNrv2b) << tag;
        if (ok) { EXPECT_EQ(decoded, block); }
    }
}

TEST(CpakBlocks, CompressionTags) {
    const Bytes block = recordBlock({record("ui/a.png", 5), record("ui/b.png", 3)});
    // The tag goes in as the wanted encoding and comes out as the one used.
    uint32_t tag = kCpakTagNrv2b;
    Bytes stored;
    ASSERT_TRUE(CCf_CompressCpak(block.data(), block.size(), tag, stored));
    EXPECT_EQ(tag, kCpakTagNrv2b);
    uint32_t original = static_cast<uint32_t>(block.size());
    Bytes decoded;
    ASSERT_TRUE(CCf_DecompressCpak(stored.data(), stored.size(), original, tag, decoded));
    EXPECT_EQ(decoded, block);

    // Incompressible or oversized input falls back to XOR.
    Bytes noise(4096);
    // The fixed seed gives the same noise on every run.
    std::mt19937 rng(11);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    // A run of one letter would compress very well, so only its length, one byte over the limit,
    // can cause the fallback.
    Bytes large(kCpakNrv2bLimit + 1, 'a');
    for (const Bytes* input : {&noise, &large}) {
        // The previous round left the XOR tag here, and XOR cannot be asked for directly, as the
        // check after the loop shows.
        tag = kCpakTagNrv2b;
        ASSERT_TRUE(CCf_CompressCpak(input->data(), input->size(), tag, stored));
        EXPECT_EQ(tag, kCpakTagXor);
        EXPECT_EQ(stored, test::xorByOffsetCopy(*input));
    }
    tag = kCpakTagXor;
    EXPECT_FALSE(CCf_CompressCpak(block.data(), block.size(), tag, stored));
    tag = kCpakTagXorBrotli;
    EXPECT_FALSE(CCf_CompressCpak(block.data(), 0, tag, stored));

    // A header without tag bits is XORed Brotli; here made by the command-line tool.
    CpakHeader header{kPackMagic, 2u, 0, static_cast<uint32_t>(block.size()), 1};
    // The count word holds just 2, with no tag bits set, and such a header must read as XORed
    // Brotli.
    EXPECT_EQ(header.tag(), kCpakTagXorBrotli);
    // Needs the brotli command on the machine running the test. The XOR goes over the finished
    // Brotli stream, so decoding has to undo it first.
    Bytes viaTool = test::xorByOffsetCopy(test::throughTool("brotli -c", block));
    original = static_cast<uint32_t>(block.size());
    ASSERT_TRUE(CCf_DecompressCpak(viaTool.data(), viaTool.size(), original, header.tag(), decoded));
    EXPECT_EQ(decoded, block);
}

}  // namespace
}  // namespace engine
