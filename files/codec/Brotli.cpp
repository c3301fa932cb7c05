/*
 * Compresses and decompresses whole buffers with Brotli, each in a single streaming call. The
 * caller supplies the output memory and neither function grows it, so running out of room is a
 * failure. The compressor reports the size it produced, while the decompressor has to be told the
 * exact decoded size beforehand.
 */
#include "files/codec/Brotli.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

// Picks the smallest window that covers the input, up to the library's maximum. A window of n bits
// reaches 2^n - 16 bytes, so 1008 bytes fit 10 bits and 1009 need 11.
int windowFor(std::size_t size) {
    int lgwin = BROTLI_MIN_WINDOW_BITS;
    while (lgwin < BROTLI_MAX_WINDOW_BITS && ((std::size_t{1} << lgwin) - 16) < size) ++lgwin;
    return lgwin;
}

}  // namespace

bool BrotliCompressBuffer(const uint8_t* input, std::size_t size, uint8_t* output, std::size_t outputCapacity,
                          std::size_t& outSize, int quality) {
    outSize = 0;
    // Without this check the capacity minus one below would wrap around to a huge size.
    if (outputCapacity == 0) return false;
    BrotliEncoderState* state = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) {
        std::fputs("out of memory\n", stderr);
        return false;
    }
    BrotliEncoderSetParameter(state, BROTLI_PARAM_QUALITY, static_cast<uint32_t>(quality));
    BrotliEncoderSetParameter(state, BROTLI_PARAM_LGWIN, static_cast<uint32_t>(windowFor(size)));
    // The parameter is 32 bits wide, so the size is capped at 2^30 before the cast; being a hint,
    // it does not limit the input.
    BrotliEncoderSetParameter(state, BROTLI_PARAM_SIZE_HINT,
                              static_cast<uint32_t>(std::min<std::size_t>(size, std::size_t{1} << 30)));
    std::size_t availableIn = size;
    const uint8_t* nextIn = input;
    std::size_t availableOut = outputCapacity - 1;  // room for the trailing zero byte
    uint8_t* nextOut = output;
    // If the output fills up, the call can still succeed with data pending, so only the finished
    // check proves that the stream is complete.
    bool ok = BrotliEncoderCompressStream(state, BROTLI_OPERATION_FINISH, &availableIn, &nextIn, &availableOut,
                                          &nextOut, nullptr) &&
              BrotliEncoderIsFinished(state);
    BrotliEncoderDestroyInstance(state);
    if (!ok) {
        std::fprintf(stderr, "failed to compress data [%s]\n", "con");
        return false;
    }
    outSize = static_cast<std::size_t>(nextOut - output);
    // This byte is not counted in outSize; the capacity held back above keeps the write in range.
    output[outSize] = 0;
    return true;
}

bool BrotliDecompressBuffer(const uint8_t* input, std::size_t size, uint8_t* output, std::size_t expectedSize) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) {
        std::fputs("out of memory\n", stderr);
        return false;
    }
    std::size_t availableIn = size;
    const uint8_t* nextIn = input;
    // Counts down as bytes are written: a stream that decodes to 90 bytes against an expected 100
    // leaves 10 and is rejected below.
    std::size_t availableOut = expectedSize;
    uint8_t* nextOut = output;
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    BrotliDecoderDestroyInstance(state);
    // More output pending than expected, input cut short or corrupt: all are failures.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || availableOut != 0) {
        std::fprintf(stderr, "corrupt input [%s]\n", "con");
        return false;
    }
    return true;
}

}  // namespace engine
