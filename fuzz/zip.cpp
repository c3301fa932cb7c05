// Zip extraction: the archive is unpacked into a scratch folder, emptied after every input.
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "utils/ZipExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = fuzz::scratchPath("zip-in.zip");
    static const std::string target = fuzz::scratchPath("zip-out");
    if (!fuzz::writeFile(input, data, size)) return 0;
    {
        Engine::CUnzipper unzipper;
        if (unzipper.Open(input)) unzipper.Unzip(target, true);
        unzipper.Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(target, ignored);
    return 0;
}
