/*
 * Feeds built or damaged IGS bytes to CImagesRes::Load and compares what comes out with literal
 * values: header fields, expanded palette, decoded pixels or the reported error. Loaded owns the
 * resource and decode turns one of its frames into pixels, so a test has to load before it
 * decodes. The IgsFormat tests work from memory, while the IgsRedirect ones also write target
 * files to a temporary folder, because a redirect record names a file that Load then opens. A
 * decoded pixel is two bytes, index and alpha, when there is a palette, and four, red to alpha,
 * when there is none.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "IgsFixtures.h"
#include "engine/image/Image.h"
#include "palimage/ImagesRes.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"
#include "utils/GbkConvert.h"

namespace engine {
namespace {

using testing::IgsBuilder;
using testing::IgsFrame;
using Bytes = std::vector<uint8_t>;

// Gives its reference back in the destructor, which also runs when a failed ASSERT_ returns early
// from the test.
struct Loaded {
    CImagesRes* res = new CImagesRes();
    bool ok = false;
    ~Loaded() { res->release(); }
};

bool load(CImagesRes* res, const Bytes& bytes, const std::string& name = "fixture.igs") {
    return res->Load(bytes.data(), bytes.size(), name, "");
}

// Decodes frame 0 of the resource as a script-visible image would be made.
Bytes decode(const CImagesRes& res, size_t frame = 0) {
    Image image;
    const CImageFrame& f = res.frames().at(frame);
    const bool paletteForm = res.GetPalette() != nullptr;
    // A failed conversion comes back as empty bytes, which PaletteOnlyFilesStayPending relies on.
    if (!f.ConvertToImage(image, paletteForm ? res.GetPalette() : nullptr, res.isTrueColour())) return {};
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(IgsFormat, EverySixteenTagsDecodeOneOpaqueRunInItsColourForm) {
    struct Case {
        const char* tag;
        Bytes operand;  // the run's value in the line
        Bytes pixel;    // decoded pixel
    };
    const Bytes index{7}, rgb565{0x1F, 0xF8} /* 0xF81F: red 248, blue 248 */, bgr{0x10, 0x20, 0x30};
    const Bytes paletteIdx{7, 255}, from565{248, 0, 248, 255}, fromBgr{0x30, 0x20, 0x10, 255};
    const std::vector<Case> cases = {
        {"I0", index, paletteIdx}, {"I1", index, paletteIdx}, {"I2", index, paletteIdx}, {"I3", index, paletteIdx},
        {"I4", rgb565, from565},  {"I5", rgb565, from565},   {"I6", rgb565, from565},   {"I7", rgb565, from565},
        {"T0", index, paletteIdx}, {"T1", index, paletteIdx}, {"T2", index, paletteIdx}, {"T3", index, paletteIdx},
        {"T4", bgr, fromBgr},     {"T5", bgr, fromBgr},     {"T6", bgr, fromBgr},     {"T7", bgr, fromBgr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        IgsBuilder b;
        b.tag = c.tag;
        b.frames = {{3, -4, 2, 1}};
        // 0x82 is the opaque run code (top bits 10) with a count of 2 in the low six bits, so the
        // operand must show up as two equal pixels.
        Bytes line{0x82};
        line.insert(line.end(), c.operand.begin(), c.operand.end());
        b.lines = {line};
        Loaded l;
        ASSERT_TRUE(load(l.res, b.bytes()));
        EXPECT_FALSE(l.res->IsPixelDataPending());
        EXPECT_EQ(l.res->isTrueColour(), c.tag[0] == 'T');
        // Digit bit 1 means shared lines under 'I' only: I2, I3, I6 and I7 have them, while T2
        // reports none.
        EXPECT_EQ(l.res->hasSharedLines(), c.tag[0] == 'I' && ((c.tag[1] - '0') & 2));
        EXPECT_EQ(l.res->GetPalette() != nullptr, !((c.tag[1] - '0') & 4));
        EXPECT_EQ(l.res->frames()[0].x, 3);
        EXPECT_EQ(l.res->frames()[0].y, -4);
        Bytes two = c.pixel;
        two.insert(two.end(), c.pixel.begin(), c.pixel.end());
        EXPECT_EQ(decode(*l.res), two);
    }
    // Apart from the tag these files are laid out as usual, so the refusal comes from the letter
    // or digit. "i0" shows that the letter's case counts.
    for (const char* bad : {"J0", "I8", "T9", "i0"}) {
        IgsBuilder b;
        b.tag = bad;
        b.lines = {{0x81, 1}};
        Loaded l;
        EXPECT_FALSE(load(l.res, b.bytes())) << bad;
    }
}

