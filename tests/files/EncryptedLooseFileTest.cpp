/*
 * Opens loose resources by plain name while their bytes lie on disk as encrypted containers under
 * hashed names. The fixture sets two search folders in a temporary directory; a test writes a
 * container with test::zqeFile at hashedPath and opens it through CCf_OpenFile, FileUtils or
 * CCEncryptFile. The enabled flag and the loaded packs are shared by the whole process, so
 * TearDown switches the flag off and closes the packs.
 */
#include <gtest/gtest.h>

#include "FilesTestSupport.h"
#include "files/EncryptFile.h"
#include "files/FileLayer.h"
#include "files/FileUtils.h"
#include "files/PathHash.h"
#include "files/pack/PackManager.h"

namespace engine {
namespace {

using test::Bytes;

class EncryptedLooseFiles : public ::testing::Test {
protected:
    void SetUp() override {
        utils = FileUtils::getInstance();
        utils->setResourceRootPath(dir.path() + "root");
        utils->setSearchPaths({dir / "first", dir / "second"});
        CCf_SetEncryptFilesEnabled(true);
    }
    void TearDown() override {
        CCf_SetEncryptFilesEnabled(false);
        CPackManager::instance().CloseAll();
    }
    // Only the resource name is hashed, not the folder, so one resource has the same hashed name
    // under "first" and "second" and the two files compete for the same open.
    std::string hashedPath(const std::string& folder, const std::string& name) {
        return dir / (folder + "/" + hashedLooseFileName(HashResPath(name)));
    }
    test::TempDir dir;
    FileUtils* utils = nullptr;
};

TEST_F(EncryptedLooseFiles, BadCandidatesFallThroughToTheNextSearchPath) {
    const Bytes content = test::bytesOf("the real content");
    const Bytes good = test::zqeFile(0, static_cast<uint32_t>(content.size()), test::xorByOffsetCopy(content));
    Bytes lyingSize = good;
    // Byte 8 is the low byte of the stored size on a little-endian machine: 16 (0x10) becomes 255,
    // while only 16 bytes follow the 12-byte header.
    lyingSize[8] = 0xFF;  // stored size far beyond the file
    const Bytes candidates[] = {
        test::bytesOf("not an encrypted loose file"),
        Bytes{'Z', 'Q', 0, 0, 5},                  // header cut short
        lyingSize,
        test::zqeFile(9, 4, test::bytesOf("abcd")),  // unknown mode
        test::zqeFile(0, 3, test::bytesOf("abcd")),  // XOR stored size differs from the original
        // An LZMA stream that goes on past its stated original size.
        test::zqeFile(4, static_cast<uint32_t>(content.size()),
                      test::throughTool("xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=16MiB -c",
                                        test::bytesOf("the real content, and more after it"))),
    };
    for (const Bytes& bad : candidates) {
        // Both files are rewritten in each round, because the previous round left its bad
        // candidate in the second folder as well.
        test::writeFile(hashedPath("first", "ui/a.txt"), bad);
        test::writeFile(hashedPath("second", "ui/a.txt"), good);
        FileHolder file(CCf_OpenFile("ui/a.txt", "rb"));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetSize(), static_cast<int64_t>(content.size()));
        // The two iterators come from separate GetBuffer calls, so the comparison needs both calls
        // to return the same pointer.
        EXPECT_EQ(Bytes(file->GetBuffer(false), file->GetBuffer(false) + content.size()), content);
        // The recorded path tells which candidate was accepted, so a rejected file in the first
        // folder must not leave its own path behind.
        EXPECT_EQ(utils->recordedHashedFilePath("ui/a.txt"), hashedPath("second", "ui/a.txt"));

        // With a bad file in both folders there is nothing to fall back to, and the open must fail
        // even though a path was recorded a moment ago.
        test::writeFile(hashedPath("second", "ui/a.txt"), bad);
        EXPECT_FALSE(FileHolder(CCf_OpenFile("ui/a.txt", "rb")));
    }
}

TEST_F(EncryptedLooseFiles, EveryModeOpens) {
    // 5020 bytes, nearly all alike, so the compressed payloads are far shorter than the original
    // and a reader that mixes up the two header sizes fails.
    const Bytes content = test::bytesOf(std::string(5000, 'x') + "tail of the resource");
    const auto size = static_cast<uint32_t>(content.size());
    // Modes 2 and 8 take the same UCL payload. Mode 16 is compressed first and XORed afterwards,
    // so reading has to undo the XOR before it decompresses.
    const std::pair<int, Bytes> modes[] = {
        {0, test::xorByOffsetCopy(content)},
        {2, test::uclCompress(content)},
        {8, test::uclCompress(content)},
        {4, test::throughTool("xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=16MiB -c", content)},
        {16, test::xorByOffsetCopy(test::throughTool("brotli -c", content))},
    };
    for (const auto& [mode, payload] : modes) {
        test::writeFile(hashedPath("first", "m.bin"), test::zqeFile(mode, size, payload));
        FileHolder file(CCf_OpenFile("m.bin", "rb"));
        ASSERT_TRUE(file) << mode;
        ASSERT_EQ(file->GetSize(), static_cast<int64_t>(size)) << mode;
        EXPECT_EQ(Bytes(file->GetBuffer(false), file->GetBuffer(false) + size), content) << mode;
    }
}

TEST_F(EncryptedLooseFiles, PackedNamesReadThroughTheLookupComeFromTheLooseFile) {
    test::writeFile(dir / "p.pak", test::packFile({test::plainItem("ui/b.txt", "pack copy")}));
    CPackManager::instance().LoadPacks({dir / "p.pak"});
    const Bytes patched = test::bytesOf("patched copy");
    // The pack holds the same name with other text, so the result shows which source won while
    // encrypted files are enabled.
    test::writeFile(hashedPath("second", "ui/b.txt"),
                    test::zqeFile(0, static_cast<uint32_t>(patched.size()), test::xorByOffsetCopy(patched)));
    EXPECT_EQ(utils->getStringFromFile("ui/b.txt"), "patched copy");
}

TEST_F(EncryptedLooseFiles, EmptyPayloadAndMemoryFileRules) {
    test::writeFile(hashedPath("first", "empty"), test::zqeFile(0, 0, {}));
    // Opened directly by its disk path, without any search. The object is given up with Release,
    // not delete.
    auto* file = new CCEncryptFile;
    ASSERT_EQ(file->Open(hashedPath("first", "empty")), 1);
    EXPECT_EQ(file->GetSize(), 0);
    // A payload of zero bytes still yields a buffer, and asking with true puts a zero byte at its
    // end, here at index 0.
    ASSERT_NE(file->GetBuffer(true), nullptr);
    EXPECT_EQ(file->GetBuffer(true)[0], 0);
    file->Release();

    test::writeFile(hashedPath("first", "five"), test::zqeFile(0, 5, test::xorByOffsetCopy(test::bytesOf("12345"))));
    FileHolder five(CCf_OpenFile("five", "rb"));
    ASSERT_TRUE(five);
    char buffer[8] = {};
    // Read returns the number of bytes delivered: 5 of the 8 asked for, then 0 at the end.
    EXPECT_EQ(five->Read(buffer, 8), 5);
    EXPECT_EQ(five->Read(buffer, 8), 0);
    // Seek returns the resulting position. Origin 1 counts from the current one (5 - 5 = 0),
    // origin 0 from the start, where -5 gives 0, and origin 2 from the end, where 5 + 5 is held at
    // 5.
    EXPECT_EQ(five->Seek(-5, 1), 0);
    EXPECT_EQ(five->Seek(-5, 0), 0);
    EXPECT_EQ(five->Seek(5, 2), 5);
    EXPECT_EQ(five->Seek(2, 0), 2);
    EXPECT_EQ(five->Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "34");
}

TEST_F(EncryptedLooseFiles, PacksAreNotConsultedWhileEnabled) {
    test::writeFile(dir / "p.pak", test::packFile({test::plainItem("in/pack.txt", "from the pack")}));
    CPackManager::instance().LoadPacks({dir / "p.pak"});
    // The pack query answers from the loaded packs whatever the flag says; only opening changes
    // with it.
    EXPECT_TRUE(CCf_IsFileInPack("in/pack.txt"));
    EXPECT_FALSE(FileHolder(CCf_OpenFile("in/pack.txt", "rb")));
    CCf_SetEncryptFilesEnabled(false);
    EXPECT_TRUE(FileHolder(CCf_OpenFile("in/pack.txt", "rb")));
}

TEST(FileLayer, PathRules) {
    EXPECT_EQ(CCf_OpenFile(nullptr, "rb"), nullptr);
    EXPECT_EQ(CCf_OpenFile("", "rb"), nullptr);
    // 260 characters with the leading slash, which is already too long both for opening and for
    // the existence check.
    const std::string longPath = "/" + std::string(259, 'a');
    EXPECT_EQ(CCf_OpenFile(longPath.c_str(), "rb"), nullptr);
    EXPECT_FALSE(CCf_IsFileExist(longPath.c_str(), true));
    test::TempDir dir;
    test::writeText(dir / "plain.txt", "plain");
    EXPECT_TRUE(CCf_IsFileExist((dir / "plain.txt").c_str(), true));
    // A relative name never opens a loose file from disk here.
    EXPECT_EQ(CCf_OpenFile("plain.txt", "rb"), nullptr);
}

}  // namespace
}  // namespace engine
