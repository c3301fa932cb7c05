// The classic LZW decoder on outside bytes: two frames through one dictionary (it carries
// over), the first byte splitting the input, into an output smaller than some inputs expand to.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "network/LZWDecompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const size_t split = input.byte() * input.size() / 256;
    const std::string_view first = input.text(split);
    const std::string_view second = input.rest();
    engine::net::CLZWDecompress decoder;
    std::vector<uint8_t> out(64 * 1024);
    for (std::string_view frame : {first, second})
        decoder.Decompress(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), out.data(), out.size());
    return 0;
}
