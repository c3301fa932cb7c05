#include "files/codec/Lzma.h"

#include <cstdlib>

extern "C" {
#include <LzmaDec.h>
}

namespace engine {
namespace {

void* lzmaAlloc(void*, size_t size) { return std::malloc(size); }
void lzmaFree(void*, void* address) { std::free(address); }
ISzAlloc g_lzmaAlloc = {lzmaAlloc, lzmaFree};

}  // namespace

bool lzmaDecompress(const uint8_t* input, std::size_t size, uint8_t* output, std::size_t& outCount) {
    SizeT destLen = outCount;
    SizeT srcLen = size;
    ELzmaStatus status;
    // The SDK's one-call decoder never writes past destLen; a full output ends the decode.
    SRes r = LzmaDecode(output, &destLen, input, &srcLen, kLzmaFixedProps, sizeof kLzmaFixedProps, LZMA_FINISH_ANY,
                        &status, &g_lzmaAlloc);
    if (r != SZ_OK) return false;
    outCount = destLen;
    return true;
}

}  // namespace engine
