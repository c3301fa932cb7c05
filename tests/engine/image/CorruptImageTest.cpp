// Truncated files and lying headers fail with a parsing error and never read
// outside the data (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <vector>

#include "ImageTestSupport.h"
#include "engine/image/Image.h"

using engine::Image;
using Bytes = std::vector<uint8_t>;

namespace {

const char* kCommittedFixtures[] = {
    "etc1_7x3.pkm",     "etc2_rgb_4x4.pkm",  "etc2_rgba_4x4.pkm", "eac_r11_4x4.pkm",
    "etc1_8x4.ktx",     "etc2_rgba_4x4.ktx", "eac_r11_4x4.ktx",   "atc_rgb_4x4.ktx",
    "rgba8888_4x4.pvr", "pvrtc4_8x8.pvr",    "rgb888_4x4.pvr",    "etc1_8x8.pvr",
};

// Decodes every prefix of the data; a successful decode must hold a
// consistent picture.
void decodeEveryPrefix(const Bytes& data, const std::string& name) {
    for (size_t length = 1; length < data.size(); ++length) {
        Bytes prefix(data.begin(), data.begin() + length);  // exact size, so overreads are caught
        Image image;
        if (!image.initWithImageData(prefix.data(), prefix.size())) continue;
        EXPECT_GT(image.getWidth(), 0) << name << " at " << length;
        EXPECT_NE(image.getData(), nullptr) << name << " at " << length;
    }
}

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

Bytes patched32(const char* file, size_t offset, uint32_t value) {
    Bytes data = imagetest::fixture(file);
    imagetest::putU32le(data, offset, value);
    return data;
}

Bytes patched16be(const char* file, size_t offset, unsigned value) {
    Bytes data = imagetest::fixture(file);
    data.at(offset) = static_cast<uint8_t>(value >> 8);
    data.at(offset + 1) = static_cast<uint8_t>(value);
    return data;
}

Bytes withoutLastBytes(const char* file, size_t count = 1) {
    Bytes data = imagetest::fixture(file);
    data.resize(data.size() - count);
    return data;
}

}  // namespace

TEST(CorruptImages, TruncatedCompressedContainersNeverOverread) {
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
        imagetest::convert(std::string(pattern) +
                           (file == "a.bmp" ? "-alpha off -type TrueColor BMP3:" : "") + path);
        const Bytes data = imagetest::readFile(path);
        ASSERT_FALSE(data.empty()) << file;
        decodeEveryPrefix(data, file);
    }
}

TEST(CorruptImages, LyingHeadersEndWithAParsingError) {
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
    imagetest::putU32le(bmpOffset, 10, 0xFFFFFFF0);

    Bytes dds(128 + 8, 0);
    std::copy_n("DDS ", 4, dds.begin());
    std::copy_n("DXT1", 4, dds.begin() + 84);
    imagetest::putU32le(dds, 12, 4);
    imagetest::putU32le(dds, 16, 4);
    Bytes ddsLevels = dds, ddsManyLevels = dds, ddsHuge = dds;
    imagetest::putU32le(ddsLevels, 28, 3);
    imagetest::putU32le(ddsManyLevels, 28, 40);
    imagetest::putU32le(ddsHuge, 12, 0x7FFFFFFF);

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

TEST(CorruptImages, FailedTiffReadAnswersFalse) {
    imagetest::TempDir dir;
    imagetest::convert("-size 16x16 xc:red -compress None " + dir.path("a.tif"));
    Bytes data = imagetest::readFile(dir.path("a.tif"));
    // Keep the header and directory, cut the strip data off.
    ASSERT_GT(data.size(), 16u * 16 * 3);
    Bytes cut = data;
    const uint32_t directory = cut[4] | cut[5] << 8 | cut[6] << 16 | cut[7] << 24;
    if (directory < 16 * 16 * 3) GTEST_SKIP() << "directory in front of the strips";
    std::fill(cut.begin() + 8, cut.begin() + 8 + 16 * 16 * 3, 0);
    cut.erase(cut.begin() + 8 + 100, cut.begin() + directory);
    expectParsingError(cut, "TIFF whose strips lie past the end");
}
