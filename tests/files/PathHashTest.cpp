/*
 * Tests the hash that turns resource paths into ids and the loose-file names made from such ids.
 * Path hashing folds case, separators and a leading "./" first, while hashing raw bytes does not.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/PathHash.h"

namespace engine {
namespace {

TEST(PathHash, EmptyAndDotSlashAreTheEmptyHash) {
    EXPECT_EQ(HashResPath(""), 0x12345678u);
    EXPECT_EQ(HashResPath("./"), 0x12345678u);
    EXPECT_EQ(HashResPath(".\\"), 0x12345678u);
}

TEST(PathHash, CaseAndSeparatorsFoldAlike) {
    const uint32_t h = HashResPath("ui/panel/A.png");
    for (const char* same : {"UI/PANEL/a.PNG", "ui\\panel\\a.png", "./ui//panel/a.png", ".\\ui\\\\panel\\a.png",
                             "/ui/panel/a.png"})
        EXPECT_EQ(HashResPath(same), h) << same;
    EXPECT_NE(HashResPath("ui/panel/b.png"), h);
    // A leading separator is skipped, a second one directly after it is hashed once.
    EXPECT_NE(HashResPath("//a"), HashResPath("/a"));
    EXPECT_EQ(HashResPath("//a"), HashResPath("///a"));
}

TEST(PathHash, BytesHashHasNoNormalisation) {
    // "ab" is already in folded form, so both functions agree on it; "AB" is folded only by the
    // path version.
    EXPECT_EQ(HashResBytes("ab", 2), HashResPath("ab"));
    EXPECT_NE(HashResBytes("AB", 2), HashResPath("AB"));
    EXPECT_EQ(HashResBytes("", 0), 0x12345678u);
    // High bytes enter as negative values and still hash deterministically apart.
    EXPECT_NE(HashResPath("\xC3\xA9"), HashResPath("\x43\x29"));
}

TEST(PathHash, OverlongPathsHashTheirFirst259Characters) {
    const std::string base(259, 'a');
    // Only the first 259 characters count, so longer paths that differ after them share one id.
    EXPECT_EQ(HashResPath(base + "tail"), HashResPath(base));
}

TEST(PathHash, HashedLooseFileNames) {
    // The first three decimal digits name the folder and the rest the file, so ids of three digits
    // or fewer leave only the extension.
    EXPECT_EQ(hashedLooseFileName(305419896u), "305/419896.zqe");
    EXPECT_EQ(hashedLooseFileName(42u), "42/.zqe");
    EXPECT_EQ(hashedLooseFileName(123u), "123/.zqe");
    EXPECT_EQ(hashedLooseFileName(4294967295u), "429/4967295.zqe");
}

}  // namespace
}  // namespace engine
