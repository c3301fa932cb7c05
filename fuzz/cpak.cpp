// cpak and index-verify files: the header and block as the verify pass reads them, and the
// cpak merge, which reads the input as its source and merges it into a valid cpak.
#include "files/AloneFile.h"
#include "files/cpak/Cpak.h"
#include "files/pack/PackCombine.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/Samples.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzz::scratchPath("cpak-in");
    static const std::string valid = fuzz::scratchPath("cpak-valid");
    static const fuzz::Bytes validCpak = fuzz::sampleCpak(engine::kCpakTagXorBrotli, 7);
    if (!fuzz::writeFile(input, data, size)) return 0;
    auto* file = new engine::CCAloneFile;
    if (file->Open(input, "rb")) {
        engine::CpakHeader header;
        std::vector<engine::CpakRecord> records;
        engine::readCpakRecords(file, header, records);
    }
    file->Release();
    if (fuzz::writeFile(valid, validCpak.data(), validCpak.size()))
        engine::CCf_CombineCpak(valid.c_str(), input.c_str());
    return 0;
}
