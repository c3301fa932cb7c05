// FLS archives: the directory, every entry inflated and checked, and a merge of the archive
// with itself.
#include "files/fls/FlsArchive.h"
#include "files/fls/FlsExports.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzz::scratchPath("fls-in.fls");
    static const std::string merged = fuzz::scratchPath("fls-merged.fls");
    if (!fuzz::writeFile(input, data, size)) return 0;
    engine::FlsArchive archive;
    std::string error;
    if (!archive.open(input, error)) return 0;
    std::vector<uint8_t> bytes;
    size_t read = 0;
    for (const engine::FlsEntry& entry : archive.entries()) {
        if (++read > 64) break;
        archive.read(entry, bytes, error);
        archive.find(entry.name);
    }
    engine::FlsMergeExport(input.c_str(), input.c_str(), merged.c_str());
    return 0;
}
