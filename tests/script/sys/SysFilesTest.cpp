/*
 * Drives the script module's file functions against a temporary folder that serves as both
 * resource root and writable path. The fixture binds that folder to the script name root, so C++
 * code and scripts work on the same files: one side writes them and the other reads or checks
 * them. Packs and verify files are built byte by byte in C++, zip archives by Python's own
 * zipfile. Search path forms and the cut-write case call the C++ classes directly, and the last
 * needs no interpreter at all.
 */
#include "SysTestHost.h"

#include <zlib.h>

#include <cstring>
#include <fstream>

#include "files/FileUtils.h"
#include "files/PathHash.h"
#include "files/cpak/Cpak.h"
#include "files/pack/PackFormat.h"
#include "files/pack/PackManager.h"
#include "script/sys/SearchPath.h"
#include "script/sys/UserDataStore.h"
#include "tests/support/CutWrites.h"

namespace engine::testing {
namespace {

class SysFilesTest : public SysTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it starts the interpreter that the run call below
        // needs.
        SysTest::SetUp();
        root_ = folder_.string() + "/";
        FileUtils::getInstance()->setResourceRootPath(root_);
        FileUtils::getInstance()->setWritablePath(root_);
        run("root = " + quoted(root_));
    }
    // Makes a raw Python literal, so backslashes in a path stay as they are. The text must not
    // contain a single quote or end in a backslash; root_ ends in a slash.
    static std::string quoted(const std::string& text) { return "r'" + text + "'"; }
    std::string root_;
};

TEST_F(SysFilesTest, WorkPathsAreNormalisedSoDuplicatesDoNotPileUp)
{
    std::filesystem::create_directories(folder_ / "patch" / "ui");
    std::ofstream(folder_ / "patch" / "ui" / "a.txt") << "patched";
    // Three spellings of one folder. The second goes through ui and back out, with a dot and a
    // doubled slash, and the third is relative to the root. All become root_ + "patch/", so the
    // list holds that entry and the root, not four entries.
    run("sys_.AddWorkPath(root + 'patch')\n"
        "sys_.AddWorkPath(root + 'patch/./ui/..//')\n"
        "sys_.AddWorkPath('patch')\n");
    std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    ASSERT_EQ(paths.size(), 2u);
    // The added path stands before the root, so a file under patch is found ahead of one of the
    // same name in the root.
    EXPECT_EQ(paths[0], root_ + "patch/");
    EXPECT_EQ(paths[1], root_);
    EXPECT_EQ(evalLong("sys_.FileExist('ui/a.txt')"), 1);
    EXPECT_EQ(evalText("sys_.LoadFile('ui/a.txt')"), "b'patched'");
    EXPECT_EQ(evalText("repr(sys_.LoadFile('ui/missing.txt'))"), "None");
    EXPECT_EQ(evalLong("sys_.FileExist('')"), 0);
    // Removing a path that is not in the list changes nothing and raises no error.
    run("sys_.RemoveWorkPath('/not/there/')");
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().size(), 2u);
    run("sys_.RemoveWorkPath('./patch')");
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), std::vector<std::string>{root_});
}

// A "PACK" pack of plain entries: 32-byte header, the data, then the index sorted by id.
std::string plainPack(std::vector<std::pair<std::string, std::string>> entries)
{
    // Copies the value in the machine's own byte order over four existing bytes; the string must
    // already reach at least to at + 4.
    auto put32 = [](std::string& out, size_t at, uint32_t value) { memcpy(&out[at], &value, 4); };
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return HashResPath(a.first) < HashResPath(b.first); });
    std::string out(32, '\0'), index;
    for (const auto& [name, content] : entries) {
        std::string entry(16, '\0');
        put32(entry, 0, HashResPath(name));
        // The offset counts from the start of the pack and is taken before the content is
        // appended. For one entry of 13 bytes the data starts at 32, the index at 45, and the pack
        // ends at 61.
        put32(entry, 4, static_cast<uint32_t>(out.size()));
        put32(entry, 8, static_cast<uint32_t>(content.size()));
        put32(entry, 12, static_cast<uint32_t>(content.size()));
        index += entry;
        out += content;
    }
    uint32_t indexOffset = static_cast<uint32_t>(out.size());
    out += index;
    memcpy(&out[0], "PACK", 4);
    put32(out, 4, static_cast<uint32_t>(entries.size()));
    put32(out, 8, indexOffset);
    put32(out, 12, 32);
    // The checksum covers the index bytes alone, so it has to be computed after the last entry was
    // added to the index.
    put32(out, 16, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(index.data()), index.size())));
    return out;
}

