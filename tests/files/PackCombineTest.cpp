/*
 * Tests merging one pack or cpak into another, and scanning packs through CXPackWriter. Each test
 * builds its archives as raw bytes in a temporary folder, runs the merge, then judges the result
 * twice: from the bytes on disk (count, index offset, index CRC) and through the normal file
 * layer. CPackManager is process-wide, so the fixture closes its packs after each Combine test.
 * The last test runs both kinds of merge through a shared harness that cuts writes short, with one
 * prepare and one write callback per case.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>

#include "FilesTestSupport.h"
#include "tests/support/CutWrites.h"
#include "tests/support/PeakResident.h"
#include "files/FileLayer.h"
#include "files/PathHash.h"
#include "files/cpak/Cpak.h"
#include "files/pack/PackCombine.h"
#include "files/pack/PackManager.h"
#include "files/pack/PackWriter.h"

namespace engine {
namespace {

using test::Bytes;

// Copies with memcpy because the offset need not be aligned for a uint32_t. There is no bounds
// check, so callers must know that at + 4 lies within the bytes; expectSound asserts 32 bytes
// before its first use.
uint32_t u32At(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The merge has to sit between the Begin and End calls. End runs even when the merge was refused,
// so a failed call does not leave the session open for the next one. The result passes through
// unchanged: 1 for a complete merge, 0 otherwise.
int combine(const std::string& dest, const std::string& add) {
    CCf_BeginCombinePak();
    const int result = CCf_CombinePak(dest.c_str(), add.c_str());
    CCf_EndCombinePak();
    return result;
}

// TearDown runs before the fixture's members are destroyed, so the packs are closed while dir
// still exists.
class Combine : public ::testing::Test {
protected:
    void TearDown() override { CPackManager::instance().CloseAll(); }
    std::string read(const std::string& pack, const std::string& name) {
        CPackManager::instance().LoadPacks({pack});
        FileHolder file(CCf_OpenFile(name.c_str(), "rb"));
        if (!file) return "<none>";
        const uint8_t* buffer = file->GetBuffer(true);
        return buffer ? std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(file->GetSize()))
                      : "<unreadable>";
    }
    // The index CRC in the header matches the index bytes, and no working files are left.
    void expectSound(const std::string& pack) {
        const Bytes bytes = test::readFile(pack);
        ASSERT_GE(bytes.size(), 32u);
        const uint32_t count = u32At(bytes, 4), indexOffset = u32At(bytes, 8);
        // The sum is done in 64 bits: a count of 0x10000000 times 16 is 2^32, which would wrap to
        // 0 in 32 bits and pass. It must be an ASSERT because the CRC below reads those bytes. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_LE(uint64_t{indexOffset} + count * 16ull, bytes.size());
        EXPECT_EQ(u32At(bytes, 16), static_cast<uint32_t>(crc32(0L, bytes.data() + indexOffset, count * 16)));
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().string().find(".zqtmp"), std::string::npos) << entry.path();
    }
    test::TempDir dir;
};

TEST_F(Combine, AddsReplacesInPlaceAndAppendsGrownEntries) {
    const std::string dest = dir / "dest.pak", add = dir / "add.pak";
    test::writeFile(dest, test::packFile({test::plainItem("keep", "kept"), test::plainItem("shrink", "0123456789"),
                                          test::plainItem("grow", "ab")}));
    const Bytes xorContent = test::bytesOf("xored new entry");
    // "shrink" goes from 10 bytes to 5 and fits its old place, while "grow" goes from 2 bytes to
    // 40 and does not. The third item has a new id and is stored XORed, so it also shows that a
    // tag survives the merge.
    test::writeFile(add, test::packFile({test::plainItem("shrink", "short"), test::plainItem("grow", std::string(40, 'g')),
                                         {HashResPath("new/x.txt"), test::xorByOffsetCopy(xorContent),
                                          static_cast<uint32_t>(xorContent.size()), 0x10000000u}}));
    const Bytes before = test::readFile(dest);
    ASSERT_EQ(combine(dest, add), 1);
    expectSound(dest);
    EXPECT_EQ(read(dest, "keep"), "kept");
    EXPECT_EQ(read(dest, "shrink"), "short");
    EXPECT_EQ(read(dest, "grow"), std::string(40, 'g'));
    EXPECT_EQ(read(dest, "new/x.txt"), "xored new entry");
    const Bytes after = test::readFile(dest);
    // Three old entries plus one new id make 4; the two replaced entries must not be counted
    // again.
    EXPECT_EQ(u32At(after, 4), 4u);
    // The shrunk entry was overwritten where it was; the grown one went behind the old data.
    CXPackWriter inspect;
    const int slot = inspect.OpenPack(dest);
    ASSERT_EQ(slot, 0);
    const PackSlot* item = inspect.GetPackItem(slot);
    // Taken from the bytes saved before the merge. The old index followed the old data, so this
    // offset divides the space old entries used from anything appended later.
    const uint32_t oldIndexOffset = u32At(before, 8);
    // An id missing from the index would simply match no branch here; the reads above are what
    // prove that the entries exist.
    for (const PackIndexEntry& e : item->index) {
        if (e.id == HashResPath("shrink")) {
            EXPECT_LT(e.dataOffset, oldIndexOffset);
        } else if (e.id == HashResPath("grow")) {
            EXPECT_GE(e.dataOffset, oldIndexOffset);
        } else if (e.id == HashResPath("new/x.txt")) {
            EXPECT_EQ(e.tag(), 0x10000000u);
        }
    }
}

// Source and destination are the same file, so each id is already present and the count has to
// stay at 2 rather than become 4.
TEST_F(Combine, APackCombinedIntoItselfIsReplacedInPlace) {
    const std::string pack = dir / "self.pak";
    test::writeFile(pack, test::packFile({test::plainItem("a", "aaa"), test::plainItem("b", "bbbb")}));
    ASSERT_EQ(combine(pack, pack), 1);
    expectSound(pack);
    EXPECT_EQ(read(pack, "a"), "aaa");
    EXPECT_EQ(read(pack, "b"), "bbbb");
    EXPECT_EQ(u32At(test::readFile(pack), 4), 2u);
}

TEST_F(Combine, RefusalsLeaveTheDestinationUntouched) {
    const std::string dest = dir / "dest.pak";
    test::writeFile(dest, test::packFile({test::plainItem("a", "aaa")}));
    const Bytes original = test::readFile(dest);
    Bytes empty = test::packFile({});
    test::writeFile(dir / "empty.pak", empty);
    Bytes badMagic = test::packFile({test::plainItem("b", "b")});
    badMagic[0] = 'X';
    test::writeFile(dir / "bad.pak", badMagic);
    // More entries than a slot holds: refused at open.
    Bytes crowded = test::packFile({test::plainItem("c", "c")});
    const uint32_t tooMany = 200001;
    std::memcpy(crowded.data() + 4, &tooMany, 4);
    // Grows the file by 200001 * 16 = 3200016 bytes so that the claimed index fits inside it.
    // Otherwise the pack could be refused for an index past the end, and the entry limit would go
    // untested.
    crowded.resize(crowded.size() + tooMany * 16);
    test::writeFile(dir / "crowded.pak", crowded);
    // The slash and 259 letters make 260 characters. The path is tried below both as the pack to
    // add and as the destination.
    const std::string longPath = "/" + std::string(259, 'p');

    EXPECT_EQ(combine(dest, dir / "empty.pak"), 0);
    EXPECT_EQ(combine(dest, dir / "bad.pak"), 0);
    EXPECT_EQ(combine(dest, dir / "missing.pak"), 0);
    EXPECT_EQ(combine(dest, dir / "crowded.pak"), 0);
    EXPECT_EQ(combine(dest, longPath), 0);
    EXPECT_EQ(combine(longPath, dest), 0);
    // One comparison covers all six refusals above, including the one where dest was the pack to
    // be added.
    EXPECT_EQ(test::readFile(dest), original);
    test::writeFile(dir / "add.pak", test::packFile({test::plainItem("b", "b")}));
    // The same broken packs now stand as destinations with a good pack to add, so the refusal can
    // only come from the destination side.
    EXPECT_EQ(combine(dir / "bad.pak", dir / "add.pak"), 0);
    EXPECT_EQ(test::readFile(dir / "bad.pak"), badMagic);
    EXPECT_EQ(combine(dir / "crowded.pak", dir / "add.pak"), 0);
    expectSound(dest);
}

TEST_F(Combine, AddedEntriesOutsideTheirPackCostNoMemory) {
    const std::string dest = dir / "dest.pak";
    test::writeFile(dest, test::packFile({test::plainItem("a", "aaa")}));
    Bytes add = test::packFile({test::plainItem("bogus", "tiny")});
    // The entry now claims 0x07FFFFFF bytes, just under 128 MiB, though only four are stored. A
    // buffer allocated from the claimed size would go far past the 32 MiB allowed below.
    test::patchPackEntry(add, HashResPath("bogus"), 0x07FFFFFFu, 0x07FFFFFFu);
    test::writeFile(dir / "add.pak", add);
    // The peak figure does not fall when memory is released, so even a short-lived buffer would
    // show in the difference. It is read right before the merge to leave the set-up out.
    const long before = testing::peakResidentKiB();
    EXPECT_EQ(combine(dest, dir / "add.pak"), 0);
    EXPECT_LT(testing::peakResidentKiB() - before, 32 * 1024);
    EXPECT_EQ(read(dest, "a"), "aaa");
}

TEST_F(Combine, AnInterruptedCombineLeavesAReadablePack) {
    const std::string dest = dir / "dest.pak", add = dir / "add.pak";
    test::writeFile(dest, test::packFile({test::plainItem("a", "aaa")}));
    // The add pack's last element (by id) points past the end of its file.
    std::vector<test::PackItem> items = {test::plainItem("n1", "one"), test::plainItem("n2", "two"),
                                         test::plainItem("n3", "three")};
    Bytes addBytes = test::packFile(items);
    const uint32_t indexOffset = u32At(addBytes, 8);
    // An offset 100 bytes past the end of the file cannot be read, whatever the entry's size.
    const uint32_t lastDataOffset = static_cast<uint32_t>(addBytes.size()) + 100;
    // Index entries are 16 bytes with the data offset at byte 4, so 2 * 16 + 4 addresses that
    // field in the third entry. The index CRC is not renewed, and the first two elements are still
    // taken.
    std::memcpy(addBytes.data() + indexOffset + 2 * 16 + 4, &lastDataOffset, 4);
    test::writeFile(add, addBytes);
    // A result of 0 does not mean an unchanged destination: elements merged before the failing one
    // are kept, as the count of 3 (one old, two added) shows below.
    EXPECT_EQ(combine(dest, add), 0);
    expectSound(dest);
    EXPECT_EQ(read(dest, "a"), "aaa");
    // The two elements taken before the stop stay; the pack stays whole.
    EXPECT_EQ(u32At(test::readFile(dest), 4), 3u);
    int readable = 0;
    // Entries are ordered by hash, so which name got the bad offset is not obvious from the list.
    // The loop therefore counts how many names open instead of naming the missing one.
    for (const char* name : {"n1", "n2", "n3"}) readable += read(dest, name) != "<none>";
    EXPECT_EQ(readable, 2);
}

TEST(PackWriterScan, NameListsPrefixesAndEarlierSlotsWin) {
    test::TempDir dir;
    test::writeFile(dir / "one.pak", test::packFile({test::plainItem("ui/a.png", "a"), test::plainItem("snd/b.ogg", "bb")}));
    test::writeFile(dir / "two.pak", test::packFile({test::plainItem("ui/a.png", "A2"), test::plainItem("ui/c.png", "ccc")}));
    // Name-list records follow the pack's index order (ascending id).
    std::vector<std::pair<uint32_t, std::string>> named = {{HashResPath("ui/a.png"), "\\ui\\a.png"},
                                                           {HashResPath("snd/b.ogg"), "\\snd\\b.ogg"}};
    // Pairs sort by their first member, the id, which puts record i of the list beside entry i of
    // the pack's index.
    std::sort(named.begin(), named.end());
    // Two lines, a summary and the column titles, come before the tab-separated records.
    std::string list = "TotalFile:2\tPakTime:2024-1-2 3:4:5\tPakTimeSave:65a0\tCRC:1234\r\ncolumns\r\n";
    for (size_t i = 0; i < named.size(); ++i) {
        char line[300];
        std::snprintf(line, sizeof line, "%zu\t%x\t2024-1-2 3:4:5\t%s\t%d\t%d\t0\t%x\r\n", i, named[i].first,
                      named[i].second.c_str(), 1, 1, 0x77u + static_cast<unsigned>(i));
        list += line;
    }
    test::writeText(dir / "one.pak.txt", list);

    CXPackWriter writer;
    ASSERT_EQ(writer.OpenPack(dir / "one.pak"), 0);
    ASSERT_EQ(writer.OpenPack(dir / "two.pak"), 1);
    std::vector<ElemInfo> seen;
    int count = 0;
    // The empty prefix lets every name through, including entries of two.pak, which has no name
    // list. The three seen are both entries of slot 0 and ui/c.png of slot 1.
    ASSERT_TRUE(writer.ScanAllPack([&](const ElemInfo& e) { seen.push_back(e); return true; }, count, ""));
    // ui/a.png of slot 1 is skipped: slot 0 holds it.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(seen.back().nPakIndex, 1);
    EXPECT_EQ(seen.back().uId, HashResPath("ui/c.png"));
    for (const ElemInfo& e : seen)
        if (e.uId == HashResPath("snd/b.ogg")) {
            EXPECT_EQ(e.szName, "\\snd\\b.ogg");
            EXPECT_NE(e.uTime, 0u);
        }
    seen.clear();
    count = 0;
    // Only one.pak has a name list beside it, so ui/c.png of slot 1 has no name to match against
    // the prefix and is left out, although its path begins with ui.
    ASSERT_TRUE(writer.ScanAllPack([&](const ElemInfo& e) { seen.push_back(e); return true; }, count, "\\ui"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].szName, "\\ui\\a.png");
    // A callback answering false ends the scan.
    count = 0;
    EXPECT_FALSE(writer.ScanAllPack([](const ElemInfo&) { return false; }, count, ""));
    // The element whose callback answered false is still counted, hence 1 and not 0.
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(writer.ClosePack(0));  // unchanged: nothing written
    EXPECT_FALSE(writer.ClosePack(24));
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the file does
// not open, the result is empty and header is left as the caller passed it, so callers check the
// size first.
std::vector<CpakRecord> cpakRecordsOf(const std::string& path, CpakHeader& header) {
    std::vector<CpakRecord> records;
    FileHolder file(CCf_OpenFile(path.c_str(), "rb"));
    EXPECT_TRUE(file);
    if (file) {
        EXPECT_EQ(readCpakRecords(file.file, header, records), CpakReadResult::Ok);
    }
    return records;
}

// Builds a cpak by hand so that tests can choose any tag, including the XOR-only form that a merge
// will not write. The XOR copy is stored for that tag; any other tag has CCf_CompressCpak fill the
// block instead.
void writeCpak(const std::string& path, const std::vector<CpakRecord>& records, uint32_t tag) {
    Bytes block;
    for (const CpakRecord& r : records) appendCpakRecord(r, block);
    Bytes stored = test::xorByOffsetCopy(block);
    if (tag != kCpakTagXor) {
        ASSERT_TRUE(CCf_CompressCpak(block.data(), block.size(), tag, stored));
    }
    Bytes out(kCpakHeaderSize);
    // The tag shares one field with the record count, and the stored size comes before the
    // unpacked size. The final 5 is the file id that DestinationRecordsWin expects to find again.
    encodeCpakHeader({kPackMagic, static_cast<uint32_t>(records.size()) | tag, static_cast<uint32_t>(stored.size()),
                      static_cast<uint32_t>(block.size()), 5},
                     out.data());
    out.insert(out.end(), stored.begin(), stored.end());
    test::writeFile(path, out);
}

TEST(CombineCpak, DestinationRecordsWin) {
    test::TempDir dir;
    writeCpak(dir / "dest.cpak", {{30, 1, "dest-30"}, {10, 2, "dest-10"}}, kCpakTagNrv2b);
    // Id 10 is in both files and must keep the destination's name, while 20 comes only from the
    // source. The two files use different compression, so the merge has to decode each by its own
    // tag.
    writeCpak(dir / "src.cpak", {{10, 9, "src-10"}, {20, 3, "src-20"}}, kCpakTagXorBrotli);
    ASSERT_EQ(CCf_CombineCpak((dir / "dest.cpak").c_str(), (dir / "src.cpak").c_str()), 1);
    CpakHeader header;
    const auto records = cpakRecordsOf(dir / "dest.cpak", header);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(header.count(), 3u);
    EXPECT_EQ(header.originalSize, 3u * kCpakRecordSize);
    EXPECT_EQ(header.fileId, 5u);
    // The destination was written with 30 before 10, yet the merged records come out in ascending
    // id order.
    EXPECT_EQ(records[0].name, "dest-10");
    EXPECT_EQ(records[1].name, "src-20");
    EXPECT_EQ(records[2].name, "dest-30");
}

TEST(CombineCpak, UnwritableDestinationsStayAsTheyWere) {
    test::TempDir dir;
    writeCpak(dir / "src.cpak", {{10, 9, "src-10"}}, kCpakTagXorBrotli);
    // An XOR-only destination cannot be written again.
    writeCpak(dir / "xor.cpak", {{1, 1, "x"}}, kCpakTagXor);
    CpakHeader header;
    // Reading the XOR-only file first proves it is well formed, so the refusal below is not caused
    // by a file that cannot be read.
    EXPECT_EQ(cpakRecordsOf(dir / "xor.cpak", header).size(), 1u);
    const Bytes before = test::readFile(dir / "xor.cpak");
    EXPECT_EQ(CCf_CombineCpak((dir / "xor.cpak").c_str(), (dir / "src.cpak").c_str()), 0);
    EXPECT_EQ(test::readFile(dir / "xor.cpak"), before);
    EXPECT_EQ(CCf_CombineCpak((dir / "none.cpak").c_str(), (dir / "src.cpak").c_str()), 0);
    EXPECT_EQ(CCf_CombineCpak((dir / "xor.cpak").c_str(), (dir / "none.cpak").c_str()), 0);
}

// Text that compresses badly, so the files are large enough to be cut in many places.
std::string noiseText(size_t size, uint32_t seed) {
    std::string text(size, ' ');
    for (char& c : text) {
        // The same seed always gives the same text, so every prepare call builds identical files.
        // Unsigned overflow wraps by definition. With seed 0 the first step gives 2531011; shifted
        // right by 16 that is 38, and '!' + 38 is 'G'. The remainder of 90 keeps characters
        // between '!' and 'z'.
        seed = seed * 214013 + 2531011;
        c = static_cast<char>('!' + (seed >> 16) % 90);
    }
    return text;
}

TEST(CombineCut, PacksAndCpaksOnAFullDiskOrKilledKeepTheOldFileOrTheWholeNewOne) {
    std::vector<zqtest::KeptFileCase> cases;
    zqtest::KeptFileCase pack;
    pack.name = "CombinePak";
    pack.prepare = [](const std::string& folder) {
        std::vector<test::PackItem> old, added;
        for (int i = 0; i < 50; ++i) old.push_back(test::plainItem("old" + std::to_string(i), noiseText(1500, i)));
        // Kept sizes are replaced in place, grown ones appended, new ones added.
        for (int i = 0; i < 5; ++i) added.push_back(test::plainItem("old" + std::to_string(i), noiseText(1500, 100 + i)));
        // Growing from 1500 to 2500 bytes forces these five to be appended. With the five kept
        // sizes and three new names, one merge takes all three write paths.
        for (int i = 5; i < 10; ++i) added.push_back(test::plainItem("old" + std::to_string(i), noiseText(2500, 100 + i)));
        for (int i = 0; i < 3; ++i) added.push_back(test::plainItem("new" + std::to_string(i), noiseText(8000, 200 + i)));
        test::writeFile(folder + "/add.pak", test::packFile(added));
        test::writeFile(folder + "/dest.pak", test::packFile(old));
        return folder + "/dest.pak";
    };
    pack.write = [](const std::string& folder) { return combine(folder + "/dest.pak", folder + "/add.pak") == 1; };
    pack.normalise = [](std::string& bytes) {
        // The time differs between runs, so those four bytes are zeroed before files are compared.
        // The size check keeps replace from throwing on a file cut off inside the header.
        if (bytes.size() >= 24) bytes.replace(20, 4, 4, '\0');  // the header's time
    };
    cases.push_back(pack);

    zqtest::KeptFileCase cpak;
    cpak.name = "CombineCpak";
    cpak.prepare = [](const std::string& folder) {
        std::vector<CpakRecord> old, added;
        // Old records take the even ids 0 to 118 and added ones the odd ids 1 to 119, so none
        // collide and the merge has to interleave all 120.
        for (uint32_t i = 0; i < 60; ++i) old.push_back({i * 2, i, noiseText(200, i)});
        for (uint32_t i = 0; i < 60; ++i) added.push_back({i * 2 + 1, i, noiseText(200, 500 + i)});
        writeCpak(folder + "/src.cpak", added, kCpakTagXorBrotli);
        writeCpak(folder + "/dest.cpak", old, kCpakTagXorBrotli);
        return folder + "/dest.cpak";
    };
    cpak.write = [](const std::string& folder) {
        return CCf_CombineCpak((folder + "/dest.cpak").c_str(), (folder + "/src.cpak").c_str()) == 1;
    };
    cases.push_back(cpak);

    for (const zqtest::KeptFileCase& c : cases) zqtest::expectCutWritesKeepFiles(c);
}

}  // namespace
}  // namespace engine