TEST(IgsFormat, HeaderValuesAndPaletteExpansion) {
    IgsBuilder b;
    // valueA and keyX put the same two bytes, FE FF, in the header. One has to read back as
    // unsigned 65534 and the other as signed -2.
    b.valueA = 0xFFFE;
    b.valueB = 3;
    b.keyX = -2;
    b.keyY = 300;
    b.palette = {0x1F, 0x00};  // entry 0 = 0x001F
    b.lines = {{0x81, 0}};
    Loaded l;
    ASSERT_TRUE(load(l.res, b.bytes()));
    EXPECT_EQ(l.res->valueA(), 0xFFFE);
    EXPECT_EQ(l.res->valueB(), 3);
    EXPECT_EQ(l.res->keyX(), -2);
    EXPECT_EQ(l.res->keyY(), 300);
    // Four bytes per entry, red first. 0x001F has all five blue bits set, giving 31 * 8 = 248, and
    // the zero entry after it becomes opaque black.
    EXPECT_EQ(Bytes(l.res->GetPalette(), l.res->GetPalette() + 8), (Bytes{0, 0, 248, 255, 0, 0, 0, 255}));

    IgsBuilder t;
    t.tag = "T0";
    t.palette = {0x10, 0x20, 0x30};
    t.lines = {{0x81, 0}};
    Loaded lt;
    ASSERT_TRUE(load(lt.res, t.bytes()));
    // A 'T' palette is stored blue, green, red, so the first and third bytes change places.
    EXPECT_EQ(Bytes(lt.res->GetPalette(), lt.res->GetPalette() + 4), (Bytes{0x30, 0x20, 0x10, 255}));
}

