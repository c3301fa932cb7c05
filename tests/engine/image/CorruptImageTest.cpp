// Truncated files and lying headers fail with a parsing error and never read
// outside the data (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <vector>

#include "ImageTestSupport.h"
#include "engine/image/Image.h"
#include "tests/support/PeakResident.h"

using engine::Image;
using Bytes = std::vector<uint8_t>;

namespace {

// Fixtures whose bytes are cut directly, without first writing a picture through the convert tool
// as the library formats below need.
const char* kCommittedFixtures[] = {
    "etc1_7x3.pkm",     "etc2_rgb_4x4.pkm",  "etc2_rgba_4x4.pkm", "eac_r11_4x4.pkm",
    "etc1_8x4.ktx",     "etc2_rgba_4x4.ktx", "eac_r11_4x4.ktx",   "atc_rgb_4x4.ktx",
    "rgba8888_4x4.pvr", "pvrtc4_8x8.pvr",    "rgb888_4x4.pvr",    "etc1_8x8.pvr",
};

// Decodes every prefix of the data; a successful decode must hold a
// consistent picture.
void decodeEveryPrefix(const Bytes& data, const std::string& name) {
    // Stops one byte short of the whole file, so each pass sees truncated data. Either outcome is
    // allowed: a refusal moves on to the next length, and a success must come with a width and
    // pixel data.
    for (size_t length = 1; length < data.size(); ++length) {
        Bytes prefix(data.begin(), data.begin() + length);  // exact size, so overreads are caught
        Image image;
        if (!image.initWithImageData(prefix.data(), prefix.size())) continue;
        EXPECT_GT(image.getWidth(), 0) << name << " at " << length;
        EXPECT_NE(image.getData(), nullptr) << name << " at " << length;
    }
}

// Requires both a refusal and a logged reason. The capture has to exist before the load, and one
// single line must contain both markers; finding them in two different lines does not count.
void expectParsingError(const Bytes& data, const std::string& what) {
    engine::testing::CapturedErrors errors;
    Image image;
    EXPECT_FALSE(image.initWithImageData(data.data(), data.size())) << what;
    bool found = false;
    for (const std::string& line : errors.lines())
        found = found || (line.find("ERROR_RES: [") != std::string::npos &&
                          line.find("] [Parsing] ") != std::string::npos);
    EXPECT_TRUE(found) << what << ": " << errors.joined();
}

// Overwrites one little-endian 32-bit field of a fixture, so a case differs from a valid file in
// that field alone.
Bytes patched32(const char* file, size_t offset, uint32_t value) {
    Bytes data = imagetest::fixture(file);
    imagetest::putU32le(data, offset, value);
    return data;
}

// The counterpart for PKM, whose header stores its numbers high byte first. at() throws for an
// offset past the end instead of writing there.
Bytes patched16be(const char* file, size_t offset, unsigned value) {
    Bytes data = imagetest::fixture(file);
    data.at(offset) = static_cast<uint8_t>(value >> 8);
    data.at(offset + 1) = static_cast<uint8_t>(value);
    return data;
}

// A little-endian TIFF of one strip with the given fields (one value each) and `stripBytes`
// bytes of pixels.
Bytes tiffOf(uint32_t width, uint32_t height, uint16_t samples, uint32_t stripBytes) {
    const std::pair<uint16_t, uint32_t> fields[] = {
        {256, width}, {257, height}, {258, 8}, {259, 1}, {262, 2}, {273, 0}, {277, samples}, {278, height},
        {279, stripBytes}, {284, 1},
    };
    // The pixels start behind an 8 byte header, a 2 byte entry count, ten entries of 12 bytes and
    // a 4 byte link: 8 + 2 + 120 + 4 = 134. The buffer is filled with 0x80 first, and what the
    // fields do not overwrite serves as the pixels.
    const size_t count = std::size(fields), pixels = 8 + 2 + count * 12 + 4;
    Bytes data(pixels + stripBytes, 0x80);
    data[0] = data[1] = 'I';
    imagetest::putU16le(data, 2, 42);
    imagetest::putU32le(data, 4, 8);
    imagetest::putU16le(data, 8, static_cast<unsigned>(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 10 + i * 12;
        // The sizes, the strip position and the strip length are written as 32-bit values (type
        // 4), the rest as 16-bit ones (type 3). Writing four bytes works for both, because a short
        // value sits in the low bytes of its little-endian slot.
        const bool isLong = fields[i].first == 256 || fields[i].first == 257 || fields[i].first == 273 ||
                            fields[i].first == 278 || fields[i].first == 279;
        imagetest::putU16le(data, at, fields[i].first);
        imagetest::putU16le(data, at + 2, isLong ? 4 : 3);
        imagetest::putU32le(data, at + 4, 1);
        // Field 273 holds the position of the strip, known only after the directory has been
        // measured, so its 0 in the table is replaced here.
        imagetest::putU32le(data, at + 8, fields[i].first == 273 ? static_cast<uint32_t>(pixels) : fields[i].second);
    }
    // A zero link ends the chain of directories. Left at the 0x80 fill, it would point to a
    // further directory far outside the data.
    imagetest::putU32le(data, 10 + count * 12, 0);
    return data;
}

// Count must not exceed the file size, or the unsigned subtraction would wrap.
Bytes withoutLastBytes(const char* file, size_t count = 1) {
    Bytes data = imagetest::fixture(file);
    data.resize(data.size() - count);
    return data;
}

}  // namespace

TEST(CorruptImages, TruncatedCompressedContainersNeverOverread) {
    // Runs the fixtures twice, since the two settings take different paths: without support the
    // blocks are decoded in software, with it they are kept and only their sizes are checked.
    // PVRTC support stays unset in both rounds, because a device that has it refuses the PVRTC
    // file.
    for (bool supported : {false, true}) {
        engine::ImageDeviceCaps caps;
        caps.supportsETC = caps.supportsETC2 = caps.supportsS3TC = caps.supportsATITC = supported;
        imagetest::DeviceCaps device(caps);
        for (const char* name : kCommittedFixtures) decodeEveryPrefix(imagetest::fixture(name), name);
    }
}

TEST(CorruptImages, TruncatedLibraryFormatsNeverOverread) {
    imagetest::TempDir dir;
    const char* pattern = "-size 8x8 gradient:red-blue -alpha on -channel A -fx 0.5 +channel ";
    const std::vector<std::string> files = {"a.png", "a.jpg", "a.webp", "a.tif", "a.bmp", "a.dds", "a.tga"};
    for (const std::string& file : files) {
        const std::string path = dir.path(file);
        // The pictures carry a half transparent alpha channel where the format allows it. BMP
        // drops it and is pinned to its version 3 header and true colour.
        imagetest::convert(std::string(pattern) +
                           (file == "a.bmp" ? "-alpha off -type TrueColor BMP3:" : "") + path);
        const Bytes data = imagetest::readFile(path);
        // An empty file would give no prefixes at all and the test would pass without decoding
        // anything.
        ASSERT_FALSE(data.empty()) << file;
        decodeEveryPrefix(data, file);
    }
}

TEST(CorruptImages, LyingHeadersEndWithAParsingError) {
    imagetest::DeviceCaps device({});  // any picture size can be sampled: sizes reach the parser
    // A 54 byte header and 12 bytes of pixels. Two pixels of 24 bits take 6 bytes, padded to 8 per
    // row, so the three rows of bmpNegative need 24 bytes. The height stays 0 here and each copy
    // sets its own.
    Bytes bmp(54 + 12, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    imagetest::putU32le(bmp, 10, 54);
    imagetest::putU32le(bmp, 18, 2);
    imagetest::putU16le(bmp, 28, 24);
    Bytes bmpNegative = bmp, bmpTall = bmp, bmpOffset = bmp;
    imagetest::putU32le(bmpNegative, 22, static_cast<uint32_t>(-3));  // top-down, 3 rows of 8 bytes
    imagetest::putU32le(bmpTall, 22, 1000);
    imagetest::putU32le(bmpOffset, 22, 2);
    // The offset lies 16 below 2^32, and two rows are 16 bytes long. Added in 32 bits the end
    // would come out as 0 and seem to lie inside the data.
    imagetest::putU32le(bmpOffset, 10, 0xFFFFFFF0);

    // A 128 byte header and one 8 byte DXT1 block, enough for 4 x 4 pixels and no further level.
    // Three levels would need 24 bytes, as even the 2 x 2 and 1 x 1 ones fill a block.
    Bytes dds(128 + 8, 0);
    std::copy_n("DDS ", 4, dds.begin());
    std::copy_n("DXT1", 4, dds.begin() + 84);
    imagetest::putU32le(dds, 12, 4);
    imagetest::putU32le(dds, 16, 4);
    Bytes ddsLevels = dds, ddsManyLevels = dds, ddsHuge = dds;
    imagetest::putU32le(ddsLevels, 28, 3);
    imagetest::putU32le(ddsManyLevels, 28, 40);
    // Rounding this height up to whole blocks by adding 3 would overflow a signed 32-bit integer.
    imagetest::putU32le(ddsHuge, 12, 0x7FFFFFFF);

    // Each case breaks one rule of its container. For example, the 4 x 4 RGBA picture needs 64
    // bytes for its first level, so a stated length of 60 cuts it short, and an ETC1 width of 64
    // over 8 rows would take 32 blocks where the file has four.
    const struct {
        Bytes data;
        const char* what;
    } cases[] = {
        {bmpNegative, "BMP with a negative height beyond its rows"},
        {bmpTall, "BMP taller than its data"},
        {bmpOffset, "BMP pixel offset past the end"},
        {ddsLevels, "DDS levels beyond the data"},
        {ddsManyLevels, "DDS with 40 levels"},
        {ddsHuge, "DDS of 2^31 rows"},
        {patched32("rgba8888_4x4.pvr", 20, 100000), "PVR2 data length past the end"},
        {patched32("rgba8888_4x4.pvr", 4, 0), "PVR2 of height 0"},
        {patched32("rgba8888_4x4.pvr", 16, 0x55), "PVR2 of an unknown pixel type"},
        {patched32("rgba8888_4x4.pvr", 20, 60), "PVR2 first level cut short"},
        {withoutLastBytes("rgb888_4x4.pvr", 40), "PVR3 first level cut short"},
        {patched32("rgb888_4x4.pvr", 48, 0xFFFFFF00), "PVR3 metadata past the end"},
        {patched32("rgb888_4x4.pvr", 44, 17), "PVR3 with 17 levels"},
        {patched32("rgb888_4x4.pvr", 28, 40000), "PVR3 of width 40000"},
        {patched32("etc1_8x8.pvr", 28, 64), "PVR3 ETC1 wider than its blocks"},
        {patched32("etc1_8x4.ktx", 56, 17), "KTX with 17 levels"},
        {patched32("etc1_8x4.ktx", 60, 0x10000), "KTX key/value data past the end"},
        {patched32("etc1_8x4.ktx", 64, 0xFFFFFFFF), "KTX level size past the end"},
        {patched32("atc_rgb_4x4.ktx", 36, 64), "ATITC wider than its blocks"},
        {patched32("atc_rgb_4x4.ktx", 64 + 8, 1000), "ATITC level size past the end"},
        {patched16be("etc1_7x3.pkm", 12, 0), "PKM of width 0"},
        {withoutLastBytes("etc1_7x3.pkm"), "PKM blocks cut short"},
        {patched16be("etc2_rgba_4x4.pkm", 14, 8), "PKM ETC2 taller than its blocks"},
        {Bytes{'C', 'C', 'Z', '!', 0, 0, 0, 0}, "CCZ header cut short"},
        {Bytes{0x1F, 0x8B, 8, 0, 0, 0}, "gzip stream cut short"},
    };
    for (const auto& c : cases) expectParsingError(c.data, c.what);
}

// Headers that declare huge pictures are refused before anything of their size is allocated.
TEST(CorruptImages, HugeDeclarationsCostNoMemory) {
    imagetest::DeviceCaps caps([] {
        engine::ImageDeviceCaps c;
        // The JPEG below is 25352 pixels wide, so this limit lets it be refused from its header
        // alone.
        c.maxTextureSize = 16384;
        return c;
    }());
    imagetest::TempDir dir;
    imagetest::convert("-size 8x8 xc:red " + dir.path("a.jpg"));
    Bytes jpeg = imagetest::readFile(dir.path("a.jpg"));
    // Finds the baseline frame marker, FF C0. The height follows at offset 5 and the width at
    // offset 7, both high byte first, and the bound of 9 bytes keeps these writes inside the file.
    size_t frame = 0;
    while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
    ASSERT_LT(frame + 9, jpeg.size()) << "no baseline frame header";
    const unsigned height = 12595, width = 25352;
    jpeg[frame + 5] = height >> 8, jpeg[frame + 6] = height & 0xFF;
    jpeg[frame + 7] = width >> 8, jpeg[frame + 8] = width & 0xFF;
    imagetest::convert("-size 8x8 xc:red " + dir.path("a.png"));
    Bytes png = imagetest::readFile(dir.path("a.png"));
    // A text chunk stating 1.9 GB right after the header chunk, then the data ends: after four
    // more bytes, or right after the chunk's length and type.
    const Bytes hugeText = {0x74, 0, 0, 0x25, 't', 'E', 'X', 't', 'd', 'a', 't', 'e'};
    // Keeps the 8 byte signature and the 25 byte header chunk, so the oversized text chunk is the
    // next thing the parser meets.
    png.resize(33);
    Bytes pngEndingInChunkType = png;
    pngEndingInChunkType.insert(pngEndingInChunkType.end(), hugeText.begin(), hugeText.begin() + 8);
    png.insert(png.end(), hugeText.begin(), hugeText.end());
    // 1 GiB announced, a stream of a few bytes.
    const Bytes ccz = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x78, 0x9C, 0x03, 0, 0, 0, 0, 1};
    // The TIFF really holds the 65535 bytes its one pixel claims, so it is the sample count that
    // must be refused, not a lack of data.
    const struct {
        Bytes data;
        const char* what;
    } cases[] = {
        {jpeg, "JPEG of 25352x12595 pixels, wider than any texture"},
        {ccz, "CCZ announcing 1 GiB"},
        {png, "PNG text chunk stating 1.9 GB"},
        {pngEndingInChunkType, "PNG text chunk stating 1.9 GB, the data ending after its type"},
        {tiffOf(1, 1, 65535, 65535), "TIFF of 65535 samples per pixel"},
    };
    for (const auto& c : cases) {
        // The peak is taken before each case so that only its own growth counts. The limit is 64
        // MiB, far below the 1 GiB and 1.9 GB stated in the data.
        const long before = engine::testing::peakResidentKiB();
        expectParsingError(c.data, c.what);
        EXPECT_LT(engine::testing::peakResidentKiB() - before, 64 * 1024) << c.what;
    }
    // The same TIFF with three samples is a picture.
    const Bytes rgb = tiffOf(1, 1, 3, 3);
    Image image;
    EXPECT_TRUE(image.initWithImageData(rgb.data(), rgb.size()));
}

TEST(CorruptImages, FailedTiffReadAnswersFalse) {
    imagetest::TempDir dir;
    imagetest::convert("-size 16x16 xc:red -compress None " + dir.path("a.tif"));
    Bytes data = imagetest::readFile(dir.path("a.tif"));
    // Keep the header and directory, cut the strip data off.
    ASSERT_GT(data.size(), 16u * 16 * 3);
    Bytes cut = data;
    // Bytes 4 to 7 of the header give the position of the directory, low byte first.
    const uint32_t directory = cut[4] | cut[5] << 8 | cut[6] << 16 | cut[7] << 24;
    // The cut below assumes that the 768 bytes of pixels come before the directory. With the
    // directory in front, the range to erase could run backwards, so the test is skipped.
    if (directory < 16 * 16 * 3) GTEST_SKIP() << "directory in front of the strips";
    std::fill(cut.begin() + 8, cut.begin() + 8 + 16 * 16 * 3, 0);
    cut.erase(cut.begin() + 8 + 100, cut.begin() + directory);
    expectParsingError(cut, "TIFF whose strips lie past the end");
}
