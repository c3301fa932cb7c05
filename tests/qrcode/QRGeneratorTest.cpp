// Texts to symbols: modes, versions, scaling and painting, and symbols of every version and
// level read back by zbarimg.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qrcode/QRCodeUtil.h"
#include "qrcode/ZXQRCodeEncoder.h"
#include "qrcode/ZXQRCodeWriter.h"
#include "tests/support/CommandOutput.h"

namespace engine::qrcode {
namespace {

constexpr uint32_t kLight = 0xFFFFFFFF;
// The painted pixels are not a byte copy of these words: kDark has a zero top byte and one 0xFF
// byte, yet isDark() accepts only opaque black or opaque white.
constexpr uint32_t kDark = 0x00FF0000;

class QRGenerator : public ::testing::Test {
protected:
    // The codes, matrices and versions that the tests hold as raw pointers belong to the registry.
    // Emptying it here frees them, so the tests delete nothing and no such pointer may outlive its
    // test.
    void TearDown() override { releaseRegistry(); }
};

TEST_F(QRGenerator, ModeFollowsTheBytes)
{
    // A single byte outside a mode's set moves the whole text to a wider mode: the backquote turns
    // "12`" into BYTE although the rest is digits. "\x80" is negative where char is signed, and
    // must still be classified as a byte. Text without characters is BYTE, not NUMERIC.
    struct Case {
        const char* text;
        const char* mode;
    } cases[] = {{"12345", "NUMERIC"},      {"HELLO WORLD", "ALPHANUMERIC"}, {"A1 $%*+-./:", "ALPHANUMERIC"},
                 {"hello", "BYTE"},         {"HELLO\x80", "BYTE"},            {"12`", "BYTE"},
                 {"", "BYTE"}};
    for (const Case& c : cases)
        EXPECT_EQ(ZXQRCodeEncoder::chooseMode(c.text)->name(), c.mode) << c.text;
}

TEST_F(QRGenerator, SmallestVersionThatHolds)
{
    ZXQRCode* code = ZXQRCodeEncoder::encode("12345", ZXQRCodeErrorCorrectionLevel::L());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->version->number(), 1);
    EXPECT_EQ(code->mode->name(), "NUMERIC");
    EXPECT_EQ(code->matrix->width(), 21);
    // Version 1-H holds 7 bytes in byte mode (9 data codewords less 2 of header); 8 need version 2.
    EXPECT_EQ(ZXQRCodeEncoder::encode("abcdefg", ZXQRCodeErrorCorrectionLevel::H())->version->number(), 1);
    // In bits, 9 codewords are 72, and the header takes 4 for the mode and 8 for the length,
    // leaving 60. Seven bytes need 56 and fit; eight need 64 and do not.
    EXPECT_EQ(ZXQRCodeEncoder::encode("abcdefgh", ZXQRCodeErrorCorrectionLevel::H())->version->number(), 2);
    // 2953 bytes are version 40-L's limit.
    EXPECT_EQ(ZXQRCodeEncoder::encode(std::string(2953, 'a'), ZXQRCodeErrorCorrectionLevel::L())->version->number(), 40);
    // There is no larger version to move to, so encode() reports the overflow by returning null.
    EXPECT_EQ(ZXQRCodeEncoder::encode(std::string(2954, 'a'), ZXQRCodeErrorCorrectionLevel::L()), nullptr);
}

std::vector<uint8_t> generate(const std::string& text, int size, int level, int* result)
{
    // The 0x77 fill makes a pixel that was never painted fail the alpha check in isDark(). The
    // cast comes first so that the product is computed in size_t.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0x77);
    *result = GenerateQRCode(text, size, size, pixels.data(), kLight, kDark, 32, level);
    // The buffer comes back on failure too, so callers judge the outcome by *result.
    return pixels;
}

bool isDark(const std::vector<uint8_t>& pixels, int size, int x, int y)
{
    // Pixels are four bytes each, row after row. The checks below make the three colour bytes
    // agree, which is why the first one alone can decide the answer.
    const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
    EXPECT_EQ(p[3], 255);
    EXPECT_TRUE((p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 255 && p[1] == 255 && p[2] == 255));
    return p[0] == 0;
}

TEST_F(QRGenerator, ScaledAndCentredIntoTheRequest)
{
    // Starting from 1 proves that the call itself stored the 0.
    int result = 1;
    std::vector<uint8_t> pixels = generate("12345", 100, 0, &result);
    ASSERT_EQ(result, 0);
    // Too small a request paints the symbol's top-left corner at scale 1.
    std::vector<uint8_t> corner = generate("12345", 10, 0, &result);
    ASSERT_EQ(result, 0);
    // This must follow both generate() calls: a successful generation empties the registry, which
    // would free a symbol encoded earlier.
    ZXByteMatrix* symbol = ZXQRCodeEncoder::encode("12345", ZXQRCodeErrorCorrectionLevel::L())->matrix;
    // 21 modules at scale 4 make 84 pixels, 8 on each side.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            bool inside = x >= 8 && x < 92 && y >= 8 && y < 92;
            // Testing inside first keeps get() within the 21 modules. Pixel 8 maps to module 0 and
            // pixel 91 to (91 - 8) / 4 = 20, while pixel 92 would already ask for module 21.
            bool dark = inside && symbol->get((x - 8) / 4, (y - 8) / 4) == 1;
            ASSERT_EQ(isDark(pixels, 100, x, y), dark) << x << "," << y;
        }
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(isDark(corner, 10, x, y), symbol->get(x, y) == 1) << x << "," << y;
    }
}

