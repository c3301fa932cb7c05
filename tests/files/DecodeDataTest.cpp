#include <gtest/gtest.h>

#include <random>

#include "FilesTestSupport.h"
#include "files/codec/Brotli.h"
#include "files/codec/DecodeData.h"

namespace engine {
namespace {

using test::Bytes;

Bytes sampleContent(size_t size) {
    Bytes out(size);
    std::mt19937 rng(7);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>("resource text "[i % 14] + (rng() % 3));
    return out;
}

// Each mode's payload is made by the outside tool or library, then decoded here.
TEST(DecodeData, EveryModeRoundTripsThroughTheRealLibraries) {
    const Bytes plain = sampleContent(50000);
    struct Case {
        const char* label;
        int mode;
        Bytes payload;
    };
    const Case cases[] = {
        {"xor", kDecodeXor, test::xorByOffsetCopy(plain)},
        {"nrv2b", kDecodeNrv2b, test::uclCompress(plain)},
        {"nrv2b mode 8", kDecodeNrv2bAlt, test::uclCompress(plain)},
        {"lzma (xz raw)", kDecodeLzma,
         test::throughTool("xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=16MiB -c", plain)},
        {"xor+brotli", kDecodeXorBrotli, test::xorByOffsetCopy(test::throughTool("brotli -c", plain))},
    };
    for (const Case& c : cases) {
        Bytes out(plain.size());
        size_t count = out.size();
        ASSERT_TRUE(CCf_DecodeData(c.payload.data(), c.payload.size(), out.data(), count, c.mode)) << c.label;
        EXPECT_EQ(count, plain.size()) << c.label;
        EXPECT_EQ(out, plain) << c.label;
    }
}

TEST(DecodeData, BadInputFailsWithoutOverrunningTheOutput) {
    const Bytes plain = sampleContent(4000);
    const Bytes nrv = test::uclCompress(plain);
    const Bytes lzma = test::throughTool("xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=16MiB -c", plain);
    Bytes brotli = test::throughTool("brotli -c", plain);
    Bytes brotliCut(brotli.begin(), brotli.begin() + static_cast<long>(brotli.size() / 2));
    struct Case {
        const char* label;
        int mode;
        Bytes payload;
        size_t capacity;
    };
    const Case cases[] = {
        {"unknown mode", 7, plain, plain.size()},
        {"xor stored larger than original", kDecodeXor, plain, plain.size() - 1},
        {"xor stored smaller than original", kDecodeXor, plain, plain.size() + 1},
        {"nrv2b would overrun", kDecodeNrv2b, nrv, plain.size() - 10},
        {"nrv2b truncated", kDecodeNrv2b, Bytes(nrv.begin(), nrv.begin() + 20), plain.size()},
        {"lzma truncated", kDecodeLzma, Bytes(lzma.begin(), lzma.begin() + 40), plain.size()},
        // The output is full before the stream ends: its first bytes are no good read.
        {"lzma longer than original", kDecodeLzma, lzma, plain.size() - 1},
        {"lzma far longer than original", kDecodeLzma, lzma, 1000},
        {"brotli cut short", kDecodeXorBrotli, test::xorByOffsetCopy(brotliCut), plain.size()},
        {"brotli larger than original", kDecodeXorBrotli, test::xorByOffsetCopy(brotli), plain.size() - 1},
        {"brotli garbage", kDecodeXorBrotli, sampleContent(300), plain.size()},
    };
    for (const Case& c : cases) {
        // A guard zone behind the capacity catches any write past it.
        Bytes out(c.capacity + 64, 0xEE);
        size_t count = c.capacity;
        EXPECT_FALSE(CCf_DecodeData(c.payload.data(), c.payload.size(), out.data(), count, c.mode)) << c.label;
        for (size_t i = c.capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << c.label;
    }
}

// The NRV2B library reads a byte before it checks the input length.
TEST(DecodeData, EmptyNrv2bPayloadsAreRefused) {
    for (const int mode : {kDecodeNrv2b, kDecodeNrv2bAlt})
        for (const size_t capacity : {size_t{0}, size_t{16}}) {
            uint8_t out[16];
            size_t count = capacity;
            EXPECT_FALSE(CCf_DecodeData(nullptr, 0, out, count, mode)) << mode << " " << capacity;
        }
}

TEST(BrotliBuffers, CompressThenDecompress) {
    const Bytes plain = sampleContent(20000);
    Bytes packed(plain.size() + 1024);
    size_t packedSize = 0;
    ASSERT_TRUE(BrotliCompressBuffer(plain.data(), plain.size(), packed.data(), packed.size(), packedSize, 5));
    EXPECT_EQ(packed[packedSize], 0);
    EXPECT_LT(packedSize, plain.size());
    // The command-line tool reads our stream too.
    Bytes viaTool = test::throughTool("brotli -d -c", Bytes(packed.begin(), packed.begin() + static_cast<long>(packedSize)));
    EXPECT_EQ(viaTool, plain);
    Bytes out(plain.size());
    EXPECT_TRUE(BrotliDecompressBuffer(packed.data(), packedSize, out.data(), out.size()));
    EXPECT_EQ(out, plain);
    // Too little output room fails instead of truncating.
    Bytes small(10);
    size_t smallSize = 0;
    EXPECT_FALSE(BrotliCompressBuffer(plain.data(), plain.size(), small.data(), small.size(), smallSize, 5));
}

}  // namespace
}  // namespace engine
