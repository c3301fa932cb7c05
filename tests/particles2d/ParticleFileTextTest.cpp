// The text rules of particle files and the inline image decoding with its bounds.
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/kit/Base64.h"
#include "particles2d/ParticleFileText.h"

namespace engine {
namespace {

// Three bytes form a 24-bit group that is cut into four 6-bit indexes. Missing bytes at the end
// count as zero bits, and their characters become '='. For "hi" the group is 0x686900, the indexes
// are 26, 6 and 36, and the text is "aGk=".
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= bytes[i + 2];
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& bytes) {
    // compressBound gives the worst case, so the buffer is large enough for any input. compress
    // then sets size to the real length, and the resize drops the unused tail.
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<std::uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, bytes.data(), uLong(bytes.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(ParticleFileText, SynchronousColourFlags) {
    const std::pair<const char*, int> cases[] = {
        {"{1,0,1}", 5}, {"{1,1}", 0},      {"{1,,1}", 0},    {"{0.9,1,1}", 3}, {"{1,1,1}", 7},
        {"{0,0,0}", 0}, {"x{0,1,0}y", 2},  {"}1,1,1{", 0},   {"{1,{1,1}", 0},  {"{1,1,1", 0},
        {"", 0},        {"{1,1,1,1}", 0}, {"{-2,0,0}", 4},
    };
    for (const auto& [text, flags] : cases) EXPECT_EQ(parseSynchronousColorsFlag(text), flags) << text;
}

TEST(ParticleFileText, NodeNameDirectoryAndTextureName) {
    EXPECT_EQ(particleNodeName("fx/fire.plist"), "fire");
    // Without a dot the path stays whole. A dot anywhere, even in a folder name as in "a.b/fire",
    // is enough for the folder to be cut off.
    EXPECT_EQ(particleNodeName("fx/fire"), "fx/fire");
    EXPECT_EQ(particleNodeName("fire"), "fire");
    EXPECT_EQ(particleNodeName("a.b/fire"), "fire");
    EXPECT_EQ(particleFileDirectory("a/x.plist"), "a/");
    EXPECT_EQ(particleFileDirectory("x.plist"), "");
    // The plist's folder replaces the one in the texture name, unless that folder or the name is
    // empty.
    const struct {
        const char *name, *directory, *expected;
    } cases[] = {
        {"b/p.png", "a/", "a/p.png"}, {"p.png", "a/", "a/p.png"}, {"p.png", "", "p.png"},
        {"a/p.png", "a/", "a/p.png"}, {"b/p.png", "", "b/p.png"}, {"", "a/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(particleTextureName(c.name, c.directory), c.expected) << c.name;
}

TEST(ParticleFileText, Base64DecodesAndRefusesMalformedText) {
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(decodeBase64("aGVs\nbG8=", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");
    ASSERT_TRUE(decodeBase64("aGk=", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hi");
    // The cases are a length that is no multiple of four, padding in the middle, a foreign
    // character, text after the padding, padding alone, and one '=' too many.
    for (const char* bad : {"aGk", "a=Gk", "aG!k", "aGk=aGk=", "====", "aGk=="})
        EXPECT_FALSE(decodeBase64(bad, out)) << bad;
}

TEST(ParticleFileText, InlineImageInflatesWithinItsCap) {
    std::vector<std::uint8_t> image(5000);
    // The values wrap at 256, which gives a pattern that compresses well and still shows bytes
    // that are lost or moved.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 7);
    const std::string text = base64(deflated(image));
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(inflateInlineImage(text, out));
    EXPECT_EQ(out, image);

    // A stream that inflates past the cap is refused, as are corrupt and truncated ones.
    EXPECT_FALSE(inflateInlineImage(text, out, 4999));
    // The cap was one byte below the 5000 needed. The output is emptied, so neither a partial
    // image nor the result of the earlier call is left.
    EXPECT_TRUE(out.empty());
    std::vector<std::uint8_t> packed = deflated(image);
    packed.resize(packed.size() / 2);
    EXPECT_FALSE(inflateInlineImage(base64(packed), out));
    packed = deflated(image);
    // The first two bytes are the zlib header. Bytes 3 and 4 lie behind it, so the header stays
    // intact and the damage has to be found in the compressed data or by its checksum.
    packed[3] ^= 0x5a;
    packed[4] ^= 0xa5;
    EXPECT_FALSE(inflateInlineImage(base64(packed), out));
    EXPECT_FALSE(inflateInlineImage("not base64 !", out));
    EXPECT_FALSE(inflateInlineImage("", out));
}

}  // namespace
}  // namespace engine
