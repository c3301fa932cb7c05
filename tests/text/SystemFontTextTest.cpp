// The system-font rasteriser: white images with the definition's alpha, one "&", wrapping,
// alignments with integer halving, RGBA4444 with even sides, missing fonts, the face rules
// of the Chinese switch, and the game-thread and worker instances rendering at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/base/Configuration.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"
#include "text/SystemFontText.h"
#include "text/TextUnicode.h"

namespace engine {
namespace {

// Renders and measures text without a window, under a configuration probed with fixed answers.
// SetUp gives each test 32-bit colour, and the 16-bit test probes again for itself. The images
// come from Device or directly from a renderer, and measure() supplies the text sizes that the
// layout checks are built on. The Chinese switch is set through a static call and would carry over
// into later tests, so TearDown turns it off.
class SystemFontText : public ::testing::Test {
protected:
    void SetUp() override { probe(32); }
    void TearDown() override { Device::setChineseUseFontSTXIHEI(false); }
    // Only the colour depth varies. The maximum texture size of 4096 is what the test of oversized
    // dimensions relies on.
    static void probe(int colourDepth) {
        testing::ProbeAnswers answers;
        answers.version = "4.5";
        answers.maxTextureSize = 4096;
        answers.desktopColorDepth = colourDepth;
        testing::probeConfigurationWith(answers);
    }
    static FontDefinition definition(int size, float width = 0, float height = 0) {
        FontDefinition d;
        d.fontName = "Helvetica";
        d.fontSize = size;
        d.dimensionWidth = width;
        d.dimensionHeight = height;
        return d;
    }
    static Size measure(const std::string& text, int limit = 0) {
        BitmapDC& dc = sharedBitmapDC();
        // The bitmap DC is shared and holds the selected font, so the lock must span both setFont
        // and measureText; otherwise another user could change the font in between.
        std::lock_guard lock(dc.mutex());
        dc.setFont("Helvetica", 20, 0);
        return dc.measureText(utf8ToUtf32(text), text_format::kWordBreak, limit, 0);
    }
    // The first and last column holding coverage in an RGBA8888 image.
    static std::pair<int, int> inkColumns(const TextBitmap& image) {
        // A blank image returns {width, -1}, so last - first is negative and fails a check for a
        // minimum spread. Alpha is the fourth byte of a pixel: in an image 10 wide, pixel (2, 1)
        // has it at (10 + 2) * 4 + 3 = 51.
        int first = image.width, last = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.data[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3]) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
};

TEST_F(SystemFontText, WhiteImagesWithTheDefinitionsAlpha) {
    ASSERT_TRUE(Configuration::getInstance()->supports32bpp());
    FontDefinition d = definition(24);
    d.fillAlpha = 128;
    TextBitmap image;
    ASSERT_TRUE(Device::getTextureDataForText("Hi", d, 0x33, image));
    ASSERT_GT(image.width, 10);
    ASSERT_GT(image.height, 20);
    ASSERT_EQ(image.length, static_cast<std::size_t>(image.width) * image.height * 4);
    int maxAlpha = 0;
    for (std::size_t i = 0; i < image.length; i += 4) {
        // The colour is white even where nothing is drawn; coverage shows in the alpha alone,
        // which is why the image is not premultiplied.
        ASSERT_EQ(image.data[i], 255);
        ASSERT_EQ(image.data[i + 1], 255);
        ASSERT_EQ(image.data[i + 2], 255);
        maxAlpha = std::max<int>(maxAlpha, image.data[i + 3]);
    }
    EXPECT_EQ(maxAlpha, 128);  // full coverage times 128/255, truncated
    EXPECT_FALSE(image.premultiplied);

    // Nothing to draw: no image. Dimensions past the maximum texture size: no image either.
    EXPECT_FALSE(Device::getTextureDataForText("", d, 0x33, image));
    // The width of 5000 exceeds the probed 4096; the height of 10 would fit.
    EXPECT_FALSE(Device::getTextureDataForText("Hi", definition(24, 5000, 10), 0x33, image));
}

TEST_F(SystemFontText, AmpersandsWrappingAndAlignment) {
    // One "&" shows as one: the width is the sum of the three characters.
    EXPECT_EQ(measure("a&b").width, measure("a").width + measure("&").width + measure("b").width);
    // A doubled "&" takes more room than a single one, so the pair is not folded into one
    // character.
    EXPECT_LT(measure("a&b").width, measure("a&&b").width);

    const Size line = measure("aaa");
    const int widest = static_cast<int>(std::max(line.width, measure("bbb").width));
    // Either word fits this limit but both together do not, so the line breaks at the space. With
    // words 30 and 33 wide the limit is 35, while the pair needs more than 63.
    EXPECT_EQ(measure("aaa bbb", widest + 2).height, 2 * line.height);
    EXPECT_EQ(measure("aaa bbb").height, line.height);
    EXPECT_EQ(measure("aaa\nbbb").height, 2 * line.height);
    // A word longer than the limit breaks by characters.
    const Size broken = measure("aaaaaaaaaaaa", static_cast<int>(line.width));
    // The limit is the width of "aaa", so the twelve letters fall into four lines of three.
    EXPECT_EQ(broken.height, 4 * line.height);
    EXPECT_LE(broken.width, line.width);

    // Wider dimensions: left at 0, right at the end, centre by integer halving.
    const int width = static_cast<int>(measure("ab").width);
    // The spare 41 is odd so that the halving shows: the centred text moves by 41 / 2 = 20
    // columns, the right-aligned one by all 41.
    const int box = width + 41;
    TextBitmap left, centre, right;
    // The low hex digit of the alignment picks the horizontal side: 1 left, 2 right, 3 centre.
    ASSERT_TRUE(Device::getTextureDataForText("ab", definition(20, box, 40), 0x31, left));
    ASSERT_TRUE(Device::getTextureDataForText("ab", definition(20, box, 40), 0x33, centre));
    ASSERT_TRUE(Device::getTextureDataForText("ab", definition(20, box, 40), 0x32, right));
    EXPECT_EQ(left.width, box);
    EXPECT_EQ(centre.height, 40);
    // Comparing ink columns between two images of the same text cancels the blank margin before
    // its first letter.
    EXPECT_EQ(inkColumns(centre).first - inkColumns(left).first, (box - width) / 2);
    EXPECT_EQ(inkColumns(right).first - inkColumns(left).first, box - width);
    EXPECT_LT(inkColumns(left).first, 4);
}

// A text far longer than its box shows what its first part shows: the same pixels, the
// underline as long, whatever the alignment or face (the CJK face draws the Chinese letter).
TEST_F(SystemFontText, ALongTextShowsWhatItsVisiblePartShows) {
    auto repeated = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    struct Case {
        const char* name;
        std::string piece;
        int visibleRepeats;  // enough to overflow the box
        bool wrap, underline;
        float width, height;
        int alignment;
    } cases[] = {
        {"one line", "x", 40, false, false, 50, 30, 0x11},
        {"one line, underlined", "Wx\u4e2d ", 20, false, true, 50, 30, 0x33},
        {"one line, right", "gj", 30, false, true, 50, 30, 0x22},
        {"wrapped", "ab ", 300, true, false, 100, 60, 0x11},
        {"wrapped, centred, underlined", "Wj\u4e2d ", 300, true, true, 100, 60, 0x33},
        {"a word broken by characters", "y", 600, true, true, 80, 50, 0x31},
    };
    for (const Case& c : cases) {
        FontDefinition d = definition(20, c.width, c.height);
        d.textFlag1 = c.wrap;
        d.textFlag2 = c.underline;
        TextBitmap shown, longText;
        ASSERT_TRUE(Device::getTextureDataForText(repeated(c.piece, c.visibleRepeats), d, c.alignment, shown)) << c.name;
        // size() counts UTF-8 bytes, so the long text stays within 65536 bytes whatever the piece.
        // "ab " is 3 bytes and repeats 21845 times; a piece of two Latin letters, one Chinese
        // letter and a space is 6 bytes and repeats 10922 times.
        ASSERT_TRUE(Device::getTextureDataForText(repeated(c.piece, 65536 / static_cast<int>(c.piece.size())), d,
                                                  c.alignment, longText))
            << c.name;
        ASSERT_EQ(longText.width, static_cast<int>(c.width)) << c.name;
        ASSERT_EQ(longText.height, static_cast<int>(c.height)) << c.name;
        // Equal lengths must be certain before the memcmp below, which reads shown.length bytes
        // from both images.
        ASSERT_EQ(longText.length, shown.length) << c.name;
        const auto [first, last] = inkColumns(longText);
        EXPECT_GT(last - first, c.width / 2) << c.name;  // not a blank image
        EXPECT_EQ(std::memcmp(longText.data.get(), shown.data.get(), shown.length), 0) << c.name;
    }
}

TEST_F(SystemFontText, SixteenBitImagesHaveEvenSides) {
    // Replaces the 32-bit answer from SetUp, which moves the images to two bytes per pixel.
    probe(16);
    ASSERT_FALSE(Configuration::getInstance()->supports32bpp());
    TextBitmap image;
    ASSERT_TRUE(Device::getTextureDataForText("i", definition(21, 15, 9), 0x33, image));
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 10);
    // The sides 15 x 9 are rounded up to 16 x 10, and 16 * 10 * 2 = 320 bytes.
    EXPECT_EQ(image.length, 320u);
    bool inked = false;
    for (std::size_t i = 0; i < image.length; i += 2) {
        std::uint16_t value;
        std::memcpy(&value, image.data.get() + i, 2);
        // The upper twelve bits are the white colour and the low four the alpha, so ink is looked
        // for in the low digit only.
        ASSERT_EQ(value & 0xFFF0, 0xFFF0);
        inked = inked || (value & 0xF) != 0;
    }
    EXPECT_TRUE(inked);
}

TEST_F(SystemFontText, MissingFontsAndFaceRules) {
    // Must exist before the call whose error it is to capture.
    testing::CapturedErrors errors;
    const Size none = Device::getSizeWithText("abc", "fonts/none.ttf", 20);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_TRUE(errors.contains("ERROR: getSizeWithText: font not found:fonts/none.ttf")) << errors.joined();
    EXPECT_GT(Device::getSizeWithText("abc", "Tahoma", 20).width, 0);

    // With the switch off a name is kept as given, and the flags tell the font files from the
    // plain name. With it on, a font file asked to show Chinese text gives way to the CJK face,
    // and an empty name or one starting with a digit becomes Tahoma; these rows all return 0.
    struct Case {
        bool chinese;
        const char* name;
        const char* text;
        const char* face;
        int flags;
    } cases[] = {
        {false, "Arial", "abc", "Arial", 0},
        {false, "f/NotoSansHans-Regular.otf", "abc", "f/NotoSansHans-Regular.otf", 3},
        {false, "f/a.ttf", "abc", "f/a.ttf", 1},
        {true, "黑体", "中文", "黑体", 0},
        {true, "f/a.ttf", "中文", "华文细黑", 0},
        {true, "1font", "abc", "Tahoma", 0},
        {true, "", "abc", "Tahoma", 0},
        {true, "Arial", "abc", "Arial", 0},
    };
    for (const Case& c : cases) {
        // Set for each row, since the rows need different settings.
        Device::setChineseUseFontSTXIHEI(c.chinese);
        std::string face;
        EXPECT_EQ(BitmapDC::resolveFontName(face, c.name, c.text), c.flags) << c.name;
        EXPECT_EQ(face, c.face) << c.name;
    }

    // The CJK face draws Chinese text; a Latin face falls back to it for the characters it lacks.
    Device::setChineseUseFontSTXIHEI(true);
    TextBitmap chinese;
    ASSERT_TRUE(Device::getTextureDataForText("中文", definition(24), 0x33, chinese));
    // One character at size 24 is about 24 columns wide, so a spread above 30 needs both.
    EXPECT_GT(inkColumns(chinese).second - inkColumns(chinese).first, 30);
    Device::setChineseUseFontSTXIHEI(false);
    TextBitmap fallback;
    ASSERT_TRUE(Device::getTextureDataForText("中文", definition(24), 0x33, fallback));
    EXPECT_EQ(fallback.width, chinese.width);
}

TEST_F(SystemFontText, GameThreadAndWorkerRenderTogether) {
    // Each thread gets its own renderer and its own counter. The size runs from 12 to 16 and
    // starts over, so the font keeps changing while the other thread draws.
    auto renderMany = [](TextBitmapRenderer& renderer, const char* text, int* ok) {
        for (int i = 0; i < 40; ++i) {
            TextBitmap image;
            *ok += renderer.render(text, definition(12 + i % 5), 0x33, image) ? 1 : 0;
        }
    };
    int game = 0, worker = 0;
    std::thread job([&] { renderMany(workerTextRenderer(), "worker text", &worker); });
    renderMany(gameThreadTextRenderer(), "game text", &game);
    // The worker's count may be read only after the join; before it, the thread could still be
    // writing.
    job.join();
    EXPECT_EQ(game, 40);
    EXPECT_EQ(worker, 40);
}

}  // namespace
}  // namespace engine
