#include "files/codec/Nrv2b.h"

#include <ucl/ucl.h>

#include <limits>

namespace engine {
namespace {

bool uclReady() {
    static const bool ready = ucl_init() == UCL_E_OK;
    return ready;
}

constexpr std::size_t kUclMax = std::numeric_limits<ucl_uint>::max() / 2;

}  // namespace

bool nrv2bCompress(const uint8_t* input, std::size_t size, std::vector<uint8_t>& out) {
    if (!uclReady() || size > kUclMax) return false;
    // The library's documented worst case for incompressible data.
    out.resize(size + size / 8 + 256);
    ucl_uint outLen = static_cast<ucl_uint>(out.size());
    int r = ucl_nrv2b_99_compress(input, static_cast<ucl_uint>(size), out.data(), &outLen, nullptr, 5, nullptr,
                                  nullptr);
    if (r != UCL_E_OK) return false;
    out.resize(outLen);
    return true;
}

bool nrv2bDecompress(const uint8_t* input, std::size_t size, uint8_t* output, std::size_t& outCount) {
    // The library reads the first byte before it checks the length: an empty stream never reaches it.
    if (!uclReady() || size == 0 || size > kUclMax || outCount > kUclMax) return false;
    ucl_uint outLen = static_cast<ucl_uint>(outCount);
    int r = ucl_nrv2b_decompress_safe_8(input, static_cast<ucl_uint>(size), output, &outLen, nullptr);
    if (r != UCL_E_OK) return false;
    outCount = outLen;
    return true;
}

}  // namespace engine
