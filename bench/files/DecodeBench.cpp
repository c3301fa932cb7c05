// Each decode mode of the payload decoder against calling its library directly.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <ucl/ucl.h>

extern "C" {
#include <LzmaDec.h>
}

#include <cstdlib>

#include "BenchFixtures.h"
#include "files/codec/DecodeData.h"

namespace engine::bench {
namespace {

constexpr size_t kSize = 1u << 20;

// One plain text in each encoded form, so every benchmark decodes to the same 1 MiB. The xz and
// brotli command-line tools have to be installed for it to be built.
struct Payloads {
    Bytes plain, xored, nrv2b, lzma, brotli, xorBrotli;
    Payloads() {
        plain = resourceLikeBytes(kSize);
        xored = test::xorByOffsetCopy(plain);
        nrv2b = test::uclCompress(plain);
        // A raw stream carries no header, so these settings must match the property bytes in
        // BM_DirectLzmaDecode.
        lzma = test::throughTool("xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=16MiB -c", plain);
        brotli = test::throughTool("brotli -q 5 -c", plain);
        // Compressed first, XORed second, so a decoder has to undo the XOR before it inflates. It
        // reads the brotli member, which must be filled by then.
        xorBrotli = test::xorByOffsetCopy(brotli);
    }
};

const Payloads& payloads() {
    static const Payloads p;
    return p;
}

// Runs `decode(out)` over a 1 MiB output and reports the decoded throughput.
template <class Decode>
void decodeLoop(benchmark::State& state, Decode decode) {
    // One buffer serves all iterations, which keeps its allocation out of the timing.
    Bytes out(kSize);
    for (auto _ : state) {
        decode(out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts decoded bytes and not compressed input, so modes with different ratios can be
    // compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

void decodeMode(benchmark::State& state, int mode, const Bytes& payload) {
    decodeLoop(state, [&](Bytes& out) {
        size_t count = kSize;
        // A failed decode marks the run as an error, so that it is not reported as a fast one.
        if (!CCf_DecodeData(payload.data(), payload.size(), out.data(), count, mode)) state.SkipWithError("decode");
    });
}

void BM_DecodeXor(benchmark::State& s) { decodeMode(s, kDecodeXor, payloads().xored); }
void BM_DecodeNrv2b(benchmark::State& s) { decodeMode(s, kDecodeNrv2b, payloads().nrv2b); }
void BM_DecodeLzma(benchmark::State& s) { decodeMode(s, kDecodeLzma, payloads().lzma); }
void BM_DecodeXorBrotli(benchmark::State& s) { decodeMode(s, kDecodeXorBrotli, payloads().xorBrotli); }
BENCHMARK(BM_DecodeXor);
BENCHMARK(BM_DecodeNrv2b);
BENCHMARK(BM_DecodeLzma);
BENCHMARK(BM_DecodeXorBrotli);

void BM_DirectXorLoop(benchmark::State& state) {
    const Bytes& in = payloads().xored;
    decodeLoop(state, [&](Bytes& out) {
        // The cast keeps the low eight bits of the offset: byte 300 is XORed with 44. Applying the
        // same XOR twice restores the input.
        for (size_t i = 0; i < kSize; ++i) out[i] = in[i] ^ static_cast<uint8_t>(i);
    });
}
BENCHMARK(BM_DirectXorLoop);

void BM_DirectUclNrv2b(benchmark::State& state) {
    const Bytes& in = payloads().nrv2b;
    decodeLoop(state, [&](Bytes& out) {
        // The library reads this as the output capacity and overwrites it with the decoded size,
        // so it is set anew for each call.
        ucl_uint len = static_cast<ucl_uint>(kSize);
        ucl_nrv2b_decompress_safe_8(in.data(), static_cast<ucl_uint>(in.size()), out.data(), &len, nullptr);
    });
}
BENCHMARK(BM_DirectUclNrv2b);

void* benchAlloc(void*, size_t size) { return std::malloc(size); }
void benchFree(void*, void* p) { std::free(p); }

void BM_DirectLzmaDecode(benchmark::State& state) {
    const Bytes& in = payloads().lzma;
    // The first byte packs (pb * 5 + lp) * 9 + lc = (2 * 5 + 0) * 9 + 3 = 93 = 0x5D. The other
    // four are the dictionary size in little-endian order, 0x01000000 = 16 MiB.
    static const Byte props[5] = {0x5D, 0, 0, 0, 1};
    ISzAlloc alloc = {benchAlloc, benchFree};
    decodeLoop(state, [&](Bytes& out) {
        SizeT outLen = kSize, inLen = in.size();
        ELzmaStatus status;
        // LZMA_FINISH_ANY lets decoding stop once the output is full, without demanding an end
        // mark. Both lengths are updated by the call, hence the fresh copies.
        LzmaDecode(out.data(), &outLen, in.data(), &inLen, props, 5, LZMA_FINISH_ANY, &status, &alloc);
    });
}
BENCHMARK(BM_DirectLzmaDecode);

void BM_DirectBrotliDecode(benchmark::State& state) {
    const Bytes& in = payloads().brotli;
    decodeLoop(state, [&](Bytes& out) {
        size_t outLen = kSize;
        BrotliDecoderDecompress(in.size(), in.data(), &outLen, out.data());
    });
}
BENCHMARK(BM_DirectBrotliDecode);

}  // namespace
}  // namespace engine::bench
