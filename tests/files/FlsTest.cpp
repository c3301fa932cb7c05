/*
 * Converts zips made by the zip tool into Fls archives, merges such archives and reads them back
 * through FlsArchive. The fixture keeps the expected content as a map from name to bytes: makeZip
 * writes it out, flsOf converts the zip, and expectContent compares the archive with a map. Tests
 * of damaged input change a few bytes of a good archive and check the error text. The final test
 * passes conversion and merge to zqtest::expectCutWritesKeepFiles as pairs of a prepare and a
 * write step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "FilesTestSupport.h"
#include "files/fls/FlsArchive.h"
#include "files/fls/FlsExports.h"
#include "tests/support/CutWrites.h"

namespace engine {
namespace {

using test::Bytes;

class Fls : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed seed gives the same noise in each run, so a failure can be repeated.
        std::mt19937 rng(5);
        Bytes noise(3000);
        for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
        // The map covers the cases that differ: text that deflates well, noise kept as stored,
        // nested folders and an entry of zero bytes.
        files = {
            {"init.py", test::bytesOf("import main\n")},
            {"main.py", test::bytesOf(std::string(4000, '#') + "\ndef Start():\n    pass\n")},
            {"ui/panel/login.py", test::bytesOf("class Login(object):\n    pass\n")},
            {"data/noise.bin", noise},
            {"empty.py", {}},
        };
        makeZip("scripts.zip", files);
    }
    // The names go into a shell command unquoted, so they must hold no spaces or shell characters.
    // Each zip has its own source folder, which keeps files of an earlier zip out.
    void makeZip(const std::string& zipName, const std::map<std::string, Bytes>& content) {
        const std::string src = dir / ("src-" + zipName + "/");
        std::string names;
        for (const auto& [name, bytes] : content) {
            test::writeFile(src + name, bytes);
            names += " " + name;
        }
        // .bin entries are stored, the rest deflated.
        ASSERT_TRUE(test::run("cd " + src + " && zip -q -n .bin " + (dir / zipName) + names));
    }
    // Uses EXPECT because gtest's fatal ASSERT macros can't be used in a function that returns a
    // value. The result keeps the old suffix: "scripts.zip" becomes "scripts.zip.fls".
    std::string flsOf(const std::string& zipName) {
        const std::string out = dir / (zipName + ".fls");
        EXPECT_EQ(FlsZip2FlsExport((dir / zipName).c_str(), out.c_str()), 1);
        return out;
    }
    static std::string backslashed(std::string name) {
        for (char& c : name)
            if (c == '/') c = '\\';
        return name;
    }
    void expectContent(const std::string& fls, const std::map<std::string, Bytes>& expected) {
        FlsArchive archive;
        std::string error;
        ASSERT_TRUE(archive.open(fls, error)) << error;
        // Equal counts, together with finding each expected name below, rule out extra entries.
        ASSERT_EQ(archive.entries().size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            // The lookup accepts forward slashes, while the entry itself carries its name with
            // backslashes.
            const FlsEntry* entry = archive.find(name);
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(entry->name, backslashed(name));
            Bytes out;
            ASSERT_TRUE(archive.read(*entry, out, error)) << error;
            EXPECT_EQ(out, bytes) << name;
        }
    }
    test::TempDir dir;
    std::map<std::string, Bytes> files;
};

TEST_F(Fls, AZipConvertsAndEveryEntryReadsBack) {
    const std::string fls = flsOf("scripts.zip");
    expectContent(fls, files);
    FlsArchive archive;
    std::string error;
    ASSERT_TRUE(archive.open(fls, error));
    // Compression 0 marks a stored entry, which the -n .bin option produced; main.py was deflated
    // and has another value.
    EXPECT_EQ(archive.find("data\\noise.bin")->compression, 0);
    EXPECT_NE(archive.find("main.py")->compression, 0);
    EXPECT_NE(archive.find("main.py")->date, 0);
    const Bytes bytes = test::readFile(fls);
    // Compared by explicit length because the expected bytes contain zeros, where a string
    // comparison would stop.
    EXPECT_EQ(std::memcmp(bytes.data(), "FLS\0\3\0\0\0", 8), 0);
    // The closing four bytes matter to open as well: an archive that has lost its tail is refused
    // as no Fls file.
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - 4, "\x37\x52\x98\xA1", 4), 0);
    // Names are stored scrambled, never in clear.
    const std::string raw(bytes.begin(), bytes.end());
    EXPECT_EQ(raw.find("login.py"), std::string::npos);
}

TEST_F(Fls, TheDefaultOutputNameAndTheVersionText) {
    // Without an output name the archive goes next to the zip, with the suffix replaced:
    // "scripts.zip" gives "scripts.fls".
    ASSERT_EQ(FlsZip2FlsExport((dir / "scripts.zip").c_str(), nullptr), 1);
    expectContent(dir / "scripts.fls", files);
    // Only the start and the last ten characters are pinned; what lies between may vary.
    EXPECT_EQ(std::string(FlsVersionExport()).substr(0, 7), "2.7.13,");
    EXPECT_EQ(std::string(FlsVersionExport()).substr(std::string(FlsVersionExport()).size() - 10), ",2017-2-13");
}

TEST_F(Fls, ZipsThatCannotConvert) {
    ASSERT_TRUE(test::run("cp " + (dir / "scripts.zip") + " " + (dir / "commented.zip") + " && echo a comment | zip -q -z " +
                          (dir / "commented.zip")));
    // The zip differs from the good one only by its archive comment, which is enough for the
    // conversion to return 0 and leave no output file.
    EXPECT_EQ(FlsZip2FlsExport((dir / "commented.zip").c_str(), (dir / "c.fls").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.fls"));
    test::writeText(dir / "not.zip", "this is no zip archive at all, just text");
    EXPECT_EQ(FlsZip2FlsExport((dir / "not.zip").c_str(), (dir / "n.fls").c_str()), 0);
    EXPECT_EQ(FlsZip2FlsExport((dir / "absent.zip").c_str(), (dir / "a.fls").c_str()), 0);
    // An output that can't be created returns the same 0 as an unreadable input.
    EXPECT_EQ(FlsZip2FlsExport((dir / "scripts.zip").c_str(), (dir / "no/such/folder/x.fls").c_str()), 0);
}

TEST_F(Fls, MergeUpdatesAndAdds) {
    const std::string base = flsOf("scripts.zip");
    // One changed entry, one with identical content and one new.
    std::map<std::string, Bytes> patch = {{"main.py", test::bytesOf("def Start():\n    return 2\n")},
                                          {"init.py", files["init.py"]},
                                          {"ui/new.py", test::bytesOf("NEW = 1\n")}};
    makeZip("patch.zip", patch);
    const std::string add = flsOf("patch.zip");
    const std::string out = dir / "merged.fls";
    // The result counts entries that were updated or added: main.py and ui/new.py make 2, while
    // the identical init.py is not counted.
    EXPECT_EQ(FlsMergeExport(base.c_str(), add.c_str(), out.c_str()), 2);
    std::map<std::string, Bytes> expected = files;
    expected["main.py"] = patch["main.py"];
    expected["ui/new.py"] = patch["ui/new.py"];
    expectContent(out, expected);
}

TEST_F(Fls, MergeRefusals) {
    const std::string base = flsOf("scripts.zip");
    const Bytes baseBytes = test::readFile(base);
    const std::string copy = dir / "copy.fls";
    std::filesystem::copy_file(base, copy);
    // Nothing differs between the inputs, so the result is 0 and no output is written; callers
    // must not expect a file after 0.
    EXPECT_EQ(FlsMergeExport(base.c_str(), copy.c_str(), (dir / "same.fls").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "same.fls"));

    makeZip("patch.zip", {{"extra.py", test::bytesOf("x = 1\n")}});
    const std::string add = flsOf("patch.zip");
    // The output may not be one of the inputs, however it is spelled.
    EXPECT_EQ(FlsMergeExport(base.c_str(), add.c_str(), base.c_str()), -4);
    // The same file reached through "./", which a plain comparison of the two strings would miss.
    const std::string spelledOtherwise = dir.path() + "./" + std::filesystem::path(base).filename().string();
    EXPECT_EQ(FlsMergeExport(base.c_str(), add.c_str(), spelledOtherwise.c_str()), -4);
    EXPECT_EQ(FlsMergeExport(base.c_str(), add.c_str(), add.c_str()), -4);
    // The refused merges must not have touched the input they were told to write to.
    EXPECT_EQ(test::readFile(base), baseBytes);
    // The code tells which side failed: -1 for the first archive, -2 for the second and -4 for the
    // output, be it an input file or a path that can't be created.
    EXPECT_EQ(FlsMergeExport((dir / "none.fls").c_str(), add.c_str(), (dir / "o.fls").c_str()), -1);
    EXPECT_EQ(FlsMergeExport(base.c_str(), (dir / "none.fls").c_str(), (dir / "o.fls").c_str()), -2);
    EXPECT_EQ(FlsMergeExport(base.c_str(), add.c_str(), (dir / "no/folder/o.fls").c_str()), -4);
}

TEST_F(Fls, CorruptArchives) {
    const std::string fls = flsOf("scripts.zip");
    const Bytes good = test::readFile(fls);
    FlsArchive archive;
    std::string error;

    // Three bytes short, so the closing mark is incomplete.
    test::writeFile(dir / "cut.fls", Bytes(good.begin(), good.end() - 3));
    EXPECT_FALSE(archive.open(dir / "cut.fls", error));
    EXPECT_NE(error.find("not a Fls file"), std::string::npos);
    test::writeFile(dir / "tiny.fls", Bytes{1, 2});
    EXPECT_FALSE(archive.open(dir / "tiny.fls", error));
    EXPECT_FALSE(archive.open(dir / "absent.fls", error));
    EXPECT_NE(error.find("can't open Zip file"), std::string::npos);
    EXPECT_FALSE(archive.open("/" + std::string(300, 'x'), error));
    EXPECT_EQ(error, "Zip path name is too long");

    // An end record pointing at no directory record: an empty table, not an error.
    Bytes pointless = good;
    const uint32_t offset = 64;
    // The word eight bytes before the end holds the directory's offset, directly in front of the
    // closing mark. 64 lies inside the file but not at a directory record.
    std::memcpy(pointless.data() + pointless.size() - 8, &offset, 4);
    test::writeFile(dir / "pointless.fls", pointless);
    ASSERT_TRUE(archive.open(dir / "pointless.fls", error));
    EXPECT_TRUE(archive.entries().empty());
    // An offset far behind the end of the file is treated like the wrong one above: the archive
    // opens with no entries.
    const uint32_t beyond = 0xFFFFFF00u;
    std::memcpy(pointless.data() + pointless.size() - 8, &beyond, 4);
    test::writeFile(dir / "beyond.fls", pointless);
    ASSERT_TRUE(archive.open(dir / "beyond.fls", error));
    EXPECT_TRUE(archive.entries().empty());

    // A changed data byte fails the CRC-32 check; a broken local header is refused.
    ASSERT_TRUE(archive.open(fls, error));
    // Copied out of the table, so it stays valid while the file underneath is rewritten. The
    // archive isn't opened again below, yet read must notice each change, so the data can't have
    // been kept from open.
    const FlsEntry entry = *archive.find("data/noise.bin");
    Bytes flipped = good;
    // Hits one of the 3000 noise bytes. The entry is stored, so no inflate step can fail first and
    // the checksum has to catch the change.
    flipped[entry.localHeaderOffset + 18 + 100] ^= 0x40;
    test::writeFile(fls, flipped);
    Bytes out;
    EXPECT_FALSE(archive.read(entry, out, error));
    EXPECT_NE(error.find("CRC"), std::string::npos);
    Bytes badTag = good;
    // Flips a bit in the first byte of the local header, while the directory entry stays right.
    badTag[entry.localHeaderOffset] ^= 1;
    test::writeFile(fls, badTag);
    EXPECT_FALSE(archive.read(entry, out, error));
    EXPECT_NE(error.find("bad local file header"), std::string::npos);
    FlsEntry lying = entry;
    // The directory entry claims far more data than the file holds, so the read has to fail
    // although the file itself is good again.
    lying.dataSize = 0x7FFFFFFF;
    test::writeFile(fls, good);
    EXPECT_FALSE(archive.read(lying, out, error));
    FlsEntry deflated = *archive.find("main.py");
    deflated.fileSize += 1;  // inflates to fewer bytes than promised
    EXPECT_FALSE(archive.read(deflated, out, error));
    // A size no deflate stream of the entry's bytes can reach is refused before any buffer is
    // sized from it; the largest one it can reach still inflates (and fails on the short stream).
    for (const auto& [size, refused] : {std::pair{deflated.dataSize * 1032u + 1, true},
                                        std::pair{0x3FFFFFFFu, true}, std::pair{deflated.dataSize * 1032u, false}}) {
        // Works on a copy, so each round changes the size alone.
        FlsEntry promising = deflated;
        promising.fileSize = size;
        EXPECT_FALSE(archive.read(promising, out, error));
        // The read fails in all three rounds; the error text is what separates an early refusal
        // from a stream that ran out while inflating.
        EXPECT_EQ(error.find("entry too large") != std::string::npos, refused) << size << ": " << error;
    }
}

TEST_F(Fls, ConversionsAndMergesOnAFullDiskOrKilledKeepTheOldArchiveOrTheWholeNewOne) {
    const std::string base = flsOf("scripts.zip");
    // Changes main.py and adds a new entry, so the merge has two differences to write.
    makeZip("patch.zip", {{"main.py", test::bytesOf(std::string(3000, '$') + "\ndef Start():\n    return 2\n")},
                          {"ui/new.bin", Bytes(files["data/noise.bin"].rbegin(), files["data/noise.bin"].rend())}});
    const std::string add = flsOf("patch.zip");
    // A valid archive with other content than either output, so an old file that was kept can be
    // told from a finished new one.
    const Bytes older = test::readFile(add);  // an archive of the same name, written before
    auto copyInto = [](const std::string& from, const std::string& folder, const std::string& name) {
        std::filesystem::copy_file(from, folder + "/" + name);
    };
    zqtest::KeptFileCase zip2fls;
    zip2fls.name = "Zip2Fls";
    zip2fls.prepare = [&](const std::string& folder) {
        copyInto(dir / "scripts.zip", folder, "scripts.zip");
        // Conversion and merge both find an older archive at the output path; prepare returns that
        // path as the file to watch.
        test::writeFile(folder + "/scripts.fls", older);
        return folder + "/scripts.fls";
    };
    // Success means exactly 1 here. The step works only with the folder it is given, so it can be
    // repeated in a fresh one.
    zip2fls.write = [](const std::string& folder) {
        return FlsZip2FlsExport((folder + "/scripts.zip").c_str(), (folder + "/scripts.fls").c_str()) == 1;
    };
    zqtest::KeptFileCase merge;
    merge.name = "MergeFlsFile";
    merge.prepare = [&](const std::string& folder) {
        copyInto(base, folder, "base.fls");
        copyInto(add, folder, "add.fls");
        test::writeFile(folder + "/merged.fls", older);
        return folder + "/merged.fls";
    };
    merge.write = [](const std::string& folder) {
        // A complete merge returns 2, for the updated main.py and the added ui/new.bin; any other
        // value counts as a failed write.
        return FlsMergeExport((folder + "/base.fls").c_str(), (folder + "/add.fls").c_str(),
                              (folder + "/merged.fls").c_str()) == 2;
    };
    for (const zqtest::KeptFileCase& c : {zip2fls, merge}) zqtest::expectCutWritesKeepFiles(c);
}

}  // namespace
}  // namespace engine
