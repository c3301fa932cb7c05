/*
 * Turns a stored payload back into its original bytes by choosing the codec for a mode number. A
 * caller can ask decodedSizePossible first, while it still has only the two sizes, then allocate
 * the output and hand its capacity over in outputCount.
 */
#include "files/codec/DecodeData.h"

#include <vector>

#include "files/codec/Brotli.h"
#include "files/codec/Lzma.h"
#include "files/codec/Nrv2b.h"
#include "files/codec/Xor.h"

namespace engine {

bool decodedSizePossible(int mode, std::size_t storedSize, std::size_t originalSize) {
    return mode == kDecodeXor ? storedSize == originalSize : storedSize != 0;
}

bool CCf_DecodeData(const uint8_t* payload, std::size_t storedSize, uint8_t* output, std::size_t& outputCount,
                    int mode) {
    if (!payload && storedSize != 0) return false;
    switch (mode) {
        case kDecodeXor:
            if (storedSize != outputCount) return false;
            xorByOffsetInto(payload, output, storedSize);
            return true;
        case kDecodeNrv2b:
        case kDecodeNrv2bAlt:
            return nrv2bDecompress(payload, storedSize, output, outputCount);
        case kDecodeLzma:
            return lzmaDecompress(payload, storedSize, output, outputCount);
        // The payload is const, so the XOR goes into a scratch copy that the Brotli decoder then
        // reads. outputCount stays as it was, because that decoder succeeds only on exactly that
        // many bytes.
        case kDecodeXorBrotli: {
            std::vector<uint8_t> plain(storedSize);
            xorByOffsetInto(payload, plain.data(), storedSize);
            return BrotliDecompressBuffer(plain.data(), plain.size(), output, outputCount);
        }
        default:
            return false;
    }
}

}  // namespace engine
