/*
 * Supplies the parts of the buddy atlas template that don't depend on its record type: size and
 * level arithmetic, error reports, and the texture's creation, release and upload. An allocation
 * rounds its padded side up to a power of two and turns that into a tree level. A later update
 * sends the bitmap here, and the result decides whether the template sets texture coordinates.
 */
#include "text/BuddyTextureAtlas.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"

namespace engine::buddy {

namespace {
constexpr const char* kSource = "engine/renderer/ZQBuddyTextureAtlas";
constexpr int kUsageFreeTypeLabel = 12;

void report(const char* function, const char* resource, const char* message, int a = 0, int b = 0) {
    logResError(kSource, function, "ERROR_BUDDY", resource, kResCreating, message, a, b);
}
}  // namespace

// The decrement keeps an exact power unchanged; the shifts then fill the bits below the highest
// set one. For 20, 19 is 10011, smeared to 11111 (31), and adding one gives 32.
std::uint32_t nextPowerOfTwo(std::uint32_t v) {
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

int levelForSide(std::uint32_t side, int minimumBlock, int maximumLevel) {
    const float ratio = static_cast<float>(side) / static_cast<float>(minimumBlock);
    // The factor is 1 / ln 2, so t counts the doublings above the smallest block. A side of 8 with
    // a minimum of 16 gives -1, clamped to 0: the deepest level.
    float t = std::log(ratio) * 1.4426950408889634f;
    t = std::clamp(t, 0.0f, static_cast<float>(maximumLevel));
    return maximumLevel - static_cast<int>(t);
}

void reportAllocTooLarge(std::uint32_t side, int atlasSize) {
    report("engine::BuddyTextureAtlas::allocBuddyFrame", "allocBuddyFrame", "alloc error! length:%d > %d",
           static_cast<int>(side), atlasSize);
}

Texture2D* createAtlasTexture(int atlasSize, PixelFormat format) {
    auto* texture = new Texture2D();
    texture->setResState(0);
    if (!texture->initWithData(nullptr, 0, format, atlasSize, atlasSize,
                               {static_cast<float>(atlasSize), static_cast<float>(atlasSize)})) {
        texture->release();
        return nullptr;
    }
    texture->setAntiAliasTexParameters();
    texture->setUsageType(kUsageFreeTypeLabel, true);
    return texture;
}

void releaseTexture(Texture2D* texture) {
    if (texture) texture->release();
}

bool uploadPaddedBitmap(Texture2D* texture, const std::uint8_t* bitmap, int width, int height, int x, int y,
                        int padding) {
    constexpr const char* kFunction = "engine::BuddyTextureAtlas::updateBuddyFrame";
    if (width <= 0 || height <= 0) {
        report(kFunction, "updateBuddyFrame", "w:%d,h:%d error!", width, height);
        return false;
    }
    if (!bitmap) {
        report(kFunction, "updateBuddyFrame", "has no bitmap!");
        return false;
    }
    if (!texture) return true;
    const int stride = width + 2 * padding, rows = height + 2 * padding;
    // One byte per pixel, zeroed for the border. A 10 by 6 bitmap with padding 2 needs 14 by 10 =
    // 140 bytes, its first byte landing at 2 * 14 + 2 = 30.
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(stride) * rows, 0);
    for (int row = 0; row < height; ++row)
        std::copy(bitmap + static_cast<std::size_t>(row) * width, bitmap + static_cast<std::size_t>(row + 1) * width,
                  padded.begin() + static_cast<std::size_t>(row + padding) * stride + padding);
    // The bytes travel with the frame and the upload runs on the render thread; a frame
    // without room for them reports its own failure.
    texture->updateWithData(padded.data(), padded.size(), x, y, stride, rows);
    return true;
}

}  // namespace engine::buddy
