/*
 * Validates KTX 1 headers and finds where each mip level's image lies, without copying pixel data.
 * ktxHeaderIsValid comes first, because readKtxHeader assumes 64 readable bytes; the header it
 * returns then drives readKtxLevels. Both readers work out the byte order again from the word at
 * offset 12.
 */
#include "engine/image/codecs/KtxContainer.h"

#include <cstring>

#include "engine/image/ByteView.h"

namespace engine {

namespace {

constexpr uint8_t kIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
// Values of the order word when read little-endian. A big-endian file stores 04 03 02 01, which
// reads as 0x01020304 and makes field take the other numbers as big-endian.
constexpr uint32_t kNativeOrder = 0x04030201, kSwappedOrder = 0x01020304;
constexpr uint32_t kAtcRgb = 0x8C92, kAtcExplicit = 0x8C93, kAtcInterpolated = 0x87EE;

bool swapped(const ByteView& view) { return view.u32le(12) == kSwappedOrder; }

uint32_t field(const ByteView& view, size_t offset, bool swap) {
    return swap ? view.u32be(offset) : view.u32le(offset);
}

}  // namespace

KtxHeader readKtxHeader(const uint8_t* data) {
    const ByteView view(data, kKtxHeaderSize);
    const bool swap = swapped(view);
    auto at = [&](size_t offset) { return field(view, offset, swap); };
    // Offset 32, the base internal format, is skipped.
    return {at(16), at(20), at(24), at(28), at(36), at(40), at(44), at(48), at(52), at(56), at(60)};
}

bool ktxHeaderIsValid(const uint8_t* data, size_t dataLen) {
    if (!data || dataLen < kKtxHeaderSize || std::memcmp(data, kIdentifier, 12) != 0) return false;
    const ByteView view(data, dataLen);
    const uint32_t order = view.u32le(12);
    if (order != kNativeOrder && order != kSwappedOrder) return false;
    const KtxHeader h = readKtxHeader(data);
    if (h.glTypeSize != 1 && h.glTypeSize != 2 && h.glTypeSize != 4) return false;
    // Compressed pictures have both at zero and uncompressed ones neither, so a mix is refused.
    if ((h.glType == 0) != (h.glFormat == 0)) return false;
    if (h.width == 0 || (h.depth > 0 && h.height == 0)) return false;
    return h.faces == 1 || h.faces == 6;
}

bool ktxHeaderIsAtitc(const uint8_t* data, size_t dataLen) {
    if (!ktxHeaderIsValid(data, dataLen)) return false;
    const uint32_t format = readKtxHeader(data).glInternalFormat;
    return format == kAtcRgb || format == kAtcExplicit || format == kAtcInterpolated;
}

bool readKtxLevels(const uint8_t* data, size_t dataLen, const KtxHeader& header, size_t maxLevels,
                   std::vector<KtxLevel>& levels, std::string& error) {
    const ByteView view(data, dataLen);
    const bool swap = swapped(view);
    const uint32_t count = header.levels == 0 ? 1 : header.levels;
    if (count > maxLevels) {
        error = "KTX level count " + std::to_string(count) + " exceeds " + std::to_string(maxLevels);
        return false;
    }
    // Kept in 64 bits so that large sizes from the file do not wrap the sum.
    uint64_t offset = kKtxHeaderSize + static_cast<uint64_t>(header.keyValueBytes);
    levels.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (!view.has(offset, 4)) {
            error = "KTX level " + std::to_string(i) + " size lies outside the data";
            return false;
        }
        const uint32_t size = field(view, offset, swap);
        offset += 4;
        // On failure, levels keeps the entries found so far.
        if (size == 0 || !view.has(offset, size)) {
            error = "KTX level " + std::to_string(i) + " of " + std::to_string(size) +
                    " bytes lies outside the data";
            return false;
        }
        levels.push_back({static_cast<size_t>(offset), size});
        // The stored size excludes padding: with no key/value data and a 10-byte image, the size
        // is at 64, the image at 68 and the next size at 80.
        offset += (static_cast<uint64_t>(size) + 3) / 4 * 4;
    }
    return true;
}

}  // namespace engine