TEST_F(SysFilesTest, FilesAreReadThroughLoadedPacks)
{
    // Both streams are temporaries: they are flushed and closed at the end of their statements,
    // before the script opens the files.
    std::ofstream(folder_ / "res.pak", std::ios::binary) << plainPack({{"ui/in_pack.txt", "from the pack"}});
    std::ofstream(folder_ / "paks.txt") << (folder_ / "res.pak").string() << "\n";
    EXPECT_EQ(evalLong("sys_.LoadPackageFiles('paks.txt')"), 1);
    EXPECT_EQ(evalLong("sys_.FileExistInPak('ui/in_pack.txt')"), 1);
    EXPECT_EQ(evalText("sys_.LoadFile('ui/in_pack.txt')"), "b'from the pack'");
    EXPECT_EQ(evalLong("sys_.FileExistInPak('ui/other.txt')"), 0);
    // Nothing to verify against: the verify starter's refusal is passed on.
    EXPECT_EQ(evalLong("sys_.StartVerifyIndexInfo(print, checkThreshold=0)"), 0);

    // An index-verify file naming one entry of the pack and one the pack lacks.
    std::vector<uint8_t> block, stored;
    // The first record agrees with the pack in hash and in size, 13 bytes for "from the pack". The
    // second has no counterpart there and is the one the report must name.
    appendCpakRecord({HashResPath("ui/in_pack.txt"), 13, "ui/in_pack.txt"}, block);
    appendCpakRecord({HashResPath("ui/lost.txt"), 5, "ui/lost.txt"}, block);
    uint32_t tag = kCpakTagNrv2b;
    ASSERT_TRUE(CCf_CompressCpak(block.data(), block.size(), tag, stored));
    std::string verify(kCpakHeaderSize, '\0');
    // The header is written into space set aside at the front, once compression has fixed the
    // stored size that it carries beside the raw one.
    encodeCpakHeader({kPackMagic, 2u | tag, static_cast<uint32_t>(stored.size()), static_cast<uint32_t>(block.size()), 5},
                     reinterpret_cast<uint8_t*>(verify.data()));
    verify.append(stored.begin(), stored.end());
    std::ofstream(folder_ / "verify.cpak", std::ios::binary) << verify;

    Director::getInstance();
    EXPECT_EQ(evalLong("sys_.LoadIndexVerifyFile('verify.cpak')"), 1);
    run("reports = []\nstarted = sys_.StartVerifyIndexInfo(lambda m: reports.append(m), shouldClear=1)");
    EXPECT_EQ(evalLong("started"), 1);
    // The report reaches the script only while the game-thread queue is run, so the test pumps
    // until the callback has added it to the list.
    ASSERT_TRUE(pumpUntil("len(reports) == 1"));
    EXPECT_EQ(evalLong("len(reports[0])"), 1) << evalText("repr(reports)");
    EXPECT_NE(evalText("reports[0][0]").find("ui/lost.txt"), std::string::npos) << evalText("repr(reports)");
    // The pack manager is one object for the whole process; without this the loaded pack would
    // still be there for later tests.
    CPackManager::instance().CloseAll();
}

