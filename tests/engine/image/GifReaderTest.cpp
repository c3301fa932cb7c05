/*
 * Builds small GIF files byte by byte and checks how the reader opens them, composes their frames
 * and gives up on broken ones. A FrameRecipe describes one frame, buildGif turns a list of them
 * into a file, and decode runs the reader over it and keeps the status codes, frames and pixels.
 * The reader has to be loaded, then opened, and only then asked for sizes and frames. The writer
 * uses plain LZW codes without compression, which keeps expected pixels equal to the listed
 * indices. One test reads a file from ImageMagick instead, and the last checks the block helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageTestSupport.h"
#include "engine/image/gif/GifBlocks.h"
#include "engine/image/gif/GifReader.h"

using karvo_gif::CGifReader;
using karvo_gif::GifFrame;
using Bytes = std::vector<uint8_t>;

namespace {

// By default a frame has no transparent index (-1) and no table of its own, in which case the
// global table applies. The delay is in hundredths of a second, as stored in the file.
struct FrameRecipe {
    int left = 0, top = 0, width = 0, height = 0;
    Bytes indices;
    int delay = 0, disposal = 0, transparent = -1;
    Bytes localTable;  // RGB triples, a power of two of them
    bool interlaced = false;
};

void put16(Bytes& out, int v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Gives the smallest number of bits, at least 1, whose table holds the given bytes. For 12 bytes,
// four colours, 3 << 1 is 6 and too small while 3 << 2 is 12, so the result is 2. The file stores
// this number minus one.
int tableBits(size_t bytes) {
    int bits = 1;
    while ((3u << bits) < bytes) ++bits;
    return bits;
}

// LZW codes that never grow the code size: a clear code before the table
// would need a wider code.
Bytes lzwWithoutCompression(const std::vector<int>& codes, int minCodeSize) {
    Bytes out;
    uint32_t buffer = 0;
    int bits = 0;
    // Packs codes from the lowest bit up and emits each byte as soon as it is full, so a code may
    // span two bytes.
    auto write = [&](int code) {
        buffer |= static_cast<uint32_t>(code) << bits;
        bits += minCodeSize + 1;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    };
    const int clear = 1 << minCodeSize;
    write(clear);
    int sinceClear = 0;
    for (int code : codes) {
        // For a minimum code size of 2 the codes have 3 bits, 4 is the clear code, 5 the end code
        // and 6 the first free entry. The first code after a clear adds no entry and the second
        // adds entry 6; a third would add 7, fill the 3-bit range and make the reader switch to 4
        // bits. Clearing after two codes avoids that.
        if (sinceClear == clear - 2) {
            write(clear);
            sinceClear = 0;
        }
        write(code);
        ++sinceClear;
    }
    write(clear + 1);
    // The last code rarely ends on a byte boundary; the remaining bits go out padded with zeros.
    if (bits > 0) out.push_back(static_cast<uint8_t>(buffer));
    return out;
}

// Splits the data into chunks of at most 255 bytes, the most a length byte can state. The closing
// zero is written even for empty data, since it is what ends the chain.
void putSubBlocks(Bytes& out, const Bytes& data) {
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.push_back(0);
}

// Writes a graphic control block, the image descriptor, an optional local table and the pixel
// codes. When rawCodes is given it replaces the indices, which lets a test write a stream that no
// valid picture would produce.
void putFrame(Bytes& gif, const FrameRecipe& f, int minCodeSize, const std::vector<int>* rawCodes = nullptr) {
    gif.insert(gif.end(), {0x21, 0xF9, 0x04});
    // The disposal mode sits above two lower bits, the lowest of which says whether the
    // transparent index counts. Without it the index byte is written as 0 and ignored.
    gif.push_back(static_cast<uint8_t>(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)));
    put16(gif, f.delay);
    gif.push_back(static_cast<uint8_t>(f.transparent >= 0 ? f.transparent : 0));
    gif.push_back(0);
    gif.push_back(0x2C);
    for (int v : {f.left, f.top, f.width, f.height}) put16(gif, v);
    uint8_t packed = f.interlaced ? 0x40 : 0;
    // The top bit announces a local table and the low three bits give its size, so two colours
    // yield 0x80 and four yield 0x81.
    if (!f.localTable.empty()) packed |= 0x80 | (tableBits(f.localTable.size()) - 1);
    gif.push_back(packed);
    gif.insert(gif.end(), f.localTable.begin(), f.localTable.end());
    gif.push_back(static_cast<uint8_t>(minCodeSize));
    std::vector<int> codes(f.indices.begin(), f.indices.end());
    putSubBlocks(gif, lzwWithoutCompression(rawCodes ? *rawCodes : codes, minCodeSize));
}

Bytes buildGif(int width, int height, const Bytes& globalTable, const std::vector<FrameRecipe>& frames,
               const char* version = "GIF89a", int background = 0) {
    Bytes gif(version, version + 6);
    put16(gif, width);
    put16(gif, height);
    gif.push_back(static_cast<uint8_t>(0x80 | (tableBits(globalTable.size()) - 1)));
    gif.push_back(static_cast<uint8_t>(background));
    gif.push_back(0);
    gif.insert(gif.end(), globalTable.begin(), globalTable.end());
    // The fixed code size of 2 limits these files to indices 0 to 3. A frame with more colours has
    // to call putFrame itself, as the interlace test does.
    for (const FrameRecipe& f : frames) putFrame(gif, f, 2);
    gif.push_back(0x3B);
    return gif;
}

// Four colours: black, (10, 20, 30), red, green.
const Bytes kPalette = {0, 0, 0, 10, 20, 30, 255, 0, 0, 0, 255, 0};

// Keeps the pixel buffer next to the frames because the frames hold pointers to their pixels and
// are read after the reader is gone. Copying the struct would leave those pointers aimed at the
// first copy's buffer.
struct Decoded {
    int open = 0, decode = 0;
    std::vector<GifFrame> frames;
    std::vector<uint32_t> buffer;
    int width = 0;
    // The four bytes of pixel (x, y) of frame k.
    Bytes pixel(size_t k, int x, int y) const {
        // Looks at the pixel as bytes in memory order, so the R, G, B, A comparison does not
        // depend on how the machine orders a 32-bit value.
        const auto* p = reinterpret_cast<const uint8_t*>(frames.at(k).pixels + y * width + x);
        return Bytes(p, p + 4);
    }
};

Decoded decode(const Bytes& gif, size_t bufferFrames = 0) {
    Decoded result;
    CGifReader reader;
    EXPECT_EQ(reader.LoadData(gif.data(), gif.size()), 0);
    result.open = reader.Open();
    // After a failed open, decode stays 0 and frames stays empty, so a test has to look at open
    // before it reads anything into decode.
    if (result.open != 0) return result;
    result.width = reader.GetWidth();
    const size_t pixels = static_cast<size_t>(reader.GetWidth()) * reader.GetHeight();
    // Zero frames means room for as many as the reader counted; another number lets a test hand
    // over a smaller buffer.
    const size_t count = bufferFrames ? bufferFrames : reader.GetImageCount();
    // The fill is neither zero nor a colour used here, so a pixel the reader never wrote cannot
    // pass for a transparent one.
    result.buffer.assign(count * pixels, 0xDEADBEEF);
    result.decode = reader.DecodeFrames(result.frames, pixels, result.buffer.data(), result.buffer.size());
    return result;
}

// Places the frame at the top left corner. The number of indices is not checked against w * h,
// which the test for surplus indices relies on.
FrameRecipe fullFrame(int w, int h, Bytes indices) {
    FrameRecipe f;
    f.width = w;
    f.height = h;
    f.indices = std::move(indices);
    return f;
}

const Bytes kTransparent = {0, 0, 0, 0};
const Bytes kColour = {10, 20, 30, 255};
const Bytes kRed = {255, 0, 0, 255};
const Bytes kGreen = {0, 255, 0, 255};
const Bytes kBlack = {0, 0, 0, 255};

}  // namespace

TEST(GifReader, OpensBothVersionsAndRefusesOtherHeaders) {
    const FrameRecipe one = fullFrame(1, 1, {1});
    EXPECT_EQ(decode(buildGif(1, 1, kPalette, {one}, "GIF89a")).open, 0);
    EXPECT_EQ(decode(buildGif(1, 1, kPalette, {one}, "GIF87a")).open, 0);
    EXPECT_EQ(decode(buildGif(1, 1, kPalette, {one}, "GIF88a")).open, CGifReader::NOT_GIF);
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    EXPECT_EQ(decode(png).open, CGifReader::NOT_GIF);
    // The table has four colours, so 4 is the first background index without an entry.
    EXPECT_EQ(decode(buildGif(1, 1, kPalette, {one}, "GIF89a", 4)).open, CGifReader::BAD_SCREEN);
    Bytes noTable = buildGif(1, 1, kPalette, {one});
    // Keeps the signature, the 7 byte screen description and 5 of the 12 table bytes.
    noTable.resize(6 + 7 + 5);
    EXPECT_EQ(decode(noTable).open, CGifReader::BAD_SCREEN);
    EXPECT_EQ(decode(buildGif(1, 1, kPalette, {})).open, CGifReader::NO_IMAGE);
    CGifReader reader;
    EXPECT_EQ(reader.LoadFile("nonexistent/none.gif"), CGifReader::NO_DATA);
}

TEST(GifReader, DisplayTimesAreTenTimesTheDelayAndAtLeast50Ms) {
    std::vector<FrameRecipe> frames;
    for (int delay : {0, 3, 5, 10, 25}) {
        frames.push_back(fullFrame(1, 1, {1}));
        frames.back().delay = delay;
    }
    const Decoded gif = decode(buildGif(1, 1, kPalette, frames));
    ASSERT_EQ(gif.decode, 0);
    ASSERT_EQ(gif.frames.size(), 5u);
    // The delays 0, 3 and 5 give 0, 30 and 50 ms and all end at the minimum of 50; 10 and 25 are
    // above it and become 100 and 250.
    const int expected[] = {50, 50, 50, 100, 250};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(gif.frames[k].displayTime, expected[k]) << k;
}

TEST(GifReader, TransparentPixelsAreZeroAndOpaqueOnesTakeThePalette) {
    FrameRecipe frame = fullFrame(2, 1, {2, 1});
    frame.transparent = 2;
    const Decoded gif = decode(buildGif(2, 1, kPalette, {frame}));
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.pixel(0, 0, 0), kTransparent);
    EXPECT_EQ(gif.pixel(0, 1, 0), kColour);
    EXPECT_TRUE(gif.frames[0].hasTransparentPixels);
    // The same indices without a transparent one: index 2 is then plain red, and the flag must not
    // be set.
    const Decoded opaque = decode(buildGif(2, 1, kPalette, {fullFrame(2, 1, {2, 1})}));
    EXPECT_FALSE(opaque.frames[0].hasTransparentPixels);
}

TEST(GifReader, DisposalModesComposeTheCanvas) {
    // Frame 0 paints the 2 x 2 screen red; frame 1 is transparent but for its
    // top-left pixel (green); frame 2 is fully transparent.
    auto frames = [](int firstDisposal, int secondDisposal) {
        // A disposal mode acts after its own frame has been shown, so its effect is seen in the
        // next one. The first mode is therefore judged on frame 1 and the second on frame 2.
        FrameRecipe first = fullFrame(2, 2, {2, 2, 2, 2});
        first.disposal = firstDisposal;
        FrameRecipe second = fullFrame(2, 2, {3, 0, 0, 0});
        second.transparent = 0;
        second.disposal = secondDisposal;
        FrameRecipe third = fullFrame(2, 2, {0, 0, 0, 0});
        third.transparent = 0;
        return std::vector<FrameRecipe>{first, second, third};
    };
    const Decoded keep = decode(buildGif(2, 2, kPalette, frames(1, 1)));
    ASSERT_EQ(keep.frames.size(), 3u);
    EXPECT_EQ(keep.pixel(1, 0, 0), kGreen);
    EXPECT_EQ(keep.pixel(1, 1, 1), kRed);
    EXPECT_EQ(keep.pixel(2, 0, 0), kGreen);

    const Decoded background = decode(buildGif(2, 2, kPalette, frames(2, 1)));
    EXPECT_EQ(background.pixel(1, 0, 0), kGreen);
    // The first frame's red is cleared before frame 1 is drawn, and frame 1 leaves this pixel
    // untouched, so nothing is left to show through.
    EXPECT_EQ(background.pixel(1, 1, 1), kTransparent);
    EXPECT_TRUE(background.frames[1].hasTransparentPixels);

    // Restore to previous: frame 2 shows the canvas from before frame 1.
    const Decoded previous = decode(buildGif(2, 2, kPalette, frames(1, 3)));
    EXPECT_EQ(previous.pixel(1, 0, 0), kGreen);
    EXPECT_EQ(previous.pixel(2, 0, 0), kRed);
}

TEST(GifReader, LocalColourTablesSurviveLaterFrames) {
    // Index 1 means (200, 150, 100) in the local table but (10, 20, 30) in the global one. The
    // second frame uses the global table and covers only the right pixel, so the left one must
    // keep the colour it was drawn with and not be looked up again.
    FrameRecipe local = fullFrame(2, 1, {1, 1});
    local.localTable = {1, 2, 3, 200, 150, 100};
    FrameRecipe overlay = fullFrame(1, 1, {2});
    overlay.left = 1;
    const Decoded gif = decode(buildGif(2, 1, kPalette, {local, overlay}));
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.pixel(0, 0, 0), (Bytes{200, 150, 100, 255}));
    EXPECT_EQ(gif.pixel(1, 0, 0), (Bytes{200, 150, 100, 255}));
    EXPECT_EQ(gif.pixel(1, 1, 0), kRed);
}

TEST(GifReader, InterlacedRowsArriveInFourPasses) {
    FrameRecipe frame = fullFrame(1, 8, {0, 1, 2, 3, 0, 1, 2, 3});
    frame.interlaced = true;
    const Bytes table = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7};
    Bytes gif(reinterpret_cast<const uint8_t*>("GIF89a"), reinterpret_cast<const uint8_t*>("GIF89a") + 6);
    put16(gif, 1);
    put16(gif, 8);
    // 0xF2 announces a global table whose low bits, 2, stand for 2^3 = 8 colours. Entry i is the
    // grey (i, i, i), so the first byte of a pixel tells which index was drawn there.
    gif.insert(gif.end(), {0xF2, 0, 0});
    gif.insert(gif.end(), table.begin(), table.end());
    // Replaces the indices given above, so that each of the eight rows has its own value. These
    // need a code size of 3.
    frame.indices = {0, 1, 2, 3, 4, 5, 6, 7};
    putFrame(gif, frame, 3);
    gif.push_back(0x3B);
    const Decoded decoded = decode(gif);
    ASSERT_EQ(decoded.frames.size(), 1u);
    // The passes take row 0 of each eight, then row 4, then rows 2 and 6, then the odd rows. The
    // list gives the target row of each index in file order.
    const int rows[] = {0, 4, 2, 6, 1, 3, 5, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(decoded.pixel(0, 0, rows[i])[0], i) << "index " << i;
}

TEST(GifReader, FramesThatCannotBeDecodedEndTheFile) {
    // More indices than pixels.
    EXPECT_EQ(decode(buildGif(1, 1, kPalette, {fullFrame(1, 1, {1, 1})})).decode, CGifReader::NO_IMAGE);
    // A code above the next free table entry fails its frame; earlier frames stay.
    Bytes gif = buildGif(1, 1, kPalette, {fullFrame(1, 1, {1})});
    // Removes the end marker so that another frame can be appended, and it is put back afterwards.
    gif.pop_back();
    // After code 0 the next free entry is 6, and a valid stream could use at most that one, so 7
    // refers to nothing.
    const std::vector<int> codes = {0, 7};
    putFrame(gif, fullFrame(1, 1, {}), 2, &codes);
    gif.push_back(0x3B);
    const Decoded decoded = decode(gif);
    EXPECT_EQ(decoded.decode, 0);
    EXPECT_EQ(decoded.frames.size(), 1u);
}

TEST(GifReader, ClipsFrameRectanglesAndTreatsUnknownIndicesAsTransparent) {
    // On the 2 x 2 screen only the top left pixel of this 3 x 3 frame is visible, at (1, 1). All
    // nine indices must still be consumed, and the rest of the screen shows the background.
    FrameRecipe wide = fullFrame(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    wide.left = 1;
    wide.top = 1;
    wide.disposal = 2;
    FrameRecipe after = fullFrame(1, 1, {3});
    after.transparent = 0;
    // Two colours only: index 3 has no entry.
    const Bytes twoColours = {0, 0, 0, 10, 20, 30};
    const Decoded gif = decode(buildGif(2, 2, twoColours, {wide, after}));
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.pixel(0, 1, 1), kColour);
    EXPECT_EQ(gif.pixel(0, 0, 0), kBlack);
    EXPECT_EQ(gif.pixel(1, 0, 0), kTransparent);
    EXPECT_TRUE(gif.frames[1].hasTransparentPixels);
    EXPECT_EQ(gif.pixel(1, 1, 1), kTransparent);  // disposed to the transparent index
}

TEST(GifReader, StopsWhenTheBufferHoldsNoMoreFrames) {
    // The file has two frames and the buffer room for one. Running out of room is no error: the
    // frame that fits is returned with status 0.
    const Decoded gif = decode(buildGif(1, 1, kPalette, {fullFrame(1, 1, {1}), fullFrame(1, 1, {2})}), 1);
    EXPECT_EQ(gif.decode, 0);
    EXPECT_EQ(gif.frames.size(), 1u);
}

TEST(GifReader, TruncatedFilesNeverReadOutsideTheData) {
    std::vector<FrameRecipe> frames = {fullFrame(2, 2, {1, 2, 3, 0}), fullFrame(2, 2, {3, 3, 3, 3})};
    frames[1].disposal = 2;
    const Bytes gif = buildGif(2, 2, kPalette, frames);
    // Covers cuts inside the header, the table, the control blocks and the pixel codes. A prefix
    // may fail or yield fewer frames, but never more than the file has.
    for (size_t length = 1; length < gif.size(); ++length) {
        const Bytes prefix(gif.begin(), gif.begin() + length);
        const Decoded decoded = decode(prefix);
        if (decoded.open == 0) { EXPECT_LE(decoded.frames.size(), 2u); }
    }
}

TEST(GifReader, ReadsAnimationsWrittenByImageMagick) {
    imagetest::TempDir dir;
    imagetest::convert("-delay 20 -size 4x3 xc:red xc:blue -loop 0 " + dir.path("anim.gif"));
    CGifReader reader;
    ASSERT_EQ(reader.LoadFile(dir.path("anim.gif")), 0);
    ASSERT_EQ(reader.Open(), 0);
    EXPECT_EQ(reader.GetWidth(), 4);
    EXPECT_EQ(reader.GetHeight(), 3);
    ASSERT_EQ(reader.GetImageCount(), 2);
    // Two frames of 4 * 3 = 12 pixels. The delay of 20 hundredths becomes 200 ms, and the pixel at
    // offset 11 is the last one, so a frame that was only partly decoded would show.
    std::vector<uint32_t> buffer(2 * 12);
    std::vector<GifFrame> frames;
    ASSERT_EQ(reader.DecodeFrames(frames, 12, buffer.data(), buffer.size()), 0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].displayTime, 200);
    const auto* first = reinterpret_cast<const uint8_t*>(frames[0].pixels + 11);
    const auto* second = reinterpret_cast<const uint8_t*>(frames[1].pixels + 11);
    EXPECT_EQ(Bytes(first, first + 4), kRed);
    EXPECT_EQ(Bytes(second, second + 4), (Bytes{0, 0, 255, 255}));
}

TEST(GifBlocks, SizeBlocksAndRefuseChainsPastTheEnd) {
    const Bytes comment = {0x21, 0xFE, 3, 'a', 'b', 'c', 0};
    EXPECT_EQ(karvo_gif::GifBlockType(comment.data(), comment.data() + comment.size()),
              karvo_gif::GIF_BLOCK_COMMENT);
    // Two introducer bytes, a length byte, three characters and the closing zero make 7. With the
    // end set one byte earlier the zero is out of reach, and the size is 0, the answer for a block
    // that does not fit.
    EXPECT_EQ(karvo_gif::GifBlockSize(comment.data(), comment.data() + comment.size()), 7);
    EXPECT_EQ(karvo_gif::GifBlockSize(comment.data(), comment.data() + 6), 0);
    const Bytes lone = {0x21};
    // An introducer with no label behind it cannot be classified, and the label must not be read
    // past the end.
    EXPECT_EQ(karvo_gif::GifBlockType(lone.data(), lone.data() + 1), karvo_gif::GIF_BLOCK_INVALID);
    const Bytes control = {0x21, 0xF9, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(karvo_gif::GifBlockSize(control.data(), control.data() + 8), 8);
    EXPECT_EQ(karvo_gif::GifBlockSize(control.data(), control.data() + 7), 0);
}
