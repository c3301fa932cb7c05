/*
 * Runs CUnzipper on archives made by the zip command line tool and by minizip's writer, then
 * compares the extracted tree with what went in. The fixture gives each test an empty folder, and
 * its extract helper performs the Open, Unzip, Close order and hands back the error text. Other
 * cases cover entry names that would leave the target, damaged data, unreadable archives and names
 * too long to create. The last test stands outside the fixture and passes its steps to a helper
 * that cuts writes short.
 */
#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "tests/support/CutWrites.h"
#include "utils/LocalTime.h"
#include "utils/ZipExtract.h"

namespace {

namespace fs = std::filesystem;
using Engine::CUnzipper;

using engine::testing::readFile;
using engine::testing::writeFile;

using engine::localTimeToStamp;

void setModified(const fs::path& path, std::time_t stamp) {
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::time_t modified(const fs::path& path) {
    // Zeroed first, so a failed stat does not return an indeterminate time.
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtime;
}

// Writes an archive with the given entry names and contents through minizip's writer, for
// names that the zip tool would not store.
void writeArchive(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
}

class ZipExtract : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; the removal that
        // follows clears what an earlier run with the same id may have left.
        root_ = fs::temp_directory_path() / ("unzip-test-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The zip tool's archive of a/b.txt, a/c/d.bin, top.txt and the empty folder data/.
    fs::path makeToolArchive() {
        const fs::path src = root_ / "src";
        writeFile(src / "a/b.txt", "bee");
        writeFile(src / "a/c/d.bin", std::string(10000, '\x5A') + "end");
        writeFile(src / "top.txt", "top");
        fs::create_directories(src / "data");
        // The seconds in these three stamps are even because the classic ZIP time field counts in
        // steps of two; an odd value could come back one second off.
        setModified(src / "a/b.txt", localTimeToStamp(2020, 5, 17, 10, 20, 30));
        setModified(src / "a/c/d.bin", localTimeToStamp(2011, 1, 2, 3, 4, 6));
        setModified(src / "top.txt", localTimeToStamp(1999, 12, 31, 23, 59, 58));
        const fs::path archive = root_ / "tool.zip";
        // Changing into src first makes the stored names relative, such as a/b.txt. The quotes
        // keep a path with spaces in one piece.
        const std::string command =
            "cd '" + src.string() + "' && zip -q -r '" + archive.string() + "' a data top.txt";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return archive;
    }

    bool extract(const fs::path& archive, const std::string& target, bool overwrite, std::string* error = nullptr) {
        CUnzipper unzipper;
        if (!unzipper.Open(archive.string())) return false;
        const bool answer = unzipper.Unzip(target, overwrite);
        // Read before Close, since the error text is expected to be empty afterwards. When Open
        // fails the helper has already returned, and the caller's string stays as it was.
        if (error) *error = unzipper.lastError();
        EXPECT_TRUE(unzipper.Close());
        EXPECT_EQ(unzipper.lastError(), "");
        return answer;
    }

    fs::path root_;
};

TEST_F(ZipExtract, RestoresFilesFoldersAndTimesOfTheZipTool) {
    const fs::path archive = makeToolArchive();
    const fs::path out = root_ / "out";
    ASSERT_TRUE(extract(archive, out.string(), false));
    EXPECT_EQ(readFile(out / "a/b.txt"), "bee");
    EXPECT_EQ(readFile(out / "a/c/d.bin"), std::string(10000, '\x5A') + "end");
    EXPECT_EQ(readFile(out / "top.txt"), "top");
    EXPECT_TRUE(fs::is_directory(out / "data"));
    EXPECT_EQ(modified(out / "a/b.txt"), localTimeToStamp(2020, 5, 17, 10, 20, 30));
    EXPECT_EQ(modified(out / "a/c/d.bin"), localTimeToStamp(2011, 1, 2, 3, 4, 6));
    EXPECT_EQ(modified(out / "top.txt"), localTimeToStamp(1999, 12, 31, 23, 59, 58));
    EXPECT_TRUE(zqtest::workingFilesIn(out).empty());
}

TEST_F(ZipExtract, OverwriteDecidesWhetherExistingFilesAreReplaced) {
    const fs::path archive = makeToolArchive();
    const fs::path out = root_ / "out";
    // The trailing slash is given only here; the later calls name the same folder without it and
    // must reach the same files.
    ASSERT_TRUE(extract(archive, out.string() + "/", false));
    writeFile(out / "top.txt", "changed");
    // Keeping an existing file counts as success, so the answer is true although top.txt was not
    // written.
    ASSERT_TRUE(extract(archive, out.string(), false));
    EXPECT_EQ(readFile(out / "top.txt"), "changed");
    ASSERT_TRUE(extract(archive, out.string(), true));
    EXPECT_EQ(readFile(out / "top.txt"), "top");
}

TEST_F(ZipExtract, BackslashTargetGivesTheSameResult) {
    const fs::path archive = makeToolArchive();
    ASSERT_TRUE(extract(archive, root_.string() + "\\back\\slash", false));
    EXPECT_EQ(readFile(root_ / "back/slash/a/b.txt"), "bee");
}

TEST_F(ZipExtract, ClimbingAndAbsoluteNamesAreSkipped) {
    const fs::path archive = root_ / "hostile.zip";
    // Two levels deep on purpose: a name climbing one level out of the target would land in
    // root_/deep, where the checks below can see it and TearDown removes it.
    const fs::path out = root_ / "deep/out";
    writeArchive(archive, {{"a/b.txt", "ok"},
                           {"a/../../x.txt", "climb"},
                           {"doc..old/readme", "dots"},
                           {(root_ / "abs.txt").string(), "absolute"},
                           {"C:/drive.txt", "drive"},
                           {"..\\win.txt", "back"},
                           {"z\\w.txt", "back slashes"}});
    std::string error;
    // Skipped names do not make the extraction fail; they show only in the error text.
    EXPECT_TRUE(extract(archive, out.string(), false, &error));
    EXPECT_EQ(readFile(out / "a/b.txt"), "ok");
    EXPECT_EQ(readFile(out / "z/w.txt"), "back slashes");
    EXPECT_FALSE(fs::exists(root_ / "deep/x.txt"));
    // This name never leaves the target, yet it is skipped as well: two dots inside a folder name
    // are enough.
    EXPECT_FALSE(fs::exists(out / "doc..old"));
    EXPECT_FALSE(fs::exists(root_ / "abs.txt"));
    EXPECT_FALSE(fs::exists(out / "C:"));
    EXPECT_FALSE(fs::exists(root_ / "deep/win.txt"));
    // The text names the last entry refused, spelled as stored with its backslash. The good entry
    // after it does not clear the message, so the order of the entries matters here.
    EXPECT_EQ(error, "zipfile has traversal path: ../: ..\\win.txt");
}

TEST_F(ZipExtract, CorruptDataFailsAndKeepsTheInstalledFile) {
    const std::string data(5000, 'q');
    const fs::path archive = root_ / "good.zip";
    writeArchive(archive, {{"f.txt", data}});
    std::string bytes = readFile(archive);
    // The first match is the name in the local header, as the central directory comes later in the
    // file. Adding 5 skips the name, and with no extra field written the data starts right there;
    // 10 more goes into the stream.
    const size_t at = bytes.find("f.txt") + 5 + 10;  // inside the compressed data
    // XOR with a non-zero mask changes the byte whatever its value was.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    bytes[at + 1] = static_cast<char>(bytes[at + 1] ^ 0x55);
    const fs::path corrupt = root_ / "corrupt.zip";
    writeFile(corrupt, bytes);

    const fs::path out = root_ / "out";
    // A file already in place, with overwrite on below, makes the failed extraction one that could
    // have destroyed it.
    writeFile(out / "f.txt", "installed");
    std::string error;
    EXPECT_FALSE(extract(corrupt, out.string(), true, &error));
    EXPECT_EQ(error, "Failed to read file to unzip!:" + (out / "f.txt").string());
    EXPECT_EQ(readFile(out / "f.txt"), "installed");
    EXPECT_TRUE(zqtest::workingFilesIn(out).empty());
}

TEST_F(ZipExtract, UnreadableArchivesAndLongPaths) {
    // Begins with a local header signature but has no central directory, which a reader needs to
    // list the entries.
    writeFile(root_ / "junk.zip", "PK\x03\x04 not really a zip");
    CUnzipper unzipper;
    EXPECT_EQ(unzipper.lastError(), "unknown");
    EXPECT_FALSE(unzipper.Open((root_ / "junk.zip").string()));
    EXPECT_EQ(unzipper.lastError(), "unknown");
    EXPECT_FALSE(unzipper.Open((root_ / "missing.zip").string()));
    // With no archive open, Unzip fails at its first step, and that replaces the "unknown" which
    // the failed Open left.
    EXPECT_FALSE(unzipper.Unzip(root_.string(), false));
    EXPECT_EQ(unzipper.lastError(), "Unzip GoToFirstFile:Failed");

    const fs::path archive = root_ / "long.zip";
    // 300 characters exceed the 255-byte limit that common file systems put on a single name. The
    // long entry comes first so that short.txt shows extraction going on after a failure.
    writeArchive(archive, {{std::string(300, 'n'), "long"}, {"short.txt", "short"}});
    std::string error;
    EXPECT_FALSE(extract(archive, (root_ / "out").string(), false, &error));
    EXPECT_EQ(readFile(root_ / "out/short.txt"), "short");
}

TEST(ZipExtractCut, AnOverwriteOnAFullDiskOrKilledKeepsTheInstalledFileOrWritesTheWholeNewOne) {
    // Bytes that hardly compress keep the archived entry large. The fixed seed repeats them on
    // every run: the first state is 7 * 214013 + 2531011 = 4029102, and shifted right by 16 it
    // gives 61, the character '='.
    std::string noise(30000, ' ');
    uint32_t state = 7;
    for (char& c : noise) {
        state = state * 214013 + 2531011;
        c = static_cast<char>(state >> 16);
    }
    zqtest::KeptFileCase c;
    c.name = "UnZipFile";
    // Builds the starting state and returns the path of the file to be watched. The noise is
    // captured by reference, which holds because it outlives the call at the end of this test.
    c.prepare = [&noise](const std::string& folder) {
        writeArchive(fs::path(folder) / "patch.zip", {{"data/f.bin", noise}});
        writeFile(fs::path(folder) / "out/data/f.bin", "the installed file");
        return folder + "/out/data/f.bin";
    };
    c.write = [](const std::string& folder) {
        CUnzipper unzipper;
        // Succeeds only if all three steps do, so a failure reported by Close counts too.
        return unzipper.Open(folder + "/patch.zip") && unzipper.Unzip(folder + "/out", true) && unzipper.Close();
    };
    zqtest::expectCutWritesKeepFiles(c);
}

}  // namespace
