/*
 * Checks PKM headers and reads their numbers. Each validity check first has isPkmVersion confirm
 * the length, magic and version. Only then does it call readPkmHeader, which cannot know the real
 * data length and relies on that order.
 */
#include "engine/image/codecs/EtcHeaders.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/image/ByteView.h"

namespace engine {

namespace {

bool isPkmVersion(const uint8_t* data, size_t dataLen, const char* version) {
    return data && dataLen >= kPkmHeaderSize && std::memcmp(data, "PKM ", 4) == 0 &&
           std::memcmp(data + 4, version, 2) == 0;
}

}  // namespace

PkmHeader readPkmHeader(const uint8_t* data) {
    const ByteView view(data, kPkmHeaderSize);
    // Bytes 6 to 15 hold five 2-byte numbers, listed here in the order PkmHeader declares its
    // fields.
    return {view.u16be(6), view.u16be(8), view.u16be(10), view.u16be(12), view.u16be(14)};
}

bool etc1PkmIsValid(const uint8_t* data, size_t dataLen) {
    if (!isPkmVersion(data, dataLen, "10")) return false;
    const PkmHeader h = readPkmHeader(data);
    // The encoded size may exceed the picture by at most 3 pixels: 61 stored as 64 passes, 60
    // stored as 64 does not.
    return h.format == 0 && h.encodedWidth >= h.width && h.encodedWidth - h.width < 4 &&
           h.encodedHeight >= h.height && h.encodedHeight - h.height < 4;
}

bool etc2PkmIsValid(const uint8_t* data, size_t dataLen) {
    if (!isPkmVersion(data, dataLen, "20")) return false;
    const PkmHeader h = readPkmHeader(data);
    switch (h.format) {
        case 1:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8: break;
        // Formats 0 and 2 end here, as does anything above 8.
        default:
            logError("Engine Error:ETC2 header failed when format check,format: %u", h.format);
            return false;
    }
    if (h.encodedWidth < h.width || h.encodedWidth - h.width > 4) {
        logError("Engine Error:ETC2 header failed when width check. encodedWidth: %u,widht:%u",
                 h.encodedWidth, h.width);
        return false;
    }
    if (h.encodedHeight < h.height || h.encodedHeight - h.height > 4) {
        logError("Engine Error:ETC2 header failed when height check. encodedHeight:%u,height:%u ",
                 h.encodedHeight, h.height);
        return false;
    }
    return true;
}

}  // namespace engine
