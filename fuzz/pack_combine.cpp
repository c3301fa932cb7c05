// The pack combiner: the input is the pack of changes merged into a small valid pack, or (odd
// first byte) the pack being patched with that valid pack's entries.
#include "files/pack/PackCombine.h"

#include "fuzz/FuzzSupport.h"
#include "fuzz/Samples.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzz::scratchPath("combine-in");
    static const std::string valid = fuzz::scratchPath("combine-valid");
    static const std::vector<uint8_t> validPack = fuzz::samplePack(0);
    fuzz::Input in(data, size);
    const bool inputIsDest = in.byte() & 1;
    if (!fuzz::writeFile(input, in.data(), in.size()) ||
        !fuzz::writeFile(valid, validPack.data(), validPack.size()))
        return 0;
    engine::CCf_BeginCombinePak();
    if (inputIsDest)
        engine::CCf_CombinePak(input.c_str(), valid.c_str());
    else
        engine::CCf_CombinePak(valid.c_str(), input.c_str());
    engine::CCf_EndCombinePak();
    return 0;
}
