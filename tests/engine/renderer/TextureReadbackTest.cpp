// Pixel read-back and sub-rectangle updates on the real render thread.
#include <cstring>
#include <vector>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureReadback.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

using testing::CapturedErrors;
using testing::GLTestFixture;

class TextureReadbackTest : public GLTestFixture {
protected:
    // A texture of raw pixels; the bytes stay alive with the fixture until the upload ran.
    Texture2D* makeTexture(PixelFormat format, int width, int height, std::vector<std::uint8_t> bytes) {
        // The bytes move into the fixture before their address is taken. If keep_ grows later, the
        // inner vectors are moved and their buffers stay where they are, so earlier pointers hold.
        keep_.push_back(std::move(bytes));
        auto* texture = new Texture2D();
        const auto& data = keep_.back();
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void. The caller owns the returned texture and releases it.
        EXPECT_TRUE(texture->initWithData(data.data(), data.size(), format, width, height,
                                          {static_cast<float>(width), static_cast<float>(height)}));
        runFrameAndWait();
        return texture;
    }

private:
    std::vector<std::vector<std::uint8_t>> keep_;
};

// Each pixel encodes its own position: red is x * 10 and green is y * 10, so (2, 1) gives {20, 10,
// 7, 255}. Coordinates above 25 would no longer fit in a byte.
std::vector<std::uint8_t> rgbaPixels(int width, int height) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), 7, 255});
    return bytes;
}

TEST_F(TextureReadbackTest, EachFormatGivesThePixelAtItsImagePosition) {
    struct Case {
        PixelFormat format;
        std::vector<std::uint8_t> bytes;  // 2 x 2, the image's first row first
        TexelColor topLeft, bottomRight;
    };
    // The 16-bit texels are stored low byte first: 0x00, 0xF8 is 0xF800, whose red is 31. It reads
    // as 31 * 8 = 248, not 255, since the low bits are left zero; in the same way 4-bit 0x1 reads
    // as 0x10. Formats without alpha give 255.
    const Case cases[] = {
        {PixelFormat::RGB565, {0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0x00}, {248, 0, 0, 255}, {0, 0, 248, 255}},
        {PixelFormat::RGBA4444, {0x34, 0x12, 0, 0, 0, 0, 0xCD, 0xAB}, {0x10, 0x20, 0x30, 0x40},
         {0xA0, 0xB0, 0xC0, 0xD0}},
        {PixelFormat::RGBA8888, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}},
        {PixelFormat::RGB888, {1, 2, 3, 0, 0, 0, 0, 0, 0, 9, 8, 7}, {1, 2, 3, 255}, {9, 8, 7, 255}},
    };
    for (const Case& c : cases) {
        Texture2D* texture = makeTexture(c.format, 2, 2, c.bytes);
        // The two corners are the first and last texels of the data and the other two are zero, so
        // a flipped or shifted read would not match.
        EXPECT_EQ(getTexturePixel(*texture, 0, 0), c.topLeft) << static_cast<int>(c.format);
        EXPECT_EQ(getTexturePixel(*texture, 1, 1), c.bottomRight) << static_cast<int>(c.format);
        texture->release();
    }
}

TEST_F(TextureReadbackTest, PaddedTexturesAreReadInsideTheirContentOnly) {
    Image image;
    const std::vector<std::uint8_t> pixels = rgbaPixels(3, 2);
    ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 3, 2, 32));
    auto* texture = new Texture2D();
    // Has to precede initWithImage, which then pads the width from 3 to 4; the height of 2 is
    // already a power of two.
    texture->setPowerOfTwo(true);
    ASSERT_TRUE(texture->initWithImage(&image, PixelFormat::RGBA8888, false));
    runFrameAndWait();
    ASSERT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(getTexturePixel(*texture, 2, 1), (TexelColor{20, 10, 7, 255}));
    // The second row starts at texel 4, after the padding column. Stepping by the content width of
    // 3 would land on the padding at (3, 0) instead.
    EXPECT_EQ(getTexturePixel(*texture, 0, 1), (TexelColor{0, 10, 7, 255}));

    CapturedErrors errors;
    const TexelColor black{0, 0, 0, 255};
    // (3, 0) exists in the 4-wide texture but lies in the padding, so it is refused like (0, 2)
    // and the negative positions. Each gives opaque black and one error line, four in all.
    for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) EXPECT_EQ(getTexturePixel(*texture, x, y), black);
    EXPECT_EQ(errors.count("ERROR:getPixel failed!"), 4);
    texture->release();
}

TEST_F(TextureReadbackTest, DumpsAreCachedUntilRefreshedAndUpdatesShowInTheNextRead) {
    Texture2D* texture = makeTexture(PixelFormat::RGBA8888, 32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 0));
    int bytesPerPixel = 0;
    const std::uint8_t* first = dumpTexturePixels(*texture, false, &bytesPerPixel);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bytesPerPixel, 4);
    // The same pointer comes back, so the second call returned the stored dump instead of reading
    // again.
    EXPECT_EQ(dumpTexturePixels(*texture, false, &bytesPerPixel), first);

    std::vector<std::uint8_t> patch(16 * 16 * 4);
    for (std::size_t i = 0; i < patch.size(); i += 4) std::memcpy(&patch[i], "\x11\x22\x33\x44", 4);
    ZQCommandBuffer* buffer = director()->getCommandBuffer();
    const std::uint32_t before = buffer->getUsedSize();
    ASSERT_TRUE(updateTextureWithData(*texture, patch.data(), patch.size(), 8, 4, 16, 16));
    // The command buffer grows by the 16 * 16 * 4 = 1024 pixel bytes plus 8 more. It is measured
    // before the frame runs, and a change to the size of this command must be matched here.
    EXPECT_EQ(buffer->getUsedSize() - before, 8u + 1024u);
    runFrameAndWait();

    // Without this the stored dump of zeros from before the update would still answer the reads
    // below.
    clearTextureDump(*texture);
    // The patch covers x from 8 to 8 + 16 - 1 = 23 and y from 4 to 4 + 16 - 1 = 19. Its two
    // opposite corners must carry the new colour, while x = 7 and x = 24 just outside stay zero.
    EXPECT_EQ(getTexturePixel(*texture, 8, 4), (TexelColor{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(getTexturePixel(*texture, 23, 19), (TexelColor{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(getTexturePixel(*texture, 7, 4), (TexelColor{0, 0, 0, 0}));
    EXPECT_EQ(getTexturePixel(*texture, 24, 19), (TexelColor{0, 0, 0, 0}));

    CapturedErrors errors;
    // The data must cover the whole rectangle: 1023 bytes for 1024 is refused, and so is a
    // rectangle of zero width even with plenty of data.
    EXPECT_FALSE(updateTextureWithData(*texture, patch.data(), patch.size() - 1, 8, 4, 16, 16));
    EXPECT_FALSE(updateTextureWithData(*texture, patch.data(), patch.size(), 0, 0, 0, 16));
    EXPECT_TRUE(errors.contains("updateWithData"));
    // A rectangle outside the texture reads nothing.
    EXPECT_EQ(dumpTexturePixels(*texture, true, &bytesPerPixel, 30, 30, 4, 4), nullptr);
    texture->release();
}

}  // namespace
}  // namespace engine
