/*
 * Describes the pixel formats in one table and converts uncompressed pixel data between them. A
 * conversion takes its pixel sizes from the table, widens each source pixel to four 8-bit channels
 * and packs these for the target. The result is either a new malloc buffer or the input pointer
 * itself, so callers have to compare pointers before freeing. The returned format tells what the
 * output really holds, which may differ from the one asked for.
 */
#include "engine/image/PixelFormat.h"

#include <cstdlib>
#include <cstring>

#include "engine/image/ImageDevice.h"
#include "engine/image/PixelSwizzle.h"

namespace engine {

namespace {

// Fills the columns of compressed rows that have no value to give.
constexpr uint32_t kUnused = 0xFFFFFFFF;
constexpr uint32_t kBGRA = 0x80E1, kRGBA = 0x1908, kRGB = 0x1907, kAlpha = 0x1906;
constexpr uint32_t kLuminance = 0x1909, kLuminanceAlpha = 0x190A, kDepth = 0x1902;
constexpr uint32_t kUByte = 0x1401, kUShort4444 = 0x8033, kUShort5551 = 0x8034;
constexpr uint32_t kUShort565 = 0x8363, kHalfFloat = 0x140B, kFloat = 0x1406;

// The fourth value of a row is the bits per pixel. Formats that isConvertible accepts need whole
// bytes there, because convertDataToFormat divides it by 8.
PixelFormatInfoMap buildTable() {
    using P = PixelFormat;
    return {
        {P::BGRA8888, {kBGRA, kBGRA, kUByte, 32, false, true}},
        {P::RGBA8888, {kRGBA, kRGBA, kUByte, 32, false, true}},
        {P::RGBA4444, {kRGBA, kRGBA, kUShort4444, 16, false, true}},
        {P::RGB5A1, {kRGBA, kRGBA, kUShort5551, 16, false, true}},
        {P::RGB565, {kRGB, kRGB, kUShort565, 16, false, false}},
        {P::RGB888, {kRGB, kRGB, kUByte, 24, false, false}},
        {P::A8, {kAlpha, kAlpha, kUByte, 8, false, false}},
        {P::I8, {kLuminance, kLuminance, kUByte, 8, false, false}},
        {P::AI88, {kLuminanceAlpha, kLuminanceAlpha, kUByte, 16, false, true}},
        {P::DEPTH, {kDepth, kDepth, kUByte, 32, false, false}},
        {P::RGBA16F, {0x881A, kRGBA, kHalfFloat, 64, false, true}},
        {P::I32F, {kLuminance, kLuminance, kFloat, 32, false, false}},
        {P::ETC, {0x8D64, kUnused, kUnused, 4, true, false}},
        {P::S3TC_DXT1, {0x83F1, kUnused, kUnused, 4, true, false}},
        {P::S3TC_DXT3, {0x83F2, kUnused, kUnused, 8, true, false}},
        {P::S3TC_DXT5, {0x83F3, kUnused, kUnused, 8, true, false}},
        {P::EAC_R11, {0x9270, 0x9270, kUnused, 11, true, false}},
        {P::EAC_R11_SIGNED, {0x9271, 0x9271, kUnused, 11, true, false}},
        {P::EAC_RG11, {0x9272, 0x9272, kUnused, 22, true, false}},
        {P::EAC_RG11_SIGNED, {0x9273, 0x9273, kUnused, 22, true, false}},
        {P::ETC2_RGB, {0x9274, 0x9274, kUnused, 24, true, false}},
        {P::ETC2_SRGB, {0x9275, 0x9275, kUnused, 24, true, false}},
        {P::ETC2_RGBA, {0x9278, 0x9278, kUnused, 32, true, true}},
        {P::ETC2_SRGBA, {0x9279, 0x9279, kUnused, 32, true, true}},
        {P::ETC2_RGB_A1, {0x9276, 0x9276, kUnused, 25, true, true}},
        {P::ETC2_SRGB_A1, {0x9277, 0x9277, kUnused, 25, true, true}},
    };
}

// Source pixel components as intensity/alpha or R, G, B, A.
struct Rgba {
    uint8_t r, g, b, a;
};

// The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and pure red gives
// 76745 / 1000 = 76.
uint8_t luminance(const Rgba& c) {
    return static_cast<uint8_t>((299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000);
}

// Sources without alpha read as opaque. The default branch takes four bytes and serves RGBA8888,
// the one other source isConvertible lets through.
Rgba readPixel(const uint8_t* p, PixelFormat source) {
    switch (source) {
        case PixelFormat::I8: return {p[0], p[0], p[0], 255};
        case PixelFormat::AI88: return {p[0], p[0], p[0], p[1]};
        case PixelFormat::RGB888: return {p[0], p[1], p[2], 255};
        default: return {p[0], p[1], p[2], p[3]};
    }
}

// Writes the low byte first on any machine: 0xFC00 is stored as 00 FC.
void store16(uint8_t* out, unsigned v) {
    out[0] = static_cast<uint8_t>(v & 0xFF);
    out[1] = static_cast<uint8_t>(v >> 8);
}

void writePixel(uint8_t* out, const Rgba& c, PixelFormat source, PixelFormat target) {
    // Grey sources keep their intensity as is; colour sources weigh it, only for grey targets.
    const auto intensity = [&] {
        // For grey sources readPixel has put the intensity in r, g and b alike, so r is enough.
        return source == PixelFormat::I8 || source == PixelFormat::AI88 ? c.r : luminance(c);
    };
    switch (target) {
        case PixelFormat::RGBA8888:
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
            break;
        case PixelFormat::RGB888:
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            break;
        // Keeps alpha alone and drops the colour or grey value.
        case PixelFormat::A8: out[0] = c.a; break;
        case PixelFormat::I8: out[0] = intensity(); break;
        case PixelFormat::AI88:
            out[0] = intensity();
            out[1] = c.a;
            break;
        // Low bits are cut off, not rounded: 255, 128, 0 becomes 31, 32, 0 and packs to 0xFC00.
        case PixelFormat::RGB565: store16(out, (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)); break;
        case PixelFormat::RGBA4444:
            store16(out, (c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | (c.a >> 4));
            break;
        case PixelFormat::RGB5A1:
            // Alpha shrinks to its top bit, so 127 turns fully transparent and 128 fully opaque.
            store16(out, (c.r >> 3) << 11 | (c.g >> 3) << 6 | (c.b >> 3) << 1 | (c.a >> 7));
            break;
        default: break;
    }
}

// Guards the two pixel functions. A source added here needs a case in readPixel unless it is laid
// out as R, G, B, A, and a target needs one in writePixel, whose default writes nothing and would
// leave the new buffer uninitialised. Sources without alpha are not offered A8.
bool isConvertible(PixelFormat source, PixelFormat target) {
    using P = PixelFormat;
    switch (source) {
        case P::I8:
            return target == P::RGBA8888 || target == P::RGB888 || target == P::RGB565 || target == P::AI88 ||
                   target == P::RGBA4444 || target == P::RGB5A1;
        case P::AI88:
            return target == P::RGBA8888 || target == P::RGB888 || target == P::RGB565 || target == P::A8 ||
                   target == P::I8 || target == P::RGBA4444 || target == P::RGB5A1;
        case P::RGB888:
            return target == P::RGBA8888 || target == P::RGB565 || target == P::I8 || target == P::AI88 ||
                   target == P::RGBA4444 || target == P::RGB5A1;
        case P::RGBA8888:
            return target == P::RGB888 || target == P::RGB565 || target == P::A8 || target == P::I8 ||
                   target == P::AI88 || target == P::RGBA4444 || target == P::RGB5A1;
        default: return false;
    }
}

// The output aliases the caller's input with const cast away: it is not a new allocation, and
// writing through it changes the source data.
PixelFormat noConversion(const uint8_t* data, size_t dataLen, PixelFormat source, uint8_t** outData,
                         size_t* outDataLen) {
    *outData = const_cast<uint8_t*>(data);
    *outDataLen = dataLen;
    return source;
}

}  // namespace

// Built on the first call and shared from then on. C++ makes this initialisation happen once even
// when threads race to it.
const PixelFormatInfoMap& getPixelFormatInfoMap() {
    static const PixelFormatInfoMap table = buildTable();
    return table;
}

// Gives null for a format without a row. Other pointers stay valid for the rest of the program, as
// the table is never changed.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format) {
    const auto& table = getPixelFormatInfoMap();
    auto it = table.find(format);
    return it == table.end() ? nullptr : &it->second;
}

// Falls back to the input data and the source format when the pair is unsupported or memory runs
// out, so the return value must be checked against the target. AUTO asks for no conversion.
PixelFormat convertDataToFormat(const uint8_t* data, size_t dataLen, PixelFormat source, PixelFormat target,
                                uint8_t** outData, size_t* outDataLen) {
    if (target != source && target != PixelFormat::AUTO) {
        if (!isConvertible(source, target)) return noConversion(data, dataLen, source, outData, outDataLen);
        // No null test is needed here, since each format isConvertible accepts has a row in the
        // table.
        const size_t inBpp = findPixelFormatInfo(source)->bpp / 8;
        const size_t outBpp = findPixelFormatInfo(target)->bpp / 8;
        // Trailing bytes that do not fill a pixel are dropped: 10 bytes of RGB888 make 3 pixels.
        const size_t pixels = dataLen / inBpp;
        // The extra byte keeps the request above zero for empty input, so a null result can only
        // mean that memory ran out.
        auto* out = static_cast<uint8_t*>(std::malloc(pixels * outBpp + 1));
        if (!out) return noConversion(data, dataLen, source, outData, outDataLen);
        for (size_t i = 0; i < pixels; ++i)
            writePixel(out + i * outBpp, readPixel(data + i * inBpp, source), source, target);
        *outData = out;
        *outDataLen = pixels * outBpp;
        return target;
    }
    // Reached when source and target agree or the target is AUTO. Only an explicit BGRA8888
    // request is swapped for a device without that format; with AUTO the bytes pass through as
    // they are.
    if (source == PixelFormat::BGRA8888 && target == PixelFormat::BGRA8888 &&
        !imageDeviceCaps().supportsBGRA8888) {
        auto* out = static_cast<uint8_t*>(std::malloc(dataLen ? dataLen : 1));
        if (!out) return noConversion(data, dataLen, source, outData, outDataLen);
        copySwappingRedBlue(out, data, dataLen);
        *outData = out;
        *outDataLen = dataLen;
        // The bytes are now in R, G, B, A order, so the caller is told a format other than the one
        // it asked for.
        return PixelFormat::RGBA8888;
    }
    return noConversion(data, dataLen, source, outData, outDataLen);
}

}  // namespace engine
