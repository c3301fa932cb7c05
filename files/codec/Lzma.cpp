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
    // The SDK's one-call decoder never writes past destLen. Asked to finish, it refuses a stream
    // that goes on once the output is full, so a stream longer than its stated size fails.
    SRes r = LzmaDecode(output, &destLen, input, &srcLen, kLzmaFixedProps, sizeof kLzmaFixedProps, LZMA_FINISH_END,
                        &status, &g_lzmaAlloc);
    if (r != SZ_OK) return false;
    if (status != LZMA_STATUS_FINISHED_WITH_MARK && status != LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK) return false;
    outCount = destLen;
    return true;
}

}  // namespace engine