TEST_F(QRGenerator, ResultCodesAndLevels)
{
    // The codes seen here are 0 for success, -1 for a null pixel buffer, -2 for an empty text and
    // -3 for a text too long for the chosen level.
    int result = 0;
    generate("", 50, 0, &result);
    EXPECT_EQ(result, -2);
    EXPECT_EQ(GenerateQRCode("x", 10, 10, nullptr, kLight, kDark, 32, 0), -1);
    generate(std::string(1274, 'a'), 200, 3, &result);  // version 40-H holds 1273 bytes
    EXPECT_EQ(result, -3);
    std::vector<uint8_t> high = generate("level", 60, 3, &result);
    EXPECT_EQ(result, 0);
    // Level 7 is out of range and paints the same symbol as level 3.
    EXPECT_EQ(generate("level", 60, 7, &result), high);
    // Level 0 must differ, or the equality above would also hold for a generator that ignored the
    // level.
    EXPECT_NE(generate("level", 60, 0, &result), high);
}

TEST_F(QRGenerator, RegistryIsEmptyAfterEachGeneration)
{
    int result = 0;
    // 3000 bytes exceed the 2953 that version 40-L can hold, so this generation fails.
    generate(std::string(3000, 'a'), 30, 0, &result);
    EXPECT_EQ(result, -3);
    EXPECT_GT(registeredObjectCount(), 0u);  // a failure keeps its objects until the next success
    for (int i = 0; i < 2; ++i) {
        generate("again", 30, i, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(registeredObjectCount(), 0u);
    }
    // The shared tables come back after a release.
    EXPECT_EQ(ZXQRCodeVersion::versionForNumber(40)->totalCodewords(), 3706);
    // The lookup itself registered objects again. A version pointer taken before a release must
    // therefore be looked up anew, not reused.
    EXPECT_GT(registeredObjectCount(), 0u);
}

// Writes the symbol with a four-module quiet zone, three pixels a module, as a PGM file.
void writeSymbol(const ZXByteMatrix& symbol, const std::string& path)
{
    const int scale = 3, quiet = 4;
    // A version 1 symbol gives (21 + 8) * 3 = 87 pixels a side.
    int side = (symbol.width() + 2 * quiet) * scale;
    std::ofstream file(path, std::ios::binary);
    // P5 is the binary grey format: after the header comes one raw byte a pixel, 0 for black and
    // 255 for white. The stream is opened as binary so that none of those bytes is translated.
    file << "P5\n" << side << " " << side << "\n255\n";
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            // Pixels 0 to 11 fall in the quiet zone, since 11 / 3 - 4 = -1, and pixel 12 is the
            // first of module 0. The range test below must run before get() because both ends go
            // outside the symbol.
            int x = px / scale - quiet, y = py / scale - quiet;
            bool dark = x >= 0 && y >= 0 && x < symbol.width() && y < symbol.height() && symbol.get(x, y) == 1;
            file.put(dark ? 0 : static_cast<char>(255));
        }
    }
}

