/*
 * Moves pixels both ways between the game thread and a texture's GL twin. Reading posts a GL task
 * to the render thread, waits for it and keeps the bytes in a map by texture id, so that a run of
 * single-pixel lookups costs one read-back. Writing does not wait: the bytes go into the frame's
 * command buffer, and a posted task finds them there through a ticket. The map has no lock, so its
 * users belong on one thread.
 */
#include "engine/renderer/TextureReadback.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/DataBlockPayload.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/image/LoadRecord.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureSubImage.h"

namespace engine {

namespace {

struct PixelDump {
    int x, y, width, height;
    std::vector<std::uint8_t> pixels;
};

// Dumps by texture id: ids are never reused, so a dead texture's entry can only go stale.
std::unordered_map<int, PixelDump>& dumps() {
    static std::unordered_map<int, PixelDump> all;
    return all;
}

bool inside(int x, int y, int width, int height, int limitWidth, int limitHeight) {
    // The sums are taken in 64 bits, since x = 2147483647 with width 1 would overflow an int and
    // could pass the test.
    return x >= 0 && y >= 0 && width > 0 && height > 0 && static_cast<long long>(x) + width <= limitWidth &&
           static_cast<long long>(y) + height <= limitHeight;
}

TexelColor failedPixel() {
    logError("ERROR:getPixel failed!");
    return {0, 0, 0, 255};
}

}  // namespace

void clearTextureDump(const Texture2D& texture) { dumps().erase(texture.getID()); }

// The returned pointer points into the map entry. It stays valid until that entry is erased by a
// refresh, a request for another rectangle or clearTextureDump; dumps of other textures do not
// move it.
const std::uint8_t* dumpTexturePixels(Texture2D& texture, bool refresh, int* bytesPerPixel, int x, int y, int width,
                                      int height) {
    const PixelFormatInfo* info = findPixelFormatInfo(texture.getPixelFormat());
    if (!info) {
        logError("Engine: WARNING: unsupported pixelFormat: %x", static_cast<int>(texture.getPixelFormat()));
        return nullptr;
    }
    if (bytesPerPixel) *bytesPerPixel = info->bpp / 8;
    // Negative sizes are resolved before the lookup, so a request for the whole texture matches an
    // earlier one that gave the full size in numbers.
    if (width < 0) width = texture.getPixelsWide();
    if (height < 0) height = texture.getPixelsHigh();
    auto& all = dumps();
    if (refresh) all.erase(texture.getID());
    if (const auto it = all.find(texture.getID()); it != all.end()) {
        const PixelDump& dump = it->second;
        if (dump.x == x && dump.y == y && dump.width == width && dump.height == height) return dump.pixels.data();
        all.erase(it);
    }
    Texture2DProxy* twin = texture.getProxy();
    if (!twin || !inside(x, y, width, height, texture.getPixelsWide(), texture.getPixelsHigh())) {
        logError("ERROR:dumpPixelData failed!");
        return nullptr;
    }
    LoadRecord record(std::string("Tex2D::dumpPixelDataInternal:") + "should not use it!" + "\n");
    // GL counts rows from the bottom: 20 rows starting 10 from the top of a texture 100 high begin
    // at GL row 100 - 20 - 10 = 70.
    const int glY = texture.getPixelsHigh() - height - y;
    auto result = std::make_shared<std::vector<std::uint8_t>>();
    ThreadTaskManager* tasks = ThreadTaskManager::getInstance();
    tasks->postRenderFlushTask([twin, result, x, glY, width, height, format = *info] {
        *result = readTexturePixels(*twin, x, glY, width, height, format);
    });
    tasks->flushRenderThread();
    if (result->empty()) return nullptr;
    PixelDump& dump = all[texture.getID()] = PixelDump{x, y, width, height, std::move(*result)};
    return dump.pixels.data();
}

TexelColor getTexturePixel(Texture2D& texture, int x, int y) {
    const TextureSize content = texture.getContentSizeInPixels();
    if (x < 0 || y < 0 || x >= content.width || y >= content.height) return failedPixel();
    int bytesPerPixel = 0;
    const std::uint8_t* pixels = dumpTexturePixels(texture, false, &bytesPerPixel);
    if (!pixels) return failedPixel();
    // Rows were uploaded from the image's first row up, so GL row y is the image's row y.
    const std::size_t offset =
        (static_cast<std::size_t>(y) * texture.getPixelsWide() + static_cast<std::size_t>(x)) * bytesPerPixel;
    const std::uint8_t* p = pixels + offset;
    // The first two bytes are joined as a little-endian 16-bit texel, which the packed formats
    // below split.
    const unsigned w = p[0] | (bytesPerPixel > 1 ? p[1] << 8 : 0);
    switch (texture.getPixelFormat()) {
        case PixelFormat::BGRA8888: return {p[2], p[1], p[0], 255};
        case PixelFormat::RGB888: return {p[0], p[1], p[2], 255};
        // Each channel is shifted to the top of its byte and its low bits stay 0, so white 0xFFFF
        // gives 248, 252, 248.
        case PixelFormat::RGB565:
            return {static_cast<std::uint8_t>((w >> 8) & 0xF8), static_cast<std::uint8_t>((w >> 3) & 0xFC),
                    static_cast<std::uint8_t>((p[0] << 3) & 0xFF), 255};
        // The texel 0x1234 gives r 0x10, g 0x20, b 0x30 and a 0x40.
        case PixelFormat::RGBA4444:
            return {static_cast<std::uint8_t>((w >> 8) & 0xF0), static_cast<std::uint8_t>((w >> 4) & 0xF0),
                    static_cast<std::uint8_t>(p[0] & 0xF0), static_cast<std::uint8_t>((p[0] << 4) & 0xFF)};
        default:
            // Other four-byte formats are returned as stored. The rest give transparent black,
            // which differs from the opaque black of a failed dump.
            if (bytesPerPixel == 4) return {p[0], p[1], p[2], p[3]};
            logError("Texture2D::getPixel not support format:%d, whose bytesPerPixel is:%d!",
                     static_cast<int>(texture.getPixelFormat()), bytesPerPixel);
            return {0, 0, 0, 0};
    }
}

bool updateTextureWithData(Texture2D& texture, const void* data, std::size_t length, int x, int y, int width,
                           int height) {
    const PixelFormatInfo* info = findPixelFormatInfo(texture.getPixelFormat());
    Texture2DProxy* twin = texture.getProxy();
    if (!info || !twin || !data || width <= 0 || height <= 0) return false;
    // Multiplied in 64 bits before the division, so formats under 8 bits per pixel count
    // correctly: 10 x 10 at 4 bits is 50 bytes.
    const std::uint64_t needed = static_cast<std::uint64_t>(width) * info->bpp * height / 8;
    if (needed == 0 || needed > UINT32_MAX || length < needed) {
        logError("ERROR: Texture2D:updateWithData: %zu bytes given for %d x %d pixels", length, width, height);
        return false;
    }
    ZQCommandBuffer* buffer = Director::getInstance()->getCommandBuffer();
    if (!buffer) return false;
    const auto ticket = shipDataBlock(*buffer, data, static_cast<std::uint32_t>(needed));
    if (!ticket) return false;
    ThreadTaskManager::getInstance()->postRenderTask([twin, ticket = *ticket, x, y, width, height] {
        ZQCommandBuffer* rendered = Renderer::getInstance()->getCommandBuffer();
        const std::uint8_t* payload = rendered ? ticket.find(*rendered) : nullptr;
        if (!payload) {
            logError("ERROR: Texture2D:updateWithData: value verified failed!");
            return;
        }
        uploadTextureSubImage(*twin, payload, x, y, width, height);
    });
    // The upload is only posted at this point; if its block is not found later, the task logs that
    // and the texture keeps its old pixels.
    return true;
}

}  // namespace engine