// The top bits of a code choose its kind and the low bits hold a count or an alpha. 001 is one
// pixel with a five-bit alpha in the code itself: 0x25 has alpha 5, decoded as 5 * 8 = 40. 000 is
// a run whose alpha byte comes before its value, and with a count of 0 it ends the line. 01 is
// followed by that many pixels, 10 is an opaque run and 11 a transparent one. The largest five-bit
// alpha gives 31 * 8 = 248, so 255 comes from the opaque kinds alone.
TEST(IgsFormat, CodeKindsInThePaletteForm) {
    struct Case {
        const char* what;
        Bytes line;
        int width;
        Bytes pixels;
    };
    // Pixels that no code reaches stay 0, 0. In the last case 0x43 announces three pixels but one
    // byte follows, and that byte is not written either.
    const std::vector<Case> cases = {
        {"one pixel with alpha", {0x25, 9, 0x00}, 2, {9, 40, 0, 0}},
        {"run with alpha", {0x03, 0x1F, 0x07, 0x00}, 4, {7, 248, 7, 248, 7, 248, 0, 0}},
        {"transparent run then given pixels", {0xC2, 0x42, 5, 6}, 4, {0, 0, 0, 0, 5, 255, 6, 255}},
        {"opaque run", {0x83, 4}, 3, {4, 255, 4, 255, 4, 255}},
        {"no end code: stops at the width", {0x84, 1, 0x81, 2}, 2, {1, 255, 1, 255}},
        {"n = 0 writes nothing but takes its operand", {0x80, 9, 0x81, 3}, 2, {3, 255, 0, 0}},
        {"a code short of its operand ends the line", {0x81, 3, 0x43, 1}, 3, {3, 255, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IgsBuilder b;
        b.frames = {{0, 0, uint16_t(c.width), 1}};
        b.lines = {c.line};
        Loaded l;
        ASSERT_TRUE(load(l.res, b.bytes()));
        EXPECT_EQ(decode(*l.res), c.pixels);
    }
}

// Channels are shifted up without filling the low bits: six green bits reach 63 * 4 = 252, five
// blue bits 31 * 8 = 248. The alpha of 1 in code 0x21 becomes 8.
TEST(IgsFormat, SixteenBitDirectColoursExpandByTheirChannels) {
    IgsBuilder b;
    b.tag = "I4";
    b.frames = {{0, 0, 2, 1}};
    b.lines = {{0x21, 0xE0, 0x07, 0x81, 0x1F, 0x00}};  // green 0x07E0 at alpha 8, then blue
    Loaded l;
    ASSERT_TRUE(load(l.res, b.bytes()));
    EXPECT_EQ(decode(*l.res), (Bytes{0, 252, 0, 8, 0, 0, 248, 255}));
}

// With shared lines, row 0 shows chunk 0 and a later row shows the chunk before its own, so the
// value 3 in the last chunk never appears. When the middle chunk is two zero bytes, row 2 falls
// back once more, to chunk 0.
TEST(IgsFormat, SharedLinesShowTheChunkBefore) {
    for (bool zeroSecond : {false, true}) {
        SCOPED_TRACE(zeroSecond);
        IgsBuilder b;
        b.tag = "I2";
        b.frames = {{0, 0, 1, 3}};
        b.lines = {{0x81, 1}, zeroSecond ? Bytes{0x00, 0x00} : Bytes{0x81, 2}, {0x81, 3}};
        Loaded l;
        ASSERT_TRUE(load(l.res, b.bytes()));
        EXPECT_EQ(decode(*l.res), (Bytes{1, 255, 1, 255, uint8_t(zeroSecond ? 1 : 2), 255}));
    }
}

TEST(IgsFormat, PaletteOnlyFilesStayPending) {
    IgsBuilder b;
    b.frames = {{0, 0, 1, 1}};
    b.lines = {{}, {}};  // two zero sizes: the table opens with two zero bytes
    b.palette = {0x00, 0xF8};
    Loaded l;
    ASSERT_TRUE(load(l.res, b.bytes()));
    // The palette is usable already, but there are no pixels, so decoding fails until they arrive.
    EXPECT_TRUE(l.res->IsPixelDataPending());
    EXPECT_EQ(Bytes(l.res->GetPalette(), l.res->GetPalette() + 4), (Bytes{248, 0, 0, 255}));
    EXPECT_TRUE(decode(*l.res).empty());

    // One entry is never a palette-only mark, even when it is zero.
    IgsBuilder one;
    one.lines = {{}};
    Loaded lo;
    ASSERT_TRUE(load(lo.res, one.bytes()));
    EXPECT_FALSE(lo.res->IsPixelDataPending());
    // The empty line decodes to one transparent pixel instead of failing.
    EXPECT_EQ(decode(*lo.res), (Bytes{0, 0}));
}

TEST(IgsFormat, BadFilesFailCleanly) {
    testing::CapturedErrors errors;
    {
        // 14 bytes, no frames: fails on the missing N.
        IgsBuilder b;
        // A 0 by 0 grid leaves just the 14 header bytes ahead of the line count, so cutting there
        // removes the count and cutting one byte more breaks the header itself.
        b.directions = b.framesPerDirection = 0;
        b.frames.clear();
        Bytes bytes = b.bytes();
        bytes.resize(14);
        Loaded l;
        EXPECT_FALSE(load(l.res, bytes));
        Bytes shortHeader(bytes.begin(), bytes.begin() + 13);
        Loaded s;
        EXPECT_FALSE(load(s.res, shortHeader));
        EXPECT_TRUE(errors.contains("Error: Failed to read Igs header!"));
    }
    {
        // Huge grids are refused before any table is made.
        IgsBuilder b;
        // 65535 * 65535 is 4294836225 frames, more than a 32-bit signed int holds, while the file
        // carries a single frame header.
        b.directions = b.framesPerDirection = 0xFFFF;
        Loaded l;
        EXPECT_FALSE(load(l.res, b.bytes()));
    }
    {
        // Fewer line sizes than the frames have lines.
        IgsBuilder b;
        b.frames = {{0, 0, 1, 2}};
        b.lines = {{0x81, 1}};
        Loaded l;
        EXPECT_FALSE(load(l.res, b.bytes()));
        EXPECT_TRUE(errors.contains("1 line sizes for 2 lines"));
    }
    {
        // Line sizes announcing more than the pixel data holds.
        IgsBuilder b;
        b.tag = "I1";
        b.lines = {Bytes(3, 0x81)};
        Bytes bytes = b.bytes();
        // The first line size starts at 26, after the 14-byte header, one 8-byte frame header and
        // the 4-byte line count. I1 stores it in two bytes, low first, so 3 becomes 0x7FFF = 32767
        // with three bytes of pixel data behind it.
        bytes[14 + 8 + 4] = 0xFF;
        bytes[14 + 8 + 5] = 0x7F;
        Loaded l;
        EXPECT_FALSE(load(l.res, bytes));
        EXPECT_TRUE(errors.contains("line sizes run past the pixel data"));
    }
}

TEST(IgsFormat, EveryTruncationFailsAndFlippedBytesStayInBounds) {
    IgsBuilder b;
    b.tag = "I3";
    b.directions = 2;
    b.framesPerDirection = 2;
    b.frames = {{0, 0, 3, 2}, {1, 1, 2, 1}, {0, 0, 1, 1}, {2, 2, 4, 2}};
    // Six lines for frame heights 2 + 1 + 1 + 2. Changing a height without its lines would make
    // the undamaged file fail too.
    b.lines = {{0x43, 1, 2, 3}, {0x81, 4}, {0x02, 3, 9}, {0x21, 5}, {0xC1, 0x81, 6}, {0x84, 7}};
    const Bytes good = b.bytes();
    {
        Loaded l;
        ASSERT_TRUE(load(l.res, good));
    }
    for (size_t size = 0; size < good.size(); ++size) {
        Loaded l;
        EXPECT_FALSE(load(l.res, Bytes(good.begin(), good.begin() + std::ptrdiff_t(size)))) << size;
    }
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 random(24);
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes = good;
        // The mask is 1 to 255 and never 0, so a flip always changes its byte, though two flips on
        // one byte can cancel out.
        for (int flips = 0; flips < 3; ++flips) bytes[random() % bytes.size()] ^= uint8_t(1 + random() % 255);
        Loaded l;
        // Damaged files may load or fail. Those that load have each frame decoded with the result
        // dropped, as the check is that the decoder copes with them, not what it yields.
        if (!load(l.res, bytes)) continue;
        for (size_t i = 0; i < l.res->frames().size(); ++i) decode(*l.res, i);
    }
}

class IgsRedirect : public ::testing::Test {
protected:
    std::string dir() const { return folder_.path(); }
    static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
    platform::test::TempFolder folder_;
};

TEST_F(IgsRedirect, FollowsWithItsShiftAndTheTargetsPalette) {
    IgsBuilder b;
    b.keyX = 1;
    b.keyY = 2;
    b.frames = {{3, 4, 1, 1}};
    b.palette = {0x1F, 0x00};
    b.lines = {{0x81, 0}};
    writeFile(dir() + "/a.igs", b.bytes());
    // The file name travels in GBK.
    const std::string gbk = ConvertUTF8ToGBK("图.igs");
    // Two GBK bytes for the character plus four for ".igs"; in UTF-8 the name would take seven.
    ASSERT_EQ(gbk.size(), 6u);
    writeFile(dir() + "/图.igs", b.bytes());

    struct Case {
        std::string record;
        int dx, dy;
    };
    // Spaces, commas, tabs and line breaks all separate the fields. A leading X marks a
    // hexadecimal number and b a binary one, so X1A is 26 and b101 is 5. Without numbers the shift
    // is 0, 0.
    const std::vector<Case> cases = {
        {"IG " + dir() + " a.igs 10 -5", 10, -5},
        {"IG," + dir() + "\ta.igs\nX1A b101", 26, 5},
        {"IG " + dir() + " " + gbk, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Loaded l;
        ASSERT_TRUE(load(l.res, text(c.record)));
        EXPECT_EQ(l.res->GetMemSize(), 0);
        // The shift is added to the target's key point and to its frame offsets alike: 1 + 10 = 11
        // and 3 + 10 = 13 in the first case.
        EXPECT_EQ(l.res->keyX(), 1 + c.dx);
        EXPECT_EQ(l.res->keyY(), 2 + c.dy);
        EXPECT_EQ(l.res->frames()[0].x, 3 + c.dx);
        EXPECT_EQ(l.res->frames()[0].y, 4 + c.dy);
        ASSERT_NE(l.res->GetPalette(), nullptr);
        EXPECT_EQ(l.res->GetPalette()[2], 248);
        // The record holds no pixels of its own, so its own flag stays set, while the overall
        // state follows the target, which has them.
        EXPECT_TRUE(l.res->ownPixelDataPending());
        EXPECT_FALSE(l.res->IsPixelDataPending());
        EXPECT_EQ(decode(*l.res), (Bytes{0, 255}));
        EXPECT_TRUE(l.res->ContainsFrame(&l.res->frames()[0]));
        EXPECT_FALSE(l.res->ContainsFrame(nullptr));
    }
}

TEST_F(IgsRedirect, MissingTargetsAndRingsFail) {
    testing::CapturedErrors errors;
    {
        Loaded l;
        EXPECT_FALSE(load(l.res, text("IG " + dir() + " none.igs")));
        EXPECT_TRUE(errors.contains("ERROR: CImagesRes::Load file not found:" + dir() + "/none.igs"));
    }
    // The two files name each other, so following them ends only at the nesting limit.
    writeFile(dir() + "/a.igs", text("IG " + dir() + " b.igs"));
    writeFile(dir() + "/b.igs", text("IG " + dir() + " a.igs"));
    Loaded l;
    EXPECT_FALSE(load(l.res, text("IG " + dir() + " a.igs")));
    EXPECT_TRUE(errors.contains("redirects nested deeper than 16"));
}

}  // namespace
}  // namespace engine
