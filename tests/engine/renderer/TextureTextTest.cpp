// Text textures: alignment codes, the definition the text renderer receives, synchronous and
// asynchronous uploads, and the refusals.
#include <atomic>
#include <cstring>

#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureReadback.h"
#include "engine/renderer/TextureText.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"

namespace engine {
namespace {

TEST(TextAlignmentCode, VerticalRowsAndHorizontalColumns) {
    struct Case {
        int horizontal, vertical, code;
    };
    // The vertical value picks the high digit (0, 1, 2 give 1, 3, 2) and the horizontal one the
    // low digit. Horizontal 0 gives 1, 1 gives 3, and the other values tried, 2, 7 and -1, give 2.
    // A vertical value outside 0 to 2 makes the whole code -1.
    for (const Case& c : {Case{0, 0, 0x11}, Case{1, 0, 0x13}, Case{2, 0, 0x12}, Case{0, 1, 0x31}, Case{1, 1, 0x33},
                          Case{7, 1, 0x32}, Case{0, 2, 0x21}, Case{1, 2, 0x23}, Case{-1, 2, 0x22}, Case{0, 3, -1},
                          Case{0, -1, -1}}) {
        EXPECT_EQ(textAlignmentCode(c.horizontal, c.vertical), c.code) << c.horizontal << "," << c.vertical;
    }
}

// Four pixels of width per character, two rows, one colour; the last definition it saw kept.
class FakeTextRenderer : public TextBitmapRenderer {
public:
    std::string fontPath(const std::string& name) override { return "/fonts/" + name; }
    bool render(const std::string& text, const FontDefinition& definition, int alignment, TextBitmap& out) override {
        // Counted and recorded before the failure check, so a bitmap that fails still shows as a
        // call.
        ++calls;
        seen = definition;
        seenAlignment = alignment;
        if (fail) return false;
        out.width = static_cast<int>(text.size()) * 4;
        out.height = 2;
        // The buffer has to match the configuration: four bytes per pixel when it supports 32
        // bits, otherwise two. "ab" is 8 by 2 pixels, which is 64 or 32 bytes.
        const bool full = Configuration::getInstance()->supports32bpp();
        const std::size_t pixels = static_cast<std::size_t>(out.width) * out.height;
        out.length = pixels * (full ? 4 : 2);
        out.data.reset(new std::uint8_t[out.length]);
        for (std::size_t i = 0; i < pixels; ++i) {
            if (full) {
                std::memcpy(&out.data[i * 4], "\xF0\x80\x10\xFF", 4);
            } else {
                out.data[i * 2] = 0x1F;
                out.data[i * 2 + 1] = 0xF8;
            }
        }
        return true;
    }
    // Atomic so the count can be read while another thread renders. The recorded definition and
    // alignment have no such protection and are read here only after a synchronous call.
    std::atomic<int> calls{0};
    FontDefinition seen;
    int seenAlignment = 0;
    bool fail = false;
};

class TextureTextTest : public testing::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        // The registered pointers refer to members of this fixture, so TearDown has to clear them
        // before the fixture is destroyed.
        setTextBitmapRenderers(&game, &worker);
    }
    void TearDown() override {
        setTextBitmapRenderers(nullptr, nullptr);
        GLTestFixture::TearDown();
    }
    FakeTextRenderer game, worker;
};

