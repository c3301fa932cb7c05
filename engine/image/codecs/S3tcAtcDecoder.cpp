/*
 * Turns 4 x 4 blocks holding two 16-bit end colours and 2-bit indices into RGBA pixels. s3tcDecode
 * and atcDecode differ in the lambda they pass to decodeAll, which checks pointers and length once
 * and then walks the blocks. In the 16-byte kinds the alpha half comes first and the colour half
 * starts at byte 8. The colour decoders write all four channels of a pixel and the alpha decoders
 * only a, so colour has to run before alpha.
 */
#include "engine/image/codecs/S3tcAtcDecoder.h"

#include <algorithm>

#include "engine/image/codecs/Blocks4x4.h"

namespace engine {

namespace {

using blocks::Block;
using blocks::Rgba;

unsigned u16le(const uint8_t* p) { return p[0] | p[1] << 8; }
// The top byte is cast before the shift, since a value of 128 or more shifted by 24 does not fit
// in a signed int.
uint32_t u32le(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
// The high bits are repeated in the low ones so that the full range is reached: 31 gives 248 | 7 =
// 255, 16 gives 128 | 4 = 132, and 0 stays 0.
uint8_t expand5(unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t expand6(unsigned v) { return static_cast<uint8_t>(v << 2 | v >> 4); }
Rgba from565(unsigned v) { return {expand5(v >> 11 & 31), expand6(v >> 5 & 63), expand5(v & 31), 255}; }
Rgba from555(unsigned v) { return {expand5(v >> 10 & 31), expand5(v >> 5 & 31), expand5(v & 31), 255}; }
// Weighted average of each channel, rounded down, with alpha always 255. Weights 2 and 1 on 255
// and 0 give 510 / 3 = 170.
Rgba mix(const Rgba& a, int wa, const Rgba& b, int wb) {
    const int total = wa + wb;
    return {static_cast<uint8_t>((a.r * wa + b.r * wb) / total),
            static_cast<uint8_t>((a.g * wa + b.g * wb) / total),
            static_cast<uint8_t>((a.b * wa + b.b * wb) / total), 255};
}

// Four colours and 2-bit indices, pixel i = y * 4 + x at bits 2i.
void paintColours(const uint8_t* p, const Rgba colours[4], Block out) {
    // Pixel 5 (x = 1, y = 1) takes bits 10 and 11. Masking with 3 keeps the index inside the four
    // colours.
    const uint32_t indices = u32le(p + 4);
    for (int i = 0; i < 16; ++i) out[i] = colours[indices >> (2 * i) & 3];
}

void decodeDxtColour(const uint8_t* p, bool allowTransparent, Block out) {
    const unsigned v0 = u16le(p), v1 = u16le(p + 2);
    const Rgba c0 = from565(v0), c1 = from565(v1);
    Rgba colours[4] = {c0, c1, mix(c0, 2, c1, 1), mix(c0, 1, c1, 2)};
    // The order of the raw 16-bit end colours selects the mode, so the packed values are compared,
    // not the expanded ones. With v0 <= v1 there is one midpoint, and index 3 becomes fully
    // transparent black. Callers that read alpha from a separate half pass false and get four
    // opaque colours in either order.
    if (allowTransparent && v0 <= v1) {
        colours[2] = mix(c0, 1, c1, 1);
        colours[3] = {0, 0, 0, 0};
    }
    paintColours(p, colours, out);
}

void decodeAtcColour(const uint8_t* p, Block out) {
    const unsigned v0 = u16le(p), v1 = u16le(p + 2);
    // The two end points have different layouts: the first is 5-5-5 with its top bit used as the
    // mode flag, the second is 5-6-5.
    const Rgba c0 = from555(v0 & 0x7FFF), c1 = from565(v1);
    Rgba colours[4];
    if (v0 & 0x8000) {
        // Subtracts a quarter of b and stops at 0: 100 and 200 give 50, while 20 and 200 give 0
        // instead of wrapping round in the byte.
        const auto less = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::max(0, a - b / 4)); };
        colours[0] = {0, 0, 0, 255};
        colours[1] = {less(c0.r, c1.r), less(c0.g, c1.g), less(c0.b, c1.b), 255};
        colours[2] = c0;
        colours[3] = c1;
    } else {
        colours[0] = c0;
        // The inner colours lie at 3/8 and 5/8 of the way, not at thirds: from 0 to 255 they are
        // 95 and 159.
        colours[1] = mix(c0, 5, c1, 3);
        colours[2] = mix(c0, 3, c1, 5);
        colours[3] = c1;
    }
    paintColours(p, colours, out);
}

// 4-bit alphas, pixel i in nibble i.
void decodeExplicitAlpha(const uint8_t* p, Block out) {
    for (int i = 0; i < 16; ++i) {
        // Even pixels use the low nibble of their byte and odd pixels the high one. Multiplying by
        // 17 maps 0..15 evenly onto 0..255, so 8 gives 136 and 15 gives 255.
        const unsigned nibble = p[i / 2] >> (4 * (i & 1)) & 15;
        out[i].a = static_cast<uint8_t>(nibble * 17);
    }
}

// Two end points and 3-bit indices over 48 bits.
void decodeInterpolatedAlpha(const uint8_t* p, Block out) {
    const int a0 = p[0], a1 = p[1];
    int alphas[8] = {a0, a1};
    // The order of the end points selects the table. With a0 > a1 six steps lie between them: 210
    // and 0 give 180, 150, 120, 90, 60 and 30. Otherwise there are four steps, and entries 6 and 7
    // are fixed at 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // The six index bytes are little-endian, so they are gathered from p[7] down to p[2]. Pixel 0
    // then sits in the lowest three bits and pixel 15 in bits 45 to 47.
    uint64_t indices = 0;
    for (int i = 7; i >= 2; --i) indices = indices << 8 | p[i];
    for (int i = 0; i < 16; ++i) out[i].a = static_cast<uint8_t>(alphas[indices >> (3 * i) & 7]);
}

// A false result comes before any block is decoded, so the output is then untouched. Data longer
// than the blocks need is accepted.
template <typename DecodeBlock>
bool decodeAll(const uint8_t* data, size_t dataLen, unsigned bytesPerBlock, uint32_t width, uint32_t height,
               uint8_t* out, DecodeBlock decode) {
    if (!data || !out || blocks::blocksSize(width, height, bytesPerBlock) > dataLen) return false;
    blocks::forEachBlock(data, bytesPerBlock, width, height, decode, blocks::rgbaWriter(out, width));
    return true;
}

}  // namespace

unsigned s3tcBlockBytes(S3tcKind kind) { return kind == S3tcKind::DXT1 ? 8 : 16; }
unsigned atcBlockBytes(AtcKind kind) { return kind == AtcKind::RGB ? 8 : 16; }

bool s3tcDecode(const uint8_t* data, size_t dataLen, S3tcKind kind, uint32_t width, uint32_t height,
                uint8_t* out) {
    return decodeAll(data, dataLen, s3tcBlockBytes(kind), width, height, out,
                     [kind](const uint8_t* p, Block b) {
                         switch (kind) {
                             case S3tcKind::DXT1: decodeDxtColour(p, true, b); break;
                             case S3tcKind::DXT3:
                                 decodeDxtColour(p + 8, false, b);
                                 decodeExplicitAlpha(p, b);
                                 break;
                             case S3tcKind::DXT5:
                                 decodeDxtColour(p + 8, false, b);
                                 decodeInterpolatedAlpha(p, b);
                                 break;
                         }
                     });
}

bool atcDecode(const uint8_t* data, size_t dataLen, AtcKind kind, uint32_t width, uint32_t height,
               uint8_t* out) {
    return decodeAll(data, dataLen, atcBlockBytes(kind), width, height, out,
                     [kind](const uint8_t* p, Block b) {
                         switch (kind) {
                             case AtcKind::RGB: decodeAtcColour(p, b); break;
                             case AtcKind::ExplicitAlpha:
                                 decodeAtcColour(p + 8, b);
                                 decodeExplicitAlpha(p, b);
                                 break;
                             case AtcKind::InterpolatedAlpha:
                                 decodeAtcColour(p + 8, b);
                                 decodeInterpolatedAlpha(p, b);
                                 break;
                         }
                     });
}

}  // namespace engine