TEST_F(SysFilesTest, SearchPathFormTable)
{
    // A relative path is put under the given root, backslashes turn into slashes, and a single
    // slash ends the result. A network path keeps its two leading slashes and a drive its letter,
    // while ".." at the top stays at the top.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b", "/r/a/b/"},         {"/x/./y//z/", "/x/y/z/"}, {"/x/y/../z", "/x/z/"},
        {"\\\\srv\\share", "//srv/share/"}, {"C:\\games\\..\\zq", "C:/zq/"}, {"/../..", "/"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(Python::sys::normalizedSearchPath("/r", given), expected) << given;
}

TEST_F(SysFilesTest, ZipToFlsMergeAndUnzipFromAScript)
{
    // A raw literal, so each \n reaches Python as an escape inside its own strings. Both archives
    // hold ui/main.py with different text, which gives the merge a name present on both sides.
    run(R"(
import zipfile, os
def make_zip(path, files):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in files.items(): z.writestr(name, text)
make_zip(root + 'base.zip', {'init.py': 'A = 1\n', 'ui/main.py': 'B = 2\n'})
make_zip(root + 'add.zip', {'ui/main.py': 'B = 3\n', 'extra.py': 'C = 4\n'})
made = (sys_.Zip2Fls(root + 'base.zip', root + 'base.fls'), sys_.Zip2Fls(root + 'add.zip', root + 'add.fls'))
merged = sys_.MergeFlsFile(root + 'base.fls', root + 'add.fls', root + 'out.fls')
unzipped = sys_.UnZipFile(root + 'add.zip', root + 'out', 1)
text = open(root + 'out/ui/main.py').read()
bad = sys_.UnZipFile(root + 'missing.zip', root + 'out', 1)
)");
    EXPECT_EQ(evalText("repr(made)"), "(1, 1)");
    EXPECT_GT(evalLong("merged"), 0);
    EXPECT_EQ(evalLong("unzipped"), 1);
    EXPECT_EQ(evalText("text"), "B = 3\n");
    // A missing archive is answered with 0, not with an exception that would stop the script.
    EXPECT_EQ(evalLong("bad"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "out.fls"));
}

TEST_F(SysFilesTest, TextConversionsAndCiphers)
{
    // In UTF8_to_Unicode each character takes four bytes, low byte first. The seven bytes given to
    // Unicode_to_UTF8 are thus one whole character and three bytes of the next, and only the A
    // comes out. KeyFind answers the character index of the last key: cd starts at 3, and the one
    // character before it is too far for distance 1 but not for 2.
    const std::pair<const char*, const char*> cases[] = {
        {"sys_.StrURLEncode('a b/中')", "'a%20b/%E4%B8%AD'"},
        {"sys_.StrDesDecrypt('key12345', sys_.StrDesEncrypt('key12345', 'hello 中文'))", "'hello 中文'"},
        {"sys_.StrDesDecrypt('key12345', 'not hex')", "''"},
        {"sys_.StrDesEncrypt('key12345', 'x').isupper()", "True"},
        {"sys_.Unicode_to_UTF8(b'\\x41\\x00\\x00\\x00\\x2d\\x4e\\x00')", "'A'"},
        {"sys_.UTF8_to_Unicode('A中')", "b'A\\x00\\x00\\x00-N\\x00\\x00'"},
        {"sys_.GBK_to_UTF8(sys_.UTF8_to_GBK('中文abc'))", "'中文abc'"},
        {"sys_.UTF8_to_GBK('中')", "b'\\xd6\\xd0'"},
        {"sys_.BIG5_to_UTF8(sys_.UTF8_to_BIG5('中文'))", "'中文'"},
        {"sys_.BIG5_to_UTF8('')", "''"},
        {"sys_.KeyFind('abXcd', ['ab', 'cd'], 1)", "-1"},
        {"sys_.KeyFind('abXcd', ['ab', 'cd'], distance=2)", "3"},
        {"sys_.KeyFind('abXcd', [])", "-1"},
        {"sys_.KeyFind('abXcd', [1, None])", "-1"},
        {"sys_.KeyFind('中文ab中', ['文', 1, '中'], -1)", "4"},
        {"type(sys_.Trad2Simpl('abc', isUtf8=1)).__name__", "'tuple'"},
        {"sys_.GetIOInformation()", "[]"},
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(evalText("repr(" + std::string(call) + ")"), expected) << call;
    EXPECT_EQ(errorOf("sys_.KeyFind('abc', 'ab')"), "TypeError: KeyFind: expected a list of keys");
    // A missing dot is added in front, and an empty extension brings back ".png".
    run("sys_.SetDefaultTxtExt('jpg')");
    EXPECT_EQ(evalText("sys_.GetDefaultTxtExt()"), ".jpg");
    run("sys_.SetDefaultTxtExt('')");
    EXPECT_EQ(evalText("sys_.GetDefaultTxtExt()"), ".png");
}

TEST_F(SysFilesTest, UserDataSurvivesARestart)
{
    // The doubled backslashes make Python see \t and \n, so the saved value holds a real tab and a
    // real line break that must come back unchanged.
    run("sys_.SaveUserData('account', 'player one\\tline\\n2')\n"
        "sys_.SaveShareUserData('server', '中文')\n");
    EXPECT_EQ(evalText("sys_.LoadUserData('account', coreData=1)"), "player one\tline\n2");
    EXPECT_EQ(evalText("sys_.LoadUserData('never saved')"), "");

    // A new process reads the file the first one wrote.
    Python::sys::UserDataStore restarted(root_ + "UserData.txt");
    EXPECT_EQ(restarted.load("account"), "player one\tline\n2");
    EXPECT_EQ(restarted.load("server"), "中文");
    EXPECT_FALSE(std::filesystem::exists(root_ + "UserData.txt.tmp"));
}

TEST(UserDataCut, ASaveOnAFullDiskOrKilledKeepsTheOldFileOrWritesTheWholeNewOne) {
    zqtest::KeptFileCase c;
    c.name = "SaveUserData";
    c.prepare = [](const std::string& folder) {
        Python::sys::UserDataStore store(folder + "/UserData.txt");
        EXPECT_TRUE(store.save("account", std::string(6000, 'a')));
        EXPECT_TRUE(store.save("server", std::string(6000, 's')));
        return store.path();
    };
    // Opens a store of its own on the prepared file and replaces 6000 a's by 9000 b's, so old and
    // new content differ in length as well as in text.
    c.write = [](const std::string& folder) {
        return Python::sys::UserDataStore(folder + "/UserData.txt").save("account", std::string(9000, 'b'));
    };
    zqtest::expectCutWritesKeepFiles(c);
}

}  // namespace
}  // namespace engine::testing