TEST_F(TextureTextTest, TheRendererGetsTheMappedFontAndTheTextureItsPixels) {
    // The name passes through two steps: the map turns "Arial" into "Mapped", then the renderer's
    // fontPath puts "/fonts/" in front of it.
    textureFontNameMap()["Arial"] = "Mapped";
    FontDefinition definition;
    definition.fontName = "Arial";
    definition.fontSize = 12;
    definition.shadowEnabled = true;
    definition.horizontalAlignment = 2;
    definition.verticalAlignment = 0;
    auto* texture = new Texture2D();
    // With false as the last argument the bitmap is rendered within the call, by the game
    // renderer, so its record can be read straight away.
    ASSERT_TRUE(initTextureWithString(*texture, "ab", definition, false));
    EXPECT_EQ(game.seen.fontName, "/fonts/Mapped");
    EXPECT_EQ(game.seen.fontSize, 12);
    // The shadow was asked for above, yet the definition that reaches the renderer has it switched
    // off.
    EXPECT_FALSE(game.seen.shadowEnabled);
    EXPECT_EQ(game.seenAlignment, 0x12);
    EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);
    EXPECT_EQ(texture->getUsageType(), 2);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(texture->getPixelsWide(), 8);
    // The pixels can be read back only after a frame has run.
    runFrameAndWait();
    // The last pixel of the 8 by 2 bitmap. RGBA4444 keeps the upper four bits of each channel, and
    // the readback leaves the lower ones zero, so an alpha of 0xFF comes back as 0xF0.
    EXPECT_EQ(getTexturePixel(*texture, 7, 1), (TexelColor{0xF0, 0x80, 0x10, 0xF0}));
    texture->release();
}

TEST_F(TextureTextTest, EmptyTextBadAlignmentAndFailedBitmapsAnswerFalse) {
    auto* texture = new Texture2D();
    FontDefinition definition;
    EXPECT_FALSE(initTextureWithString(*texture, "", definition, false));
    definition.verticalAlignment = 3;
    EXPECT_FALSE(initTextureWithString(*texture, "x", definition, false));
    // Empty text and an unknown vertical alignment are both turned down before the renderer is
    // asked.
    EXPECT_EQ(game.calls, 0);

    definition.verticalAlignment = 1;
    game.fail = true;
    EXPECT_FALSE(initTextureWithString(*texture, "x", definition, false));
    EXPECT_EQ(texture->getResState(), Texture2D::kResFailed);

    game.fail = false;
    testing::CapturedErrors errors;
    // At four pixels per character this is just wider than the limit: a maximum of 4096 gives 1025
    // characters and 4100 pixels. The renderer itself succeeds, so the refusal comes from the
    // size.
    const std::string wide(Configuration::getInstance()->getMaxTextureSize() / 4 + 1, 'w');
    EXPECT_FALSE(initTextureWithString(*texture, wide, definition, false));
    EXPECT_TRUE(errors.contains("WARNING: Text Image (")) << errors.joined();
    texture->release();
}

TEST_F(TextureTextTest, AsynchronousTextEndsLoadedOrFailedOnTheGameThread) {
    auto* texture = new Texture2D();
    auto* failing = new Texture2D();
    FontDefinition definition;
    // True means only that the work was accepted. Until the result is delivered a second reference
    // keeps the texture alive, and it is gone again once the state is final.
    ASSERT_TRUE(initTextureWithString(*texture, "abc", definition, true));
    EXPECT_EQ(texture->getReferenceCount(), 2);
    testing::stepUntil([&] { runFrame(); }, [&] { return texture->getResState() == Texture2D::kResLoaded; });
    EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);
    EXPECT_EQ(texture->getPixelsWide(), 12);
    EXPECT_EQ(texture->getReferenceCount(), 1);
    EXPECT_EQ(worker.calls, 1);
    EXPECT_EQ(game.calls, 0);

    // The failure comes after the call has already answered true, so it shows only in the
    // texture's state. The extra reference has to be dropped on this path as well.
    worker.fail = true;
    ASSERT_TRUE(initTextureWithString(*failing, "abc", definition, true));
    testing::stepUntil([&] { runFrame(); }, [&] { return failing->getResState() == Texture2D::kResFailed; });
    EXPECT_EQ(failing->getResState(), Texture2D::kResFailed);
    EXPECT_EQ(failing->getReferenceCount(), 1);
    texture->release();
    failing->release();
}

}  // namespace
}  // namespace engine