// Every version at one of the levels in turn, filled close to its capacity, plus the three
// modes, decoded by zbarimg in one run.
TEST_F(QRGenerator, ZbarReadsEveryVersionBack)
{
    if (system("command -v zbarimg > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    // Levels by ordinal: each release below makes new level objects.
    auto level = [](int ordinal) {
        ZXQRCodeErrorCorrectionLevel* levels[] = {ZXQRCodeErrorCorrectionLevel::L(), ZXQRCodeErrorCorrectionLevel::M(),
                                                  ZXQRCodeErrorCorrectionLevel::Q(), ZXQRCodeErrorCorrectionLevel::H()};
        return levels[ordinal];
    };
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's files.
    fs::path folder = fs::temp_directory_path() / ("zq-qr-" + std::to_string(getpid()));
    fs::create_directories(folder);

    std::vector<std::pair<std::string, int>> texts = {{"12345", 0}, {"HELLO WORLD", 2}, {"hello, world", 1}};
    for (int number = 1; number <= 40; ++number) {
        ZXQRCodeVersion* version = ZXQRCodeVersion::versionForNumber(number);
        // What remains after the correction codewords is the data capacity. For version 1 at
        // ordinal 1, level M, that is 26 - 10 = 16 codewords.
        int capacity = version->totalCodewords() - version->ecBlocksForLevel(*level(number % 4)).totalECCodewords();
        std::string text;
        // The byte mode header takes 12 bits up to version 9 and 20 bits from version 10, so three
        // codewords cover it in both cases. Version 1-M thus gets 13 characters. Stepping by 7
        // through 36 characters visits them all, because 7 and 36 share no factor, and number
        // shifts the start so that the texts differ.
        for (int i = 0; i < capacity - 3; ++i)
            text += "abcdefghijklmnopqrstuvwxyz0123456789"[(i * 7 + number) % 36];
        texts.emplace_back(text, number % 4);
    }
    std::string command = "zbarimg -q --raw";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ZXQRCode* code = ZXQRCodeEncoder::encode(texts[i].first, level(texts[i].second));
        ASSERT_NE(code, nullptr) << i;
        // The first three entries are the mode samples; entry 3 was made for version 1, hence the
        // offset of 2.
        if (i >= 3) {
            ASSERT_EQ(code->version->number(), static_cast<int>(i) - 2);
        }
        std::string path = (folder / (std::to_string(i) + ".pgm")).string();
        writeSymbol(*code->matrix, path);
        command += " " + path;
        // This frees code and its matrix, so the file has to be written before it.
        releaseRegistry();
    }
    std::string decoded = testing::commandOutput(command + " 2>/dev/null");
    fs::remove_all(folder);
    std::vector<std::string> lines;
    // None of the texts contains a newline, so one decoded symbol is one line. A symbol that was
    // not read would shift the later lines, which is why the count is asserted before the
    // comparison.
    for (std::size_t start = 0, end; (end = decoded.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(decoded.substr(start, end - start));
    ASSERT_EQ(lines.size(), texts.size()) << decoded.substr(0, 400);
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(lines[i] == texts[i].first) << "symbol " << i << " reads " << lines[i].substr(0, 80);
}

}  // namespace
}  // namespace engine::qrcode
